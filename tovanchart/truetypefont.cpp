// The TrueType font steps of a run and the console lines of the library's failures.
#include "tovanchart/truetypefont.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jobreader/planefont.h"
#include "tovanchart/blocks.h"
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


// Why a font gives no codes beyond U+FFFF, by what its registration made of its
// full-repertoire character map.
constexpr std::array<const char*, 8> fullRepertoireFaults{
    nullptr,
    "the font has no full-repertoire character map (format 12)",
    "its full-repertoire character map (format 12) runs past its table",
    "its full-repertoire character map (format 12) has groups out of order or overlapping",
    "its full-repertoire character map (format 12) has a group past U+10FFFF",
    "its full-repertoire character map (format 12) maps codes to glyphs the font does not have",
    "its full-repertoire character map (format 12) declares more groups than there are code points",
    "its full-repertoire character map (format 12) is malformed",
};

// Whether plane `plane` has a chart: one of its blocks in the range, and with -s one that
// holds a mapped code.
bool planeCharted(const Options& options, const MappedCodes* mapped, std::uint8_t plane) {
    const BlockRange blocks = planeBlocks(options.firstBlock, options.lastBlock, plane);
    if (blocks.empty() || !options.mappedBlocksOnly || mapped == nullptr) return !blocks.empty();
    for (unsigned block = blocks.first; block <= blocks.last; ++block) {
        if (blockHasMappedCode(*mapped, block)) return true;
    }
    return false;
}

// The header and the characters of one plane's soft font. The BMP's go through the calls that
// have always sent them, under the chart font's own name.
bool downloadPlane(Stream* stream, const FontInfo& fontInfo, const Options& options, std::uint8_t plane) {
    const BlockRange blocks = planeBlocks(options.firstBlock, options.lastBlock, plane);
    const std::uint32_t first = firstCodeOfBlock(blocks.first), last = lastCodeOfBlock(blocks.last);
    if (plane == 0) {
        if (!tovanttlib_DownloadHeader(stream, fontInfo.fontHandle, options.fontName)) {
            return reportFailure("tovanttlib_DownloadHeader");
        }
        if (!tovanttlib_DownloadCharacter(stream, fontInfo.fontHandle, options.fontName,
                                          static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last))) {
            return reportFailure("tovanttlib_DownloadCharacter");
        }
        return true;
    }
    const std::string name = planeFontName(options.fontName, plane);
    if (!tovanttlib_DownloadPlaneHeader(stream, fontInfo.fontHandle, name.c_str(), plane)) {
        return reportFailure("tovanttlib_DownloadPlaneHeader");
    }
    if (!tovanttlib_DownloadCodePoints(stream, fontInfo.fontHandle, name.c_str(), first, last)) {
        return reportFailure("tovanttlib_DownloadCodePoints");
    }
    return true;
}

bool readPlaneCodes(void* fontHandle, std::uint8_t plane, std::uint8_t* codeBits) {
    return tovanttlib_GetPlaneCodes(*static_cast<std::uint8_t*>(fontHandle), plane, codeBits);
}
}  // namespace

void* clientAlloc(std::uint16_t size) {
    // A block even for size 0, so that null always means the allocator is out of memory.
    return std::malloc(size == 0 ? 1 : size);
}

void clientFree(void* block) { std::free(block); }

bool reportFailure(const char* call) {
    std::printf("client: %s failed\n", call);
    reportError(tovanttlib_GetLastError());
    return false;
}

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
    MappingFailure failure;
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

bool checkFullRepertoire(const FontInfo& fontInfo, const Options& options) {
    if (options.lastBlock <= lastBmpBlock) return true;
    FullRepertoire status = fullRepertoireRead;
    if (!tovanttlib_GetFullRepertoire(fontInfo.fontHandle, &status)) return reportFailure("tovanttlib_GetFullRepertoire");
    if (status == fullRepertoireRead) return true;
    // -s charts the blocks the font maps, and beyond the BMP that font maps none.
    if (status == fullRepertoireAbsent && options.mappedBlocksOnly) return true;
    const auto fault = static_cast<std::size_t>(status);
    std::fprintf(stderr, "client: %s: no codes beyond U+FFFF: %s\n", options.trueTypeName,
                 fault < fullRepertoireFaults.size() && fullRepertoireFaults[fault] != nullptr
                     ? fullRepertoireFaults[fault]
                     : fullRepertoireFaults.back());
    return false;
}

bool noteVerticalForms(const FontInfo& fontInfo, const Options& options) {
    std::uint16_t pairCount = 0;
    if (!tovanttlib_GetVerticalPairCount(fontInfo.fontHandle, &pairCount)) {
        return reportFailure("tovanttlib_GetVerticalPairCount");
    }
    if (pairCount == 0) std::printf("%s: no vertical forms; -v changes nothing\n", options.trueTypeName);
    return true;
}

bool downloadTrueTypeFont(Stream* stream, const FontInfo& fontInfo, const Options& options, const MappedCodes* mapped) {
    for (std::uint8_t plane = planeOfBlock(options.firstBlock); plane <= planeOfBlock(options.lastBlock); ++plane) {
        // The BMP's font is sent whenever the range holds BMP blocks, as it always was.
        if (plane != 0 && !planeCharted(options, mapped, plane)) continue;
        if (!downloadPlane(stream, fontInfo, options, plane)) return false;
    }
    return true;
}

bool readMappedCodes(FontInfo& fontInfo, const Options& options, MappedCodes& codes) {
    if (!tovanttlib_GetMappedBlocks(fontInfo.fontHandle, codes.blocks.bits)) {
        return reportFailure("tovanttlib_GetMappedBlocks");
    }
    // The codes of the range's first plane now, so that a failure stops the run before the
    // output is created; those of the other planes when their first chart asks.
    codes.plane = planeOfBlock(options.firstBlock);
    if (!tovanttlib_GetPlaneCodes(fontInfo.fontHandle, codes.plane, codes.bits.data())) {
        return reportFailure("tovanttlib_GetPlaneCodes");
    }
    codes.readPlane = &readPlaneCodes;
    codes.user = &fontInfo.fontHandle;
    return true;
}

bool readMappedSpan(const FontInfo& fontInfo, MappedSpan& span) {
    BlockBits blocks;
    if (!tovanttlib_GetMappedBlocks(fontInfo.fontHandle, blocks.bits)) return reportFailure("tovanttlib_GetMappedBlocks");
    span = MappedSpan{};
    std::array<std::uint8_t, codeBitSetBytes> codes{};
    std::uint8_t codesPlane = 0xFF;  // the plane whose codes `codes` holds
    for (unsigned block = 0; block <= lastChartBlock; ++block) {
        if (!blocks.has(block)) continue;
        if (planeOfBlock(block) != codesPlane) {
            codesPlane = planeOfBlock(block);
            if (!tovanttlib_GetPlaneCodes(fontInfo.fontHandle, codesPlane, codes.data())) {
                return reportFailure("tovanttlib_GetPlaneCodes");
            }
        }
        const std::size_t firstByte = (block % blocksPerPlane) * 256 / 8;
        unsigned long inBlock = 0;
        for (std::size_t byte = firstByte; byte < firstByte + 256 / 8; ++byte) inBlock += std::popcount(codes[byte]);
        if (inBlock == 0) continue;
        if (span.codes == 0) span.firstBlock = block;
        span.lastBlock = block;
        span.codes += inBlock;
    }
    return true;
}

}  // namespace tovan
