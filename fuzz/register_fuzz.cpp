// Feeds arbitrary bytes to font registration as a font file (a single font or a collection
// of faces: the faces are counted first, and each of the first few is registered), checks
// the vertical pairs a GSUB table gave, looks every code and glyph up in what each
// successful registration kept, then downloads the whole font and a range of its codes into
// a memory stream and asks for the widths of that range; then does the same for a range of
// code points in a plane the input chooses, through the full-repertoire subtable (format
// 12), with that plane font's header, its codes and the blocks of every plane. A face with a
// Unicode map is then converted to one of the legacy mappings as the chart tool converts it,
// and given a character map cut from the input itself, and exercised again after each. Any
// crash, out-of-bounds read, undefined behaviour or leaked block is a fault: a hostile font
// must only ever be refused, and a hostile format 12 subtable only ever leave the font its BMP.
// Seeds: fuzz/seeds/register (built collections, fonts with GSUB vertical forms, and fonts
// with format 12 subtables, well-formed and hostile).
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>
#include <cstring>

#include "fuzz/memoryfont.h"
#include "sfnt/bytebuffer.h"
#include "tovanchart/legacymapping.h"
#include "truetype/cmap.h"
#include "truetype/fontrecord.h"
#include "truetype/registry.h"
#include "truetype/tovanttlib.h"
#include "truetype/vertical.h"
#include "streamwriter/stream.h"

using namespace tovan::fuzzing;

namespace {

void download(std::uint8_t handle, std::uint16_t firstCode, std::uint16_t lastCode) {
    std::int64_t written = 0;
    tovan::Stream* stream = tovan::createStream(4096, countBytes, &written);
    if (stream == nullptr) std::abort();
    tovan::tovanttlib_DownloadFont(stream, handle, "Fuzz");
    tovan::tovanttlib_DownloadCharacter(stream, handle, "Fuzz", firstCode, lastCode);
    tovan::closeStream(stream);
}

// Pairs taken from GSUB (the font has no mort table) are sorted by glyph, each glyph once,
// both glyphs within the font, and the end marker follows them.
void checkGsubPairs(const tovan::FontRecord& record) {
    const tovan::VerticalSubstitution& v = record.vertSubst;
    if (record.tables.mort.length != 0 || v.pairs == nullptr) return;
    if (v.pairCount == 0 || v.pairBytes != 4 * v.pairCount + 4 || v.order != tovan::PairOrder::byGlyph) std::abort();
    const auto at = [&](std::size_t i) { return static_cast<std::uint16_t>(v.pairs[i] << 8 | v.pairs[i + 1]); };
    for (std::size_t i = 0; i < v.pairCount; ++i) {
        const std::uint16_t glyph = at(4 * i), form = at(4 * i + 2);
        if (glyph > record.lastGlyph || form > record.lastGlyph || glyph == form) std::abort();
        if (i > 0 && at(4 * i - 4) >= glyph) std::abort();
    }
    if (at(4u * v.pairCount) != 0xFFFF || at(4u * v.pairCount + 2) != 0xFFFF) std::abort();
}

bool bitOf(const std::uint8_t* bits, std::uint32_t index) { return (bits[index / 8] >> (index % 8) & 1) != 0; }

// The plane calls for plane `plane`: its codes agree with the blocks of every plane (and are
// none when the subtable was not read), its header and the code points from `first` to
// `last` (their low 16 bits) download, and their widths are measured.
void exercisePlane(std::uint8_t handle, std::uint8_t plane, std::uint16_t first, std::uint16_t last, float fontSize,
                   std::uint8_t flags) {
    tovan::FullRepertoire status{};
    if (!tovan::tovanttlib_GetFullRepertoire(handle, &status)) std::abort();
    if (status < tovan::fullRepertoireRead || status > tovan::fullRepertoireMalformed) std::abort();
    static std::uint8_t blocks[tovan::blockBitSetBytes];
    static std::uint8_t planeCodes[tovan::codeBitSetBytes];
    // The subtable was read at registration; a font held in memory reads again alike.
    if (!tovan::tovanttlib_GetMappedBlocks(handle, blocks) || !tovan::tovanttlib_GetPlaneCodes(handle, plane, planeCodes)) {
        std::abort();
    }
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        const bool mapped = bitOf(planeCodes, code);
        if (mapped && plane != 0 && status != tovan::fullRepertoireRead) std::abort();
        if (mapped && !bitOf(blocks, std::uint32_t{plane} << 8 | code >> 8)) std::abort();
    }
    const std::uint32_t firstCode = std::uint32_t{plane} << 16 | first, lastCode = std::uint32_t{plane} << 16 | last;
    std::int64_t written = 0;
    tovan::Stream* stream = tovan::createStream(4096, countBytes, &written);
    if (stream == nullptr) std::abort();
    tovan::tovanttlib_DownloadPlaneHeader(stream, handle, "Plane", plane);
    tovan::tovanttlib_DownloadCodePoints(stream, handle, "Plane", firstCode, lastCode);
    tovan::closeStream(stream);
    static std::uint16_t widths[0x10000];
    tovan::tovanttlib_GetCodePointWidths(handle, fontSize, flags & 1, flags & 2, firstCode, lastCode, widths);
}

// Faces of a collection registered per input; enough to reach faces past the first and
// the refusal of an index beyond the count.
constexpr std::uint32_t facesTried = 3;

// Looks up, downloads and measures a registered font.
void exercise(const std::uint8_t* data, std::size_t size, const tovan::FontInfo& info) {
    const tovan::FontRecord* record = tovan::findFontRecord(info.fontHandle);
    checkGsubPairs(*record);
    for (std::uint32_t code = 0; code <= 0xFFFF; code += 7) {
        const std::uint16_t glyph =
            tovan::codeToGlyph(static_cast<std::uint16_t>(code), tovan::cmapViewOf(record->cmapInfo), record->lastGlyph);
        if (glyph > record->lastGlyph) std::abort();
        // The search of ascending segments finds what the walk of the segments finds.
        if (glyph != tovan::walkToGlyph(static_cast<std::uint16_t>(code), tovan::subtableOf(record->cmapInfo),
                                        record->lastGlyph)) {
            std::abort();
        }
        // A search by halving, where the pairs allow one, finds what the search from the start finds.
        const tovan::VerticalSubstitution& v = record->vertSubst;
        if (v.pairs != nullptr && tovan::getVerticalGlyph(v.pairCount, v.pairs, glyph, v.order) !=
                                      tovan::getVerticalGlyph(v.pairCount, v.pairs, glyph)) {
            std::abort();
        }
    }
    // The range comes from the input's last bytes, so that the fuzzer steers it too.
    const auto at = [&](std::size_t back) { return size > back ? data[size - 1 - back] : std::uint8_t{0}; };
    const auto first = static_cast<std::uint16_t>(at(0) << 8 | at(1));
    const auto last = static_cast<std::uint16_t>(first + (at(2) << 4));
    download(info.fontHandle, first, last);
    // The widths of the same range, at any size the input's bytes spell (not a number
    // and the infinities among them), across or down, with or without vertical forms.
    const std::uint32_t sizeBits = std::uint32_t{at(3)} << 24 | at(4) << 16 | at(5) << 8 | at(6);
    float fontSize = 0;
    std::memcpy(&fontSize, &sizeBits, sizeof fontSize);
    static std::uint16_t widths[0x10000];
    tovan::tovanttlib_GetWidths(info.fontHandle, fontSize, at(7) & 1, at(7) & 2, first, last, widths);
    static std::uint8_t mappedCodes[tovan::codeBitSetBytes];
    if (!tovan::tovanttlib_GetMappedCodes(info.fontHandle, mappedCodes)) std::abort();
    exercisePlane(info.fontHandle, static_cast<std::uint8_t>(at(8) % 17), first, last, fontSize, at(7));
}

// The codes of each legacy mapping, converted once for the whole run.
const tovan::CodeCharacters& charactersOf(const tovan::LegacyMapping& mapping) {
    static std::array<std::unique_ptr<tovan::CodeCharacters>, std::size(tovan::legacyMappings)> converted;
    auto& characters = converted[static_cast<std::size_t>(&mapping - tovan::legacyMappings)];
    if (!characters) {
        characters = std::make_unique<tovan::CodeCharacters>();
        if (!tovan::charactersOf(mapping, *characters)) std::abort();
    }
    return *characters;
}

// A font whose own map is a Unicode one charted in a legacy mapping, the way the chart tool
// converts it; then a map of bytes cut from the input, which the library must check as it
// checks a font's own.
void convertMapping(const std::uint8_t* data, std::size_t size, const tovan::FontInfo& info) {
    if (info.mapping != 590) return;
    const auto at = [&](std::size_t back) { return size > back ? data[size - 1 - back] : std::uint8_t{0}; };
    const tovan::LegacyMapping& mapping = tovan::legacyMappings[at(8) % std::size(tovan::legacyMappings)];
    static std::uint16_t unicodeGlyphs[0x10000];
    if (!tovan::tovanttlib_GetGlyphs(info.fontHandle, 0, 0xFFFF, unicodeGlyphs)) std::abort();
    const std::vector<tovan::CodeGlyph> codes = tovan::mappingGlyphs(charactersOf(mapping), unicodeGlyphs);
    tovan::ByteBuffer subtable;
    if (!codes.empty() && tovan::writeFormat4Subtable(subtable, codes)) {
        if (!tovan::tovanttlib_SetCharacterMap(info.fontHandle, subtable.data(),
                                               static_cast<std::uint32_t>(subtable.size()), mapping.number)) {
            std::abort();
        }
        exercise(data, size, tovan::FontInfo{info.fontHandle, mapping.number});
    }
    const std::size_t from = size == 0 ? 0 : at(9) % size;
    if (tovan::tovanttlib_SetCharacterMap(info.fontHandle, data + from, static_cast<std::uint32_t>(size - from), 643)) {
        exercise(data, size, tovan::FontInfo{info.fontHandle, 643});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Handles are never given twice in a process; each input starts the count afresh.
    tovan::libraryState.handleCounter = 0;
    File file{data, size, 0};
    // Counted before the library is set up: the count needs none of it.
    std::uint32_t faceCount = 0;
    const bool counted = tovan::tovanttlib_GetFaceCount(seek, read, &file, &faceCount);
    if (counted && faceCount == 0) std::abort();
    tovan::tovanttlib_Initialize(allocate, release);
    for (std::uint32_t face = 0; face < facesTried; ++face) {
        tovan::FontInfo info{};
        const bool registered = tovan::tovanttlib_RegisterFontFace(seek, read, &file, face, &info);
        // A face at or beyond the count never registers.
        if (registered && (!counted || face >= faceCount)) std::abort();
        if (registered) {
            exercise(data, size, info);
            convertMapping(data, size, info);
        }
    }
    tovan::tovanttlib_Terminate();
    if (liveBlocks != 0) std::abort();
    return 0;
}
