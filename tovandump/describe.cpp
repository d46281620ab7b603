// Formatting of values, records and header parts for the listing.
#include "tovandump/describe.h"

#include <cstdio>
#include <string_view>

namespace tovan {

namespace {

// Turns decoded job data into text for one line and returns it as strings, printing nothing
// itself. Values are shown as quoted text or as lists of numbers, and characters as a short
// account of their metrics and outline. For a font header, describePiece finds the parts that a
// range of bytes overlaps and leaves the wording of most of them to describePart. Parts point by
// index into the segments and tables of the same FontHeader, so they must not be mixed with those
// of another.
constexpr std::size_t shortCount = 16;

// The buffer cuts the result at 63 characters, so this is for short formats of numbers; names and
// other text of open length are appended to the string directly.
std::string printf1(const char* format, auto... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Reals are written with %g, six significant digits without trailing zeros, so a half reads 0.5.
// Elements of other types are read as integers.
std::string element(const Value& v, std::size_t i) {
    if (v.type == ElementType::real32) return printf1("%g", v.number(i));
    return std::to_string(v.integer(i));
}

// Printable ASCII, with zero bytes allowed (shown as \0).
bool printable(std::string_view text) {
    for (const char c : text) {
        // Bytes from 0x80 up fail whether char is signed or not: signed they are negative, so
        // below 0x20, and unsigned they are above 0x7E. An empty text passes, which is why
        // describeValue tests the count first.
        if (c != 0 && (c < 0x20 || c > 0x7E)) return false;
    }
    return true;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Zero has to be tested before the control characters, whose branch would write it as
        // \x00.
        if (c == 0) out += "\\0";
        else if (c == '"' || c == '\\') out += std::string("\\") + c;
        else if (c < 0x20 || c > 0x7E) out += printf1("\\x%02X", static_cast<unsigned char>(c));
        else out += c;
    }
    return out + "\"";
}

}  // namespace

std::string describeValue(const Value& v, bool full, ByteArrayReading reading) {
    std::string out(valueTypeName(v.tag));
    if (v.shape == ValueShape::array) {
        out += "[" + std::to_string(v.count) + "]";
        // A byte array known to be text is quoted even when it holds unprintable bytes, which come
        // out escaped. Judged by content, it must be non-empty and wholly printable, or it is
        // listed as numbers.
        const bool asText = v.type == ElementType::ubyte &&
                            (reading == ByteArrayReading::text ||
                             (reading == ByteArrayReading::byContent && v.count > 0 && printable(v.text())));
        // Text is shortened after 64 characters, numbers after 16.
        const bool cut = !full && v.count > (asText ? 4 * shortCount : shortCount);
        if (asText) {
            // Unless the full form is asked for, 70 bytes of text show the first 64 and then dots,
            // while exactly 64 are shown whole.
            const std::size_t shown = cut ? 4 * shortCount : v.count;
            return out + " " + quoted(v.text().substr(0, shown)) + (cut ? "..." : "");
        }
        const std::size_t shown = cut ? shortCount : v.count;
        out += " (";
        for (std::size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + element(v, i);
        return out + (cut ? ", ...)" : ")");
    }
    if (v.shape == ValueShape::single) return out + " " + element(v, 0);
    out += " (";
    for (std::size_t i = 0; i < v.count; ++i) out += (i ? ", " : "") + element(v, i);
    return out + ")";
}

std::string describeRecord(const CharacterRecord& r) {
    std::string out = "class " + std::to_string(r.recordClass) + ", glyph " + std::to_string(r.glyphIndex) + ", lsb " +
                      std::to_string(r.leftSideBearing) + ", advance " + std::to_string(r.advanceWidth);
    // This tests whether the record has the bearing, not its value, so a bearing of 0 is still
    // written.
    if (r.topSideBearing) out += ", tsb " + std::to_string(*r.topSideBearing);
    if (r.outline.empty()) return out + ", no outline";
    out += ", outline " + std::to_string(r.outline.size()) + " bytes: ";
    if (r.composite()) {
        out += "composite of";
        for (const GlyphComponent& c : glyphComponents(r)) out += " " + std::to_string(c.glyphIndex);
        return out;
    }
    return out + std::to_string(r.contourCount) + " contours, " + std::to_string(r.pointCount) + " points";
}

namespace {

std::string describePart(const FontHeader& h, const HeaderPart& p, bool full) {
    // The index of a part counts in h.segments for segments and in h.tables for table bodies, so
    // it can be used only together with the kind.
    switch (p.kind) {
        case HeaderPartKind::descriptor:
            return "descriptor: mapping " + std::to_string(h.descriptor.mapping) + ", " +
                   std::to_string(h.descriptor.codeCount) + " codes";
        case HeaderPartKind::segmentFrame:
            return "segment " + std::string(h.segments[p.index].name()) + ", " +
                   std::to_string(h.segments[p.index].length) + " bytes";
        case HeaderPartKind::offsetTable:
            return "GT offset table: " + std::to_string(h.numTables) + " tables, searchRange " +
                   std::to_string(h.searchRange) + ", entrySelector " + std::to_string(h.entrySelector) +
                   ", rangeShift " + std::to_string(h.rangeShift);
        case HeaderPartKind::directory: {
            std::string out = "GT directory:";
            for (const HeaderTable& t : h.tables) {
                out += " '" + std::string(t.name()) + "' " + std::to_string(t.offset) + "+" + std::to_string(t.length);
            }
            return out;
        }
        case HeaderPartKind::tableBody:
            return "table '" + std::string(h.tables[p.index].name()) + "', " + std::to_string(p.length) + " bytes";
        case HeaderPartKind::segment: {
            const HeaderSegment& s = h.segments[p.index];
            const std::string_view name = s.name();
            std::string out = name == "end" ? "terminating segment" : "segment " + std::string(name) + ":";
            if (name == "GC") {
                for (const std::uint16_t w : h.gcWords) out += printf1(" %04X", w);
            } else if (name == "VE") {
                out += " " + std::to_string(h.horizontalRanges.size()) + " horizontal ranges";
                for (const HeaderCodeRange& r : h.horizontalRanges) out += printf1(" %04X-%04X", r.first, r.last);
            } else if (name == "VR") {
                out += " typo descender " + std::to_string(h.typoDescender);
            }
            return out;
        }
        case HeaderPartKind::segmentData: {
            std::string out = "vertical pairs: " + std::to_string(h.verticalPairs.size());
            // With 20 pairs and no full form, the line gives the count 20, lists 16 pairs and ends
            // in dots.
            const std::size_t shown = full ? h.verticalPairs.size() : std::min(h.verticalPairs.size(), shortCount);
            for (std::size_t i = 0; i < shown; ++i) {
                out += " " + std::to_string(h.verticalPairs[i].glyph) + ">" + std::to_string(h.verticalPairs[i].substitute);
            }
            return out + (shown < h.verticalPairs.size() ? " ..." : "");
        }
    }
    return {};
}

}  // namespace

std::string describePiece(const FontHeader& h, std::size_t start, std::size_t length, bool full) {
    std::string out;
    const std::size_t end = start + length;
    for (const HeaderPart& p : h.parts) {
        const std::size_t partEnd = p.start + p.length;
        // Both ranges exclude their end, so a part that only touches the piece is skipped: for
        // start 100 and length 100, a part ending at 100 or starting at 200 is left out.
        if (partEnd <= start || p.start >= end) continue;
        if (!out.empty()) out += "; ";
        if (p.start >= start && partEnd <= end) {
            out += describePart(h, p, full);
        } else if (p.kind == HeaderPartKind::tableBody) {
            // Positions are counted from the start of the table. For a table at 100 of 300 bytes
            // and a piece at 200 of 100 bytes, from is 100 and to is 200, printed as bytes 100-199
            // of 300. The overlap tested above keeps to greater than from, so to - 1 cannot wrap.
            const std::size_t from = std::max(p.start, start) - p.start;
            const std::size_t to = std::min(partEnd, end) - p.start;
            out += "table '" + std::string(h.tables[p.index].name()) + "' bytes " + std::to_string(from) + "-" +
                   std::to_string(to - 1) + " of " + std::to_string(p.length);
        } else {
            // A part split between pieces is named in each piece it reaches, in the short form
            // even when full is set.
            out += "part of " + describePart(h, p, false);
        }
    }
    return out;
}

}  // namespace tovan
