// Builds small fonts with PostScript outlines for the converter's tests: a CFF table with
// one Type 2 charstring per glyph, written from a list of moves, lines and curves, inside
// an 'OTTO' font with the tables FreeType needs to open it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "truetype/sfntbuilder.h"

namespace tovan::testing {

// A charstring written one operator at a time; relative coordinates as Type 2 has them.
class Charstring {
public:
    Charstring& moveTo(int dx, int dy) { return op({dx, dy}, 21); }
    Charstring& lineTo(int dx, int dy) { return op({dx, dy}, 5); }
    Charstring& curveTo(int dx1, int dy1, int dx2, int dy2, int dx3, int dy3) {
        return op({dx1, dy1, dx2, dy2, dx3, dy3}, 8);
    }
    Bytes end() {
        Bytes done = bytes_;
        done.push_back(14);  // endchar
        return done;
    }

private:
    Charstring& op(std::initializer_list<int> numbers, std::uint8_t code) {
        for (const int n : numbers) number(n);
        bytes_.push_back(code);
        return *this;
    }
    void number(int v) {
        if (v >= -107 && v <= 107) {
            bytes_.push_back(static_cast<std::uint8_t>(v + 139));
        } else {
            bytes_.push_back(28);  // a 16-bit integer
            put16(bytes_, static_cast<std::uint16_t>(v));
        }
    }
    Bytes bytes_;
};

// An INDEX with 4-byte offsets.
inline Bytes cffIndex(const std::vector<Bytes>& items) {
    Bytes index;
    put16(index, static_cast<std::uint16_t>(items.size()));
    if (items.empty()) return index;
    index.push_back(4);
    std::uint32_t offset = 1;
    put32(index, offset);
    for (const Bytes& item : items) put32(index, offset += static_cast<std::uint32_t>(item.size()));
    for (const Bytes& item : items) index.insert(index.end(), item.begin(), item.end());
    return index;
}

// A DICT operand as a 5-byte integer, so that the DICT's size does not depend on it.
inline void dictNumber(Bytes& dict, std::uint32_t value) {
    dict.push_back(29);
    put32(dict, value);
}

inline Bytes cffTable(const std::vector<Bytes>& charstrings) {
    const Bytes header{1, 0, 4, 4};
    const Bytes names = cffIndex({Bytes{'T', 'e', 's', 't'}});
    const Bytes strings = cffIndex({});
    const Bytes globalSubrs = cffIndex({});
    const Bytes privateDict{139, 20};  // defaultWidthX 0
    // Top DICT: CharStrings (17) and Private (18: size, offset); its own size is fixed.
    const std::size_t topDictSize = 5 + 1 + 5 + 5 + 1;
    const std::size_t topIndexSize = 2 + 1 + 4 * 2 + topDictSize;
    const std::size_t charstringsAt = header.size() + names.size() + topIndexSize + strings.size() + globalSubrs.size();
    const Bytes charstringIndex = cffIndex(charstrings);
    const std::size_t privateAt = charstringsAt + charstringIndex.size();
    Bytes topDict;
    dictNumber(topDict, static_cast<std::uint32_t>(charstringsAt));
    topDict.push_back(17);
    dictNumber(topDict, static_cast<std::uint32_t>(privateDict.size()));
    dictNumber(topDict, static_cast<std::uint32_t>(privateAt));
    topDict.push_back(18);
    Bytes cff = header;
    for (const Bytes* part : {&names}) cff.insert(cff.end(), part->begin(), part->end());
    const Bytes topIndex = cffIndex({topDict});
    for (const Bytes* part : {&topIndex, &strings, &globalSubrs, &charstringIndex, &privateDict}) {
        cff.insert(cff.end(), part->begin(), part->end());
    }
    return cff;
}

// An 'OTTO' font of the given glyphs, 1000 units per em, code 0x41 on glyph 1 onward,
// each glyph 600 units wide, with vertical metrics when asked.
inline SfntBuilder postScriptFont(const std::vector<Bytes>& charstrings, bool vertical = false) {
    const auto glyphs = static_cast<std::uint16_t>(charstrings.size());
    SfntBuilder font;
    font.version = 0x4F54544F;
    Bytes maxp;
    put32(maxp, 0x00005000);
    put16(maxp, glyphs);
    Bytes hmtx;
    for (std::uint16_t g = 0; g < glyphs; ++g) {
        put16(hmtx, 600);
        put16(hmtx, 50);
    }
    font.set("CFF ", cffTable(charstrings))
        .set("OS/2", os2Table(4, 96))
        .set("cmap", unicodeCmap(format4({{0x41, static_cast<std::uint16_t>(0x40 + glyphs - 1),
                                           static_cast<std::uint16_t>(1 - 0x41), 0},
                                          {0xFFFF, 0xFFFF, 1, 0}})))
        .set("head", headTable(0, 1000))
        .set("hhea", metricsHeader(glyphs))
        .set("hmtx", hmtx)
        .set("maxp", maxp)
        .set("post", versionedTable(32, 0x00030000))
        .set("DSIG", Bytes{0, 0, 0, 1, 0, 0, 0, 0})
        .set("GSUB", Bytes{0, 1, 0, 0, 0, 10, 0, 12, 0, 14, 0, 0, 0, 0, 0, 0});
    if (vertical) {
        font.set("vhea", metricsHeader(glyphs, 0x00011000)).set("vmtx", hmtx).set("VORG", Bytes{0, 1, 0, 0, 3, 0x70, 0, 0});
    }
    return font;
}

}  // namespace tovan::testing
