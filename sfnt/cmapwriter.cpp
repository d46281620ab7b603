// The format 4 subtable's segments, chosen run by run, and its arrays; the format 12
// subtable's groups; the cmap table that holds them.
#include "sfnt/cmapwriter.h"

#include <algorithm>
#include <vector>

#include "sfnt/directory.h"
#include "sfnt/unicode.h"
#include "sfnt/writer.h"

namespace tovan {

namespace {

// A stretch of consecutive codes. With throughArray unset, a code's glyph is code + delta modulo
// 65536 and arrayIndex means nothing; with it set, the glyph is read from the glyph array and
// delta stays 0.
struct Segment {
    std::uint16_t start, end;
    std::uint16_t delta;
    bool throughArray;
    std::size_t arrayIndex;  // of its first glyph in the glyph array
};

constexpr std::size_t headerBytes = 14;   // format, length, language, segCountX2 and the search fields
constexpr std::size_t segmentBytes = 8;   // endCode, startCode, idDelta, idRangeOffset
constexpr std::size_t padBytes = 2;       // reservedPad

constexpr std::uint16_t windowsPlatform = 3;

// One run of consecutive codes: a segment for each stretch of equal deltas, or one through the array.
void addRun(std::span<const CodeGlyph> run, std::vector<Segment>& segments, std::vector<std::uint16_t>& glyphArray) {
    std::vector<Segment> deltas;
    for (const CodeGlyph& entry : run) {
        // The difference wraps at 16 bits, as the reader's sum does: glyph 5 for code 0x41 gives
        // 0xFFC4, and 0x41 + 0xFFC4 comes back to 5.
        const auto delta = static_cast<std::uint16_t>(entry.glyph - entry.code);
        if (!deltas.empty() && deltas.back().delta == delta) {
            deltas.back().end = entry.code;
        } else {
            deltas.push_back({entry.code, entry.code, delta, false, 0});
        }
    }
    // Takes whichever costs fewer bytes, the delta segments on a tie. For a run of 10 codes the
    // array way costs 8 + 20 = 28 bytes: three delta segments (24) are kept, four (32) give way to
    // the array.
    if (deltas.size() * segmentBytes <= segmentBytes + 2 * run.size()) {
        segments.insert(segments.end(), deltas.begin(), deltas.end());
        return;
    }
    // Delta 0, because a reader adds the delta to what it finds in the array, and the array holds
    // the final glyph numbers.
    segments.push_back({run.front().code, run.back().code, 0, true, glyphArray.size()});
    for (const CodeGlyph& entry : run) glyphArray.push_back(entry.glyph);
}

}  // namespace

// Expects the codes in ascending order, since segments are written in the order met and readers
// search them by end code. Nothing is put into `out` when it returns false.
bool writeFormat4Subtable(ByteBuffer& out, std::span<const CodeGlyph> codes) {
    std::vector<Segment> segments;
    std::vector<std::uint16_t> glyphArray;
    std::size_t runStart = 0;
    // Runs one step past the last code so that the last run is closed too; with no codes the loop
    // does nothing and only the closing segment is written.
    for (std::size_t i = 1; i <= codes.size(); ++i) {
        if (i == codes.size() || codes[i].code != codes[i - 1].code + 1) {
            addRun(codes.subspan(runStart, i - runStart), segments, glyphArray);
            runStart = i;
        }
    }
    // The format requires a last segment ending at 0xFFFF; delta 1 wraps that code to glyph 0, the
    // missing glyph.
    segments.push_back({0xFFFF, 0xFFFF, 1, false, 0});
    const std::size_t segCount = segments.size();
    const std::size_t length = headerBytes + padBytes + segmentBytes * segCount + 2 * glyphArray.size();
    // The length field has 16 bits. With no glyph array, 8189 segments still fit (65528 bytes) and
    // 8190 do not (65536).
    if (length > 0xFFFF) return false;

    const SearchFields search = searchFieldsFor(static_cast<std::uint32_t>(segCount), 2);
    put16(out, 4);
    put16(out, static_cast<std::uint32_t>(length));
    put16(out, 0);  // language
    put16(out, static_cast<std::uint32_t>(2 * segCount));
    put16(out, search.searchRange);
    put16(out, search.entrySelector);
    put16(out, search.rangeShift);
    // The four arrays run in parallel: entry i of each describes segment i, so all are written in
    // the same order.
    for (const Segment& s : segments) put16(out, s.end);
    put16(out, 0);  // reservedPad
    for (const Segment& s : segments) put16(out, s.start);
    for (const Segment& s : segments) put16(out, s.delta);
    // With 4 segments, segment 1 starting at array index 3 gets 2 * (4 - 1 + 3) = 12: 6 bytes over
    // offset entries 1 to 3, then 6 over three glyphs. An offset of 0 tells the reader to use the
    // delta alone.
    for (std::size_t i = 0; i < segCount; ++i) {
        const Segment& s = segments[i];
        // From this idRangeOffset entry to the segment's first glyph in the array.
        put16(out, s.throughArray ? static_cast<std::uint32_t>(2 * (segCount - i + s.arrayIndex)) : 0);
    }
    // Must follow the offsets directly, as they count on into this array.
    for (const std::uint16_t glyph : glyphArray) put16(out, glyph);
    return true;
}

namespace {

constexpr std::size_t format12HeaderBytes = 16;  // format, reserved, length, language, numGroups
constexpr std::size_t groupBytes = 12;           // startCharCode, endCharCode, startGlyphID

struct Group {
    std::uint32_t first, last;
    std::uint16_t firstGlyph;
};

}  // namespace

bool writeFormat12Subtable(ByteBuffer& out, std::span<const CodePointGlyph> codes) {
    std::vector<Group> groups;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const CodePointGlyph& entry = codes[i];
        // Codes must rise strictly, so a duplicate is refused as well; this is checked before
        // anything reaches `out`.
        if (entry.code > lastCodePoint || (i > 0 && entry.code <= codes[i - 1].code)) return false;
        // Both code and glyph must go on by one: 0x1F600, 0x1F601 and 0x1F602 with glyphs 10, 11
        // and 20 make two groups.
        const bool extends = !groups.empty() && entry.code == groups.back().last + 1 &&
                             entry.glyph == groups.back().firstGlyph + (entry.code - groups.back().first);
        if (extends) groups.back().last = entry.code;
        else groups.push_back({entry.code, entry.code, entry.glyph});
    }
    // At most one group per code point: the length fits 32 bits.
    put16(out, 12);
    put16(out, 0);  // reserved
    put32(out, static_cast<std::uint32_t>(format12HeaderBytes + groupBytes * groups.size()));
    put32(out, 0);  // language
    put32(out, static_cast<std::uint32_t>(groups.size()));
    for (const Group& g : groups) {
        put32(out, g.first);
        put32(out, g.last);
        put32(out, g.firstGlyph);
    }
    return true;
}

// Both subtables are built in buffers of their own, so a failure leaves `out` untouched and the
// size of the first is known when the second one's offset is written.
CmapWrite writeCmapTable(ByteBuffer& out, std::uint16_t encoding, std::span<const CodeGlyph> codes,
                         std::span<const CodePointGlyph> upperCodes) {
    ByteBuffer format4;
    if (!writeFormat4Subtable(format4, codes)) return CmapWrite::tooManyCodes;
    ByteBuffer format12;
    if (!upperCodes.empty()) {
        std::vector<CodePointGlyph> all;
        all.reserve(codes.size() + upperCodes.size());
        // The format 12 subtable repeats the 16-bit codes, because a reader that picks it looks in
        // no other.
        for (const CodeGlyph& entry : codes) all.push_back({entry.code, entry.glyph});
        all.insert(all.end(), upperCodes.begin(), upperCodes.end());
        if (upperCodes.front().code <= 0xFFFF || !writeFormat12Subtable(format12, all)) return CmapWrite::codesOutOfOrder;
    }
    const std::uint16_t records = upperCodes.empty() ? 1 : 2;
    // Offsets count from the start of the cmap table: 12 with one record, 20 with two. A format 4
    // subtable of 100 bytes then puts format 12 at 120.
    const auto format4At = static_cast<std::uint32_t>(4 + 8 * records);
    put16(out, 0);  // version
    put16(out, records);
    put16(out, windowsPlatform);
    put16(out, encoding);
    put32(out, format4At);
    if (!upperCodes.empty()) {
        put16(out, windowsPlatform);
        put16(out, fullRepertoireEncoding);
        put32(out, format4At + static_cast<std::uint32_t>(format4.size()));
    }
    out.append(format4.data(), format4.size());
    out.append(format12.data(), format12.size());
    return CmapWrite::written;
}

CmapWrite writeFontCmapTable(SfntWriter& writer, std::span<const CodeGlyph> codes,
                             std::span<const CodePointGlyph> upperCodes, bool symbol) {
    writer.beginTable(tableTag("cmap"));
    const CmapWrite written =
        writeCmapTable(writer.bytes(), symbol ? symbolEncoding : unicodeBmpEncoding, codes, upperCodes);
    // The table is closed after a failure too, with nothing written into it; the caller learns of
    // it from the result.
    writer.endTable();
    return written;
}

}  // namespace tovan
