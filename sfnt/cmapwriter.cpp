// The format 4 subtable's segments, chosen run by run, and its arrays.
#include "sfnt/cmapwriter.h"

#include <vector>

#include "sfnt/directory.h"
#include "sfnt/writer.h"

namespace tovan {

namespace {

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
constexpr std::uint16_t symbolEncoding = 0;
constexpr std::uint16_t unicodeBmpEncoding = 1;

// One run of consecutive codes: a segment for each stretch of equal deltas, or one through the array.
void addRun(std::span<const CodeGlyph> run, std::vector<Segment>& segments, std::vector<std::uint16_t>& glyphArray) {
    std::vector<Segment> deltas;
    for (const CodeGlyph& entry : run) {
        const auto delta = static_cast<std::uint16_t>(entry.glyph - entry.code);
        if (!deltas.empty() && deltas.back().delta == delta) {
            deltas.back().end = entry.code;
        } else {
            deltas.push_back({entry.code, entry.code, delta, false, 0});
        }
    }
    if (deltas.size() * segmentBytes <= segmentBytes + 2 * run.size()) {
        segments.insert(segments.end(), deltas.begin(), deltas.end());
        return;
    }
    segments.push_back({run.front().code, run.back().code, 0, true, glyphArray.size()});
    for (const CodeGlyph& entry : run) glyphArray.push_back(entry.glyph);
}

}  // namespace

bool writeFormat4Subtable(ByteBuffer& out, std::span<const CodeGlyph> codes) {
    std::vector<Segment> segments;
    std::vector<std::uint16_t> glyphArray;
    std::size_t runStart = 0;
    for (std::size_t i = 1; i <= codes.size(); ++i) {
        if (i == codes.size() || codes[i].code != codes[i - 1].code + 1) {
            addRun(codes.subspan(runStart, i - runStart), segments, glyphArray);
            runStart = i;
        }
    }
    segments.push_back({0xFFFF, 0xFFFF, 1, false, 0});
    const std::size_t segCount = segments.size();
    const std::size_t length = headerBytes + padBytes + segmentBytes * segCount + 2 * glyphArray.size();
    if (length > 0xFFFF) return false;

    const SearchFields search = searchFieldsFor(static_cast<std::uint32_t>(segCount), 2);
    put16(out, 4);
    put16(out, static_cast<std::uint32_t>(length));
    put16(out, 0);  // language
    put16(out, static_cast<std::uint32_t>(2 * segCount));
    put16(out, search.searchRange);
    put16(out, search.entrySelector);
    put16(out, search.rangeShift);
    for (const Segment& s : segments) put16(out, s.end);
    put16(out, 0);  // reservedPad
    for (const Segment& s : segments) put16(out, s.start);
    for (const Segment& s : segments) put16(out, s.delta);
    for (std::size_t i = 0; i < segCount; ++i) {
        const Segment& s = segments[i];
        // From this idRangeOffset entry to the segment's first glyph in the array.
        put16(out, s.throughArray ? static_cast<std::uint32_t>(2 * (segCount - i + s.arrayIndex)) : 0);
    }
    for (const std::uint16_t glyph : glyphArray) put16(out, glyph);
    return true;
}

bool writeCmapTable(SfntWriter& writer, std::span<const CodeGlyph> codes, bool symbol) {
    ByteBuffer& out = writer.bytes();
    writer.beginTable(tableTag("cmap"));
    put16(out, 0);  // version
    put16(out, 1);  // one encoding record
    put16(out, windowsPlatform);
    put16(out, symbol ? symbolEncoding : unicodeBmpEncoding);
    put32(out, 12);  // the subtable, right after the record
    const bool written = writeFormat4Subtable(out, codes);
    writer.endTable();
    return written;
}

}  // namespace tovan
