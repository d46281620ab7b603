// Builds small TrueType files in memory for the library's tests: each table is written by
// a helper with the fields the library reads, a case changes or drops exactly what it
// needs, and the font is served through seek and read callbacks that can fail on demand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "truetype/tovanttlib.h"

namespace tovan::testing {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
}

inline void put32(Bytes& bytes, std::uint32_t value) {
    put16(bytes, static_cast<std::uint16_t>(value >> 16));
    put16(bytes, static_cast<std::uint16_t>(value));
}

// Overwrites a big-endian field of a table already built.
inline void poke16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes.at(at) = static_cast<std::uint8_t>(value >> 8);
    bytes.at(at + 1) = static_cast<std::uint8_t>(value);
}

inline void poke32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    poke16(bytes, at, static_cast<std::uint16_t>(value >> 16));
    poke16(bytes, at + 2, static_cast<std::uint16_t>(value));
}

inline std::uint16_t peek16(const std::uint8_t* bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// A table of `size` zero bytes with a 32-bit version in front.
inline Bytes versionedTable(std::size_t size, std::uint32_t version) {
    Bytes table(size, 0);
    poke32(table, 0, version);
    return table;
}

inline Bytes maxpTable(std::uint16_t numGlyphs, std::uint16_t maxComponentDepth = 1) {
    Bytes table = versionedTable(32, 0x00010000);
    poke16(table, 4, numGlyphs);
    poke16(table, 30, maxComponentDepth);
    return table;
}

inline Bytes headTable(std::uint16_t indexToLocFormat = 0, std::uint16_t unitsPerEm = 2048) {
    Bytes table = versionedTable(54, 0x00010000);
    poke16(table, 18, unitsPerEm);
    poke16(table, 50, indexToLocFormat);
    return table;
}

inline Bytes os2Table(std::uint16_t version = 1, std::size_t size = 86, std::int16_t typoDescender = -410) {
    Bytes table(size, 0);
    poke16(table, 0, version);
    poke16(table, 70, static_cast<std::uint16_t>(typoDescender));
    return table;
}

// hhea and vhea.
inline Bytes metricsHeader(std::uint16_t numberOfMetrics, std::uint32_t version = 0x00010000) {
    Bytes table = versionedTable(36, version);
    poke16(table, 34, numberOfMetrics);
    return table;
}

struct Segment {
    std::uint16_t startCode;
    std::uint16_t endCode;
    std::uint16_t idDelta;
    std::uint16_t idRangeOffset;
};

// A format 4 subtable with its 6-byte header; the length field holds the real size.
inline Bytes format4(const std::vector<Segment>& segments, const std::vector<std::uint16_t>& glyphIds = {},
                     std::uint16_t language = 0) {
    Bytes table;
    const auto segCount = static_cast<std::uint16_t>(segments.size());
    put16(table, 4);
    put16(table, 0);  // length, below
    put16(table, language);
    put16(table, static_cast<std::uint16_t>(2 * segCount));
    put16(table, 0);  // searchRange, entrySelector, rangeShift: not used
    put16(table, 0);
    put16(table, 0);
    for (const Segment& s : segments) put16(table, s.endCode);
    put16(table, 0);
    for (const Segment& s : segments) put16(table, s.startCode);
    for (const Segment& s : segments) put16(table, s.idDelta);
    for (const Segment& s : segments) put16(table, s.idRangeOffset);
    for (std::uint16_t g : glyphIds) put16(table, g);
    poke16(table, 2, static_cast<std::uint16_t>(table.size()));
    return table;
}

// The part of a format 4 subtable that the library copies: from segCountX2 on.
inline Bytes copyOf(const Bytes& subtable) { return Bytes(subtable.begin() + 6, subtable.end()); }

// A subtable of any format: the format, a 16-bit length and a language field, then zeros.
inline Bytes otherFormat(std::uint16_t format, std::uint16_t size = 32) {
    Bytes table(size, 0);
    poke16(table, 0, format);
    poke16(table, 2, size);
    return table;
}

struct MapGroup {
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t firstGlyph;
};

// A format 12 subtable: 16 bytes of header (its length field the real size, its group
// count that of `groups`), then the groups.
inline Bytes format12(const std::vector<MapGroup>& groups, std::uint32_t language = 0) {
    Bytes table;
    put16(table, 12);
    put16(table, 0);
    put32(table, static_cast<std::uint32_t>(16 + 12 * groups.size()));
    put32(table, language);
    put32(table, static_cast<std::uint32_t>(groups.size()));
    for (const MapGroup& g : groups) {
        put32(table, g.first);
        put32(table, g.last);
        put32(table, g.firstGlyph);
    }
    return table;
}

// 'A', 'B', 'C' to glyphs 1, 2, 3 and the closing 0xFFFF segment.
inline Bytes basicSubtable() {
    return format4({{0x41, 0x43, static_cast<std::uint16_t>(1 - 0x41), 0}, {0xFFFF, 0xFFFF, 1, 0}});
}

struct EncodingRecord {
    std::uint16_t platformId;
    std::uint16_t encodingId;
    Bytes subtable;
};

// A cmap table: the records in the order given, their subtables after them.
inline Bytes cmapTable(const std::vector<EncodingRecord>& records) {
    Bytes table;
    put16(table, 0);
    put16(table, static_cast<std::uint16_t>(records.size()));
    std::uint32_t next = static_cast<std::uint32_t>(4 + 8 * records.size());
    for (const EncodingRecord& r : records) {
        put16(table, r.platformId);
        put16(table, r.encodingId);
        put32(table, next);
        next += static_cast<std::uint32_t>(r.subtable.size());
    }
    for (const EncodingRecord& r : records) table.insert(table.end(), r.subtable.begin(), r.subtable.end());
    return table;
}

inline Bytes unicodeCmap(const Bytes& subtable = basicSubtable()) { return cmapTable({{3, 1, subtable}}); }

// A mort table of the one supported shape, with the pairs after the 76 template bytes.
inline Bytes mortTable(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& pairs) {
    Bytes table(76, 0);
    poke32(table, 0, 0x00010000);
    poke32(table, 4, 1);
    poke32(table, 8, 1);
    poke32(table, 12, 0x1234);  // chainLength: any
    poke16(table, 16, 3);
    poke16(table, 18, 1);
    poke16(table, 20, 3);
    poke16(table, 22, 0);
    poke32(table, 24, 1);
    poke32(table, 28, 0xFFFFFFFF);
    poke16(table, 32, 3);
    poke16(table, 34, 1);
    poke32(table, 36, 0);
    poke32(table, 40, 0xFFFFFFFE);
    poke16(table, 44, 8);
    poke16(table, 46, 0);
    poke32(table, 48, 0);
    poke32(table, 52, 0);
    poke16(table, 56, 0x4321);  // subtable length: any
    poke16(table, 58, 0x8004);
    poke32(table, 60, 1);
    poke16(table, 64, 6);
    poke16(table, 66, 4);
    poke16(table, 68, static_cast<std::uint16_t>(pairs.size()));
    poke16(table, 70, 0xAAAA);  // searchRange, entrySelector, rangeShift: any
    poke16(table, 72, 0xBBBB);
    poke16(table, 74, 0xCCCC);
    for (const auto& [glyph, substitute] : pairs) {
        put16(table, glyph);
        put16(table, substitute);
    }
    return table;
}

struct TableEntry {
    std::string tag;
    Bytes data;
    std::optional<std::uint32_t> offset;  // in the directory in place of the real one
    std::optional<std::uint32_t> length;
    std::uint32_t checkSum = 0;
};

// An sfnt: offset table, directory in the order the tables were added, then the tables,
// each on a 4-byte boundary.
struct SfntBuilder {
    std::uint32_t version = 0x00010000;
    std::vector<TableEntry> tables;

    TableEntry* find(const std::string& tag) {
        auto it = std::find_if(tables.begin(), tables.end(), [&](const TableEntry& t) { return t.tag == tag; });
        return it == tables.end() ? nullptr : &*it;
    }
    TableEntry& entry(const std::string& tag) {
        if (TableEntry* t = find(tag)) return *t;
        return tables.emplace_back(TableEntry{tag, {}, {}, {}});
    }
    SfntBuilder& set(const std::string& tag, Bytes data) {
        entry(tag).data = std::move(data);
        return *this;
    }
    SfntBuilder& add(const std::string& tag, Bytes data) {
        tables.push_back(TableEntry{tag, std::move(data), {}, {}});
        return *this;
    }
    SfntBuilder& remove(const std::string& tag) {
        std::erase_if(tables, [&](const TableEntry& t) { return t.tag == tag; });
        return *this;
    }
    Bytes& data(const std::string& tag) { return entry(tag).data; }

    std::size_t directoryBytes() const { return 12 + 16 * tables.size(); }

    // The offset table and the directory, the tables placed at `offsets` (one per table)
    // unless an entry gives its own.
    void writeDirectory(Bytes& file, const std::vector<std::size_t>& offsets) const {
        put32(file, version);
        put16(file, static_cast<std::uint16_t>(tables.size()));
        put16(file, 0);
        put16(file, 0);
        put16(file, 0);
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const TableEntry& t = tables[i];
            for (char c : t.tag) file.push_back(static_cast<std::uint8_t>(c));
            put32(file, t.checkSum);
            put32(file, t.offset.value_or(static_cast<std::uint32_t>(offsets[i])));
            put32(file, t.length.value_or(static_cast<std::uint32_t>(t.data.size())));
        }
    }

    Bytes build() const {
        std::size_t next = directoryBytes();
        std::vector<std::size_t> offsets;
        for (const TableEntry& t : tables) {
            offsets.push_back(next);
            next = (next + t.data.size() + 3) & ~std::size_t{3};
        }
        Bytes file;
        writeDirectory(file, offsets);
        for (std::size_t i = 0; i < tables.size(); ++i) {
            file.resize(offsets[i], 0);
            file.insert(file.end(), tables[i].data.begin(), tables[i].data.end());
        }
        return file;
    }
};

// A font collection: the "ttcf" header with one offset per face (version 2.0 adds three
// zero fields after them), each face's offset table and directory, then the tables. A
// table that several faces hold with the same tag and the same bytes is written once and
// shared, as collections share glyf between their faces.
struct CollectionBuilder {
    std::uint32_t version = 0x00010000;
    std::vector<SfntBuilder> faces;

    // Where the offset of face `index` stands in the header.
    static constexpr std::size_t faceOffsetAt(std::size_t index) { return 12 + 4 * index; }

    Bytes build() const {
        Bytes file;
        put32(file, 0x74746366);
        put32(file, version);
        put32(file, static_cast<std::uint32_t>(faces.size()));
        std::size_t next = faceOffsetAt(faces.size()) + (version >= 0x00020000 ? 12 : 0);
        for (const SfntBuilder& face : faces) {
            put32(file, static_cast<std::uint32_t>(next));
            next += face.directoryBytes();
        }
        file.resize(file.size() + (version >= 0x00020000 ? 12 : 0), 0);

        // Each distinct table once, in the order the faces first list it.
        std::vector<const TableEntry*> written;
        std::vector<std::size_t> writtenAt;
        std::vector<std::vector<std::size_t>> offsets(faces.size());
        for (std::size_t f = 0; f < faces.size(); ++f) {
            for (const TableEntry& t : faces[f].tables) {
                std::size_t i = 0;
                while (i < written.size() && !(written[i]->tag == t.tag && written[i]->data == t.data)) ++i;
                if (i == written.size()) {
                    written.push_back(&t);
                    next = (next + 3) & ~std::size_t{3};
                    writtenAt.push_back(next);
                    next += t.data.size();
                }
                offsets[f].push_back(writtenAt[i]);
            }
        }
        for (std::size_t f = 0; f < faces.size(); ++f) faces[f].writeDirectory(file, offsets[f]);
        for (std::size_t i = 0; i < written.size(); ++i) {
            file.resize(writtenAt[i], 0);
            file.insert(file.end(), written[i]->data.begin(), written[i]->data.end());
        }
        return file;
    }
};

// A font of `numGlyphs` glyphs with every required table and nothing optional.
inline SfntBuilder minimalFont(std::uint16_t numGlyphs = 4) {
    SfntBuilder font;
    font.set("cmap", unicodeCmap())
        .set("glyf", Bytes(8, 0))
        .set("head", headTable())
        .set("hhea", metricsHeader(numGlyphs))
        .set("hmtx", Bytes(4u * numGlyphs, 0))
        .set("loca", Bytes(2u * (numGlyphs + 1), 0))
        .set("maxp", maxpTable(numGlyphs))
        .set("OS/2", os2Table());
    return font;
}

// Adds vertical metrics and vertical pairs.
inline SfntBuilder& addVertical(SfntBuilder& font, std::uint16_t numGlyphs = 4) {
    return font.set("vhea", metricsHeader(numGlyphs))
        .set("vmtx", Bytes(4u * numGlyphs, 0))
        .set("mort", mortTable({{1, 3}, {2, 3}}));
}

// Glyph outlines as glyf holds them. A simple outline: one contour, then `size` - 2
// bytes counting up from `seed`, so that every outline's bytes are told apart.
inline Bytes simpleOutline(std::size_t size, std::uint8_t seed = 0) {
    Bytes outline;
    put16(outline, 1);
    while (outline.size() < size) outline.push_back(static_cast<std::uint8_t>(seed + outline.size()));
    outline.resize(size);
    return outline;
}

// Component record flags.
inline constexpr std::uint16_t argsAreWords = 0x0001;
inline constexpr std::uint16_t oneScale = 0x0008;
inline constexpr std::uint16_t moreComponents = 0x0020;
inline constexpr std::uint16_t xyScale = 0x0040;
inline constexpr std::uint16_t twoByTwo = 0x0080;

struct Component {
    std::uint16_t glyph;
    std::uint16_t flags = 0;  // "more components" is added to every record but the last
};

// A composite outline: contour count -1, a bounding box, then one record per component
// with the argument and scale bytes its flags announce (filled with 0x5A).
inline Bytes compositeOutline(const std::vector<Component>& components) {
    Bytes outline;
    put16(outline, 0xFFFF);
    outline.resize(10, 0);
    for (std::size_t i = 0; i < components.size(); ++i) {
        const Component& c = components[i];
        put16(outline, static_cast<std::uint16_t>(c.flags | (i + 1 < components.size() ? moreComponents : 0)));
        put16(outline, c.glyph);
        std::size_t extra = (c.flags & argsAreWords) ? 4 : 2;
        if (c.flags & twoByTwo) extra += 8;
        else if (c.flags & xyScale) extra += 4;
        else if (c.flags & oneScale) extra += 2;
        outline.insert(outline.end(), extra, 0x5A);
    }
    return outline;
}

struct Metric {
    std::uint16_t advance;
    std::int16_t bearing;
};

// hmtx or vmtx: long entries for the first `longCount` glyphs, side bearings after them.
inline Bytes metricsTable(const std::vector<Metric>& metrics, std::size_t longCount) {
    Bytes table;
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        if (i < longCount) put16(table, metrics[i].advance);
        put16(table, static_cast<std::uint16_t>(metrics[i].bearing));
    }
    return table;
}

// Metrics that tell glyphs apart: advance 1000 + g and bearing 10 + g (vertical: 2000 + g, -20 - g).
inline std::vector<Metric> distinctMetrics(std::size_t count, bool vertical = false) {
    std::vector<Metric> metrics;
    for (std::size_t g = 0; g < count; ++g) {
        const auto i = static_cast<int>(g);
        metrics.push_back(vertical ? Metric{static_cast<std::uint16_t>(2000 + i), static_cast<std::int16_t>(-20 - i)}
                                   : Metric{static_cast<std::uint16_t>(1000 + i), static_cast<std::int16_t>(10 + i)});
    }
    return metrics;
}

// Gives the font these glyphs: glyf, loca in the given format (short offsets pad each
// outline to an even length), maxp's glyph count, and distinct horizontal metrics, all long.
inline SfntBuilder& setGlyphs(SfntBuilder& font, const std::vector<Bytes>& outlines, std::uint16_t locaFormat = 0) {
    Bytes glyf, loca;
    const auto putOffset = [&](std::size_t offset) {
        if (locaFormat == 0) put16(loca, static_cast<std::uint16_t>(offset / 2));
        else put32(loca, static_cast<std::uint32_t>(offset));
    };
    for (const Bytes& outline : outlines) {
        putOffset(glyf.size());
        glyf.insert(glyf.end(), outline.begin(), outline.end());
        if (locaFormat == 0 && glyf.size() % 2 != 0) glyf.push_back(0);
    }
    putOffset(glyf.size());
    const auto count = static_cast<std::uint16_t>(outlines.size());
    poke16(font.data("head"), 50, locaFormat);
    poke16(font.data("maxp"), 4, count);
    font.set("glyf", glyf.empty() ? Bytes(4, 0) : glyf).set("loca", loca);
    font.set("hhea", metricsHeader(count)).set("hmtx", metricsTable(distinctMetrics(count), count));
    return font;
}

// Vertical metrics for every glyph, all long unless `longCount` says fewer.
inline SfntBuilder& setVerticalMetrics(SfntBuilder& font, std::uint16_t count, std::uint16_t longCount) {
    return font.set("vhea", metricsHeader(longCount)).set("vmtx", metricsTable(distinctMetrics(count, true), longCount));
}

// A face over four outlines that every face of twoFaceCollection holds alike; its
// character map sends `firstCode` to `lastCode` to glyphs `firstGlyph` and on, and its
// OS/2 carries its own descender.
inline SfntBuilder sharedOutlineFace(std::uint16_t firstCode, std::uint16_t lastCode, std::uint16_t firstGlyph,
                                     std::int16_t descender) {
    SfntBuilder font = minimalFont();
    setGlyphs(font, {simpleOutline(10), simpleOutline(12, 40), simpleOutline(14, 80), simpleOutline(16, 120)});
    const auto delta = static_cast<std::uint16_t>(firstGlyph - firstCode);
    font.set("cmap", unicodeCmap(format4({{firstCode, lastCode, delta, 0}, {0xFFFF, 0xFFFF, 1, 0}})));
    font.set("OS/2", os2Table(1, 86, descender));
    return font;
}

// Two faces sharing glyf, loca, hhea and hmtx: face 0 maps 'A' to 'C' to glyphs 1 to 3,
// face 1 maps 'X' and 'Y' to glyphs 2 and 3.
inline CollectionBuilder twoFaceCollection(std::uint32_t version = 0x00010000) {
    return CollectionBuilder{version, {sharedOutlineFace(0x41, 0x43, 1, -300), sharedOutlineFace(0x58, 0x59, 2, -200)}};
}

// A font file in memory behind the library's callbacks. The seek or read call with the
// given number (counted from 0) fails; a seek may go anywhere, a read past the end fails.
struct MemoryFont {
    Bytes bytes;
    std::size_t position = 0;
    int seeks = 0;
    int reads = 0;
    int failSeekAt = -1;
    int failReadAt = -1;

    explicit MemoryFont(Bytes data) : bytes(std::move(data)) {}
    explicit MemoryFont(const SfntBuilder& builder) : bytes(builder.build()) {}
    explicit MemoryFont(const CollectionBuilder& builder) : bytes(builder.build()) {}

    static bool seek(void* fileHandle, std::uint32_t offset) {
        auto* font = static_cast<MemoryFont*>(fileHandle);
        if (font->seeks++ == font->failSeekAt) return false;
        font->position = offset;
        return true;
    }

    static bool read(void* fileHandle, std::uint16_t count, void* buffer) {
        auto* font = static_cast<MemoryFont*>(fileHandle);
        if (font->reads++ == font->failReadAt) return false;
        if (font->position > font->bytes.size() || font->bytes.size() - font->position < count) return false;
        std::memcpy(buffer, font->bytes.data() + font->position, count);
        font->position += count;
        return true;
    }

    bool registerFont(FontInfo& info) { return tovanttlib_RegisterFont(seek, read, this, &info); }
    bool registerFace(std::uint32_t faceIndex, FontInfo& info) {
        return tovanttlib_RegisterFontFace(seek, read, this, faceIndex, &info);
    }
    bool faceCount(std::uint32_t& count) { return tovanttlib_GetFaceCount(seek, read, this, &count); }
};

}  // namespace tovan::testing
