// The TrueType font steps of a run and the console lines of the library's failures.
#include "tovanchart/truetypefont.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "tovanchart/legacymapping.h"

namespace tovan {

namespace {

// The names of the library's error codes, by code; 0 is no error and has none.
constexpr std::array<const char*, 13> errorNames{
    nullptr,
    "EInvalidMemAccess",
    "EInvalidCallSequence",
    "EInvalidFontInfoPointer",
    "EInvalidFontAccess",
    "EInvalidFont",
    "EOutOfFontHandles",
    "EInvalidFontHandle",
    "EInvalidCharRange",
    "EInvalidWidthsPtr",
    "ESeekError",
    "EReadError",
    "EMemAllocError",
};

// The failed call's line, then the library's reason; always false.
bool reportFailure(const char* call) {
    std::printf("client: %s failed\n", call);
    reportError(tovanttlib_GetLastError());
    return false;
}

// The mapping of a font whose own character map is a Unicode one.
constexpr std::uint32_t unicodeMappingNumber = 590;

std::uint16_t firstCode(const Options& options) { return static_cast<std::uint16_t>(options.firstBlock * 256); }
std::uint16_t lastCode(const Options& options) { return static_cast<std::uint16_t>(options.lastBlock * 256 + 255); }

}  // namespace

void* clientAlloc(std::uint16_t size) {
    // A block even for size 0, so that null always means the allocator is out of memory.
    return std::malloc(size == 0 ? 1 : size);
}

void clientFree(void* block) { std::free(block); }

void reportError(int code) {
    const auto number = static_cast<unsigned>(code);
    if (number < errorNames.size() && errorNames[number] != nullptr) {
        std::printf("client: reportError: %s\n", errorNames[number]);
    } else {
        std::printf("client: Unknown error (0x%X)\n", number);
    }
}

TrueTypeLibrary::~TrueTypeLibrary() {
    if (initialised_) tovanttlib_Terminate();
}

bool TrueTypeLibrary::initialize() {
    // With both callbacks given the library has no reason to refuse; its answer is checked all the same.
    if (!tovanttlib_Initialize(&clientAlloc, &clientFree)) return reportFailure("tovanttlib_Initialize");
    initialised_ = true;
    return true;
}

void TrueTypeLibrary::terminate() {
    tovanttlib_Terminate();
    initialised_ = false;
}

std::uint32_t countFontFaces(FontFile& font) {
    std::uint32_t faceCount = 0;
    if (!tovanttlib_GetFaceCount(&clientSeek, &clientRead, font.handle(), &faceCount)) return 0;
    return faceCount;
}

bool registerTrueTypeFont(TrueTypeLibrary& library, FontFile& font, const Options& options, std::uint32_t faceCount,
                          FontInfo& fontInfo) {
    if (!library.initialize()) return false;
    // Face 0 through the call single fonts have always been registered with, so that their
    // runs, failed ones included, print what they always did. A face converted from
    // PostScript outlines is a single font of its own.
    const bool firstFace = options.faceIndex == 0 || font.converted();
    if (!(firstFace ? tovanttlib_RegisterFont(&clientSeek, &clientRead, font.handle(), &fontInfo)
                    : tovanttlib_RegisterFontFace(&clientSeek, &clientRead, font.handle(), options.faceIndex, &fontInfo))) {
        return reportFailure(firstFace ? "tovanttlib_RegisterFont" : "tovanttlib_RegisterFontFace");
    }
    std::printf("fontHandle = %u\n", static_cast<unsigned>(fontInfo.fontHandle));
    std::printf("%s mapping = %u\n", options.trueTypeName, static_cast<unsigned>(fontInfo.mapping));
    if (faceCount > 1) {
        std::printf("%s face %u of %u\n", options.trueTypeName, static_cast<unsigned>(options.faceIndex),
                    static_cast<unsigned>(faceCount));
    }
    if (options.mapping == fontInfo.mapping) return true;
    // A Unicode font serves every mapping the tool has a character set for.
    const LegacyMapping* legacy = fontInfo.mapping == unicodeMappingNumber ? findLegacyMapping(options.mapping) : nullptr;
    if (legacy == nullptr) {
        std::printf("client: %s can only be used with mapping = %d\n", options.trueTypeName,
                    static_cast<int>(fontInfo.mapping));
        if (fontInfo.mapping == unicodeMappingNumber) {
            std::printf("client: its Unicode character map converts to mappings %s\n", legacyMappingList().c_str());
        }
        return false;
    }
    ConversionFailure failure;
    if (!convertCharacterMap(fontInfo.fontHandle, *legacy, failure)) {
        if (failure.call != nullptr) return reportFailure(failure.call);
        std::printf("client: %s: Unicode character map not converted to mapping %u (%s): %s\n", options.trueTypeName,
                    static_cast<unsigned>(legacy->number), legacy->name, failure.why.c_str());
        return false;
    }
    std::printf("%s: Unicode character map converted to mapping %u (%s)\n", options.trueTypeName,
                static_cast<unsigned>(legacy->number), legacy->name);
    fontInfo.mapping = legacy->number;
    return true;
}

bool downloadTrueTypeFont(Stream* stream, const FontInfo& fontInfo, const Options& options) {
    if (!tovanttlib_DownloadHeader(stream, fontInfo.fontHandle, options.fontName)) {
        return reportFailure("tovanttlib_DownloadHeader");
    }
    if (!tovanttlib_DownloadCharacter(stream, fontInfo.fontHandle, options.fontName, firstCode(options),
                                      lastCode(options))) {
        return reportFailure("tovanttlib_DownloadCharacter");
    }
    return true;
}

bool readMappedCodes(const FontInfo& fontInfo, MappedCodes& codes) {
    if (!tovanttlib_GetMappedCodes(fontInfo.fontHandle, codes.bits.data())) return reportFailure("tovanttlib_GetMappedCodes");
    return true;
}

}  // namespace tovan
