// The font rebuild: each table is built as a plain record of bytes, and the font-file
// layer's writer lays the tables out, computes every offset and checksum, and fixes the
// head table's checksum adjustment.
#include "jobreader/rebuild.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <string_view>

#include "sfnt/directory.h"
#include "sfnt/cmapwriter.h"
#include "sfnt/writer.h"

namespace tovan {

namespace {

JobError cannot(std::size_t at, std::string expected) {
    return JobError{JobFault::cannotRebuildFont, at, {}, std::move(expected)};
}

struct SfntTable {
    std::uint32_t tag;
    ByteBuffer data;
};

// The tables in tag order, so that their bodies follow the directory in that order too.
JobError assemble(std::vector<SfntTable> tables, std::size_t headerOffset, std::vector<std::uint8_t>& file) {
    std::ranges::sort(tables, {}, &SfntTable::tag);
    ByteBuffer out;
    SfntWriter writer(out, static_cast<std::uint16_t>(tables.size()));
    for (const SfntTable& t : tables) writer.addTable(t.tag, t.data.view().bytes());
    if (!writer.finish()) return cannot(headerOffset, "a rebuilt font within 32-bit offsets");
    file.assign(out.begin(), out.end());
    return {};
}

// The platform 3 encoding that gives the mapping number back on registration. GB 2312
// (579) and UHC (680) have no encoding of their own: they are the PRC and Wansung
// encodings' sets, GBK and KS X 1001, narrowed and widened.
std::uint16_t encodingOf(std::uint16_t mapping) {
    constexpr std::pair<std::uint16_t, std::uint16_t> encodings[] = {{621, 0}, {590, 1}, {619, 2}, {643, 3},
                                                                     {596, 4}, {616, 5}, {579, 3}, {680, 5}};
    for (const auto& [m, e] : encodings) {
        if (m == mapping) return e;
    }
    return 1;
}

ByteBuffer nameTable(const std::string& fontName) {
    std::string postScript;
    for (const char c : fontName) {
        const bool plain = c > 0x20 && c < 0x7F && std::string_view("[](){}<>/%").find(c) == std::string_view::npos;
        postScript += plain ? c : '-';
    }
    const std::pair<std::uint16_t, std::string> names[] = {
        {1, fontName}, {2, "Regular"}, {4, fontName}, {6, postScript}};
    ByteBuffer strings;
    ByteBuffer table;
    put16(table, 0);
    put16(table, static_cast<std::uint32_t>(std::size(names)));
    put16(table, static_cast<std::uint32_t>(6 + 12 * std::size(names)));
    for (const auto& [id, text] : names) {
        put16(table, 3);
        put16(table, 1);
        put16(table, 0x409);
        put16(table, id);
        put16(table, static_cast<std::uint32_t>(2 * text.size()));
        put16(table, static_cast<std::uint32_t>(strings.size()));
        for (const char c : text) put16(strings, static_cast<std::uint8_t>(c));  // Latin-1 as UTF-16
    }
    table.append(strings.data(), strings.size());
    return table;
}

}  // namespace

JobError rebuildFont(const DownloadedFont& font, std::vector<std::uint8_t>& file) {
    file.clear();
    if (!font.hasHeader) return cannot(0, "a font header for the characters of \"" + font.name + "\"");
    const FontHeader& header = font.header;
    const HeaderTable* headEntry = header.findTable("head");
    const HeaderTable* maxpEntry = header.findTable("maxp");
    if (headEntry == nullptr || maxpEntry == nullptr) {
        return cannot(font.headerOffset, "head and maxp tables in the font header");
    }
    const auto headIn = header.tableBytes(*headEntry);
    const auto maxpIn = header.tableBytes(*maxpEntry);
    if (headIn.size() < 54) return cannot(font.headerOffset, "a head table of 54 bytes in the font header");
    if (maxpIn.size() < 6) return cannot(font.headerOffset, "a maxp table of at least 6 bytes in the font header");
    const bool maxpVersion1 = ByteView(maxpIn).u16(0) == 1;
    if (maxpVersion1 && maxpIn.size() < 32) return cannot(font.headerOffset, "a maxp table of 32 bytes");

    std::vector<SfntTable> tables;
    ByteBuffer head;
    head.append(headIn.data(), 54);
    poke16(head, 50, 1);  // indexToLocFormat: the rebuilt loca holds 32-bit offsets
    const std::uint16_t unitsPerEm = *head.view().u16(18);
    const std::int16_t headYMin = *head.view().s16(38);
    const std::int16_t headYMax = *head.view().s16(42);
    tables.push_back({tableTag("head"), std::move(head)});
    ByteBuffer maxp;
    maxp.append(maxpIn.data(), maxpVersion1 ? 32 : 6);
    const std::uint16_t numGlyphs = *maxp.view().u16(4);
    tables.push_back({tableTag("maxp"), std::move(maxp)});
    for (const std::uint32_t tag : {tableTag("cvt "), tableTag("fpgm"), tableTag("prep")}) {
        const std::array<char, 4> letters = tableTagLetters(tag);
        if (const HeaderTable* t = header.findTable({letters.data(), letters.size()})) {
            const auto body = header.tableBytes(*t);
            ByteBuffer copy;
            copy.append(body.data(), body.size());
            tables.push_back({tag, std::move(copy)});
        }
    }

    bool vertical = false;
    for (const DownloadedCharacter& c : font.characters) {
        if (c.record.glyphIndex >= numGlyphs) {
            return cannot(c.jobOffset, "a glyph index below the font's " + std::to_string(numGlyphs) + " glyphs");
        }
        vertical = vertical || c.record.recordClass == 2;
    }
    const std::vector<const DownloadedCharacter*> glyphs = glyphCharacters(font, numGlyphs);
    // Each code's character; a plane font's codes stand for its plane's code points, in the same order.
    const std::map<std::uint16_t, const DownloadedCharacter*> codes = codeCharacters(font);

    ByteBuffer glyf, loca, hmtx, vmtx;
    std::uint16_t advanceWidthMax = 0;
    std::int16_t minLeft = std::numeric_limits<std::int16_t>::max(), minRight = minLeft, minTop = minLeft,
                 minBottom = minLeft;
    std::int16_t xMaxExtent = std::numeric_limits<std::int16_t>::min(), yMaxExtent = xMaxExtent;
    std::uint64_t advanceSum = 0;
    std::size_t advanceCount = 0;
    for (std::uint32_t g = 0; g < numGlyphs; ++g) {
        put32(loca, static_cast<std::uint32_t>(glyf.size()));
        const DownloadedCharacter* c = glyphs[g];
        const CharacterRecord empty;
        const CharacterRecord& r = c != nullptr ? c->record : empty;
        // Unpadded: 32-bit loca offsets need no alignment, and each glyph keeps the length
        // it was sent with, so a download of the rebuilt font sends the same records.
        glyf.append(r.outline.data(), r.outline.size());
        put16(hmtx, r.advanceWidth);
        put16(hmtx, static_cast<std::uint16_t>(r.leftSideBearing));
        const auto tsb = r.topSideBearing.value_or(0);
        put16(vmtx, unitsPerEm);  // the job carries no advance height; a full em is the usual one
        put16(vmtx, static_cast<std::uint16_t>(tsb));
        advanceWidthMax = std::max(advanceWidthMax, r.advanceWidth);
        if (r.advanceWidth != 0) advanceSum += r.advanceWidth, ++advanceCount;
        if (!r.outline.empty()) {
            const int width = r.xMax - r.xMin, height = r.yMax - r.yMin;
            minLeft = std::min(minLeft, r.leftSideBearing);
            minRight = static_cast<std::int16_t>(std::min<int>(minRight, r.advanceWidth - r.leftSideBearing - width));
            xMaxExtent = static_cast<std::int16_t>(std::max<int>(xMaxExtent, r.leftSideBearing + width));
            minTop = std::min(minTop, tsb);
            minBottom = static_cast<std::int16_t>(std::min<int>(minBottom, unitsPerEm - tsb - height));
            yMaxExtent = static_cast<std::int16_t>(std::max<int>(yMaxExtent, tsb + height));
        }
    }
    put32(loca, static_cast<std::uint32_t>(glyf.size()));
    if (xMaxExtent == std::numeric_limits<std::int16_t>::min()) minLeft = minRight = minTop = minBottom = xMaxExtent = yMaxExtent = 0;
    tables.push_back({tableTag("glyf"), std::move(glyf)});
    tables.push_back({tableTag("loca"), std::move(loca)});
    tables.push_back({tableTag("hmtx"), std::move(hmtx)});

    const std::int16_t descender = header.typoDescender != 0 ? header.typoDescender : headYMin;
    ByteBuffer hhea;
    put32(hhea, 0x00010000);
    put16(hhea, static_cast<std::uint16_t>(headYMax));
    put16(hhea, static_cast<std::uint16_t>(headYMin));
    put16(hhea, 0);  // lineGap
    put16(hhea, advanceWidthMax);
    put16(hhea, static_cast<std::uint16_t>(minLeft));
    put16(hhea, static_cast<std::uint16_t>(minRight));
    put16(hhea, static_cast<std::uint16_t>(xMaxExtent));
    put16(hhea, 1);  // caretSlopeRise
    put16(hhea, 0);  // caretSlopeRun
    put16(hhea, 0);  // caretOffset
    for (int i = 0; i < 4; ++i) put16(hhea, 0);
    put16(hhea, 0);  // metricDataFormat
    put16(hhea, numGlyphs);
    tables.push_back({tableTag("hhea"), std::move(hhea)});
    if (vertical) {
        ByteBuffer vhea;
        put32(vhea, 0x00010000);
        put16(vhea, unitsPerEm / 2);
        put16(vhea, static_cast<std::uint16_t>(-(unitsPerEm / 2)));
        put16(vhea, 0);  // lineGap
        put16(vhea, unitsPerEm);
        put16(vhea, static_cast<std::uint16_t>(minTop));
        put16(vhea, static_cast<std::uint16_t>(minBottom));
        put16(vhea, static_cast<std::uint16_t>(yMaxExtent));
        put16(vhea, 0);  // caretSlopeRise
        put16(vhea, 1);  // caretSlopeRun
        put16(vhea, 0);  // caretOffset
        for (int i = 0; i < 4; ++i) put16(vhea, 0);
        put16(vhea, 0);  // metricDataFormat
        put16(vhea, numGlyphs);
        tables.push_back({tableTag("vhea"), std::move(vhea)});
        tables.push_back({tableTag("vmtx"), std::move(vmtx)});
    }

    // The codes up to U+FFFF in a format 4 subtable; a font with codes beyond (a plane font)
    // has all its codes in a format 12 subtable too, where FreeType finds them.
    std::vector<CodeGlyph> codeList;
    std::vector<CodePointGlyph> upperCodes;
    for (const auto& [code, c] : codes) {
        const std::uint32_t codePoint = font.codePoint(code);
        if (codePoint <= 0xFFFF) codeList.push_back({code, c->record.glyphIndex});
        else upperCodes.push_back({codePoint, c->record.glyphIndex});
    }
    ByteBuffer cmap;
    if (writeCmapTable(cmap, encodingOf(font.header.descriptor.mapping), codeList, upperCodes) != CmapWrite::written) {
        return cannot(font.headerOffset, "codes that a format 4 character map can hold");
    }
    tables.push_back({tableTag("cmap"), std::move(cmap)});

    ByteBuffer os2;
    os2.resize(96);
    poke16(os2, 0, 4);  // version
    poke16(os2, 2, advanceCount == 0 ? 0 : static_cast<std::uint32_t>(advanceSum / advanceCount));
    poke16(os2, 4, 400);  // usWeightClass
    poke16(os2, 6, 5);    // usWidthClass
    std::memcpy(os2.data() + 58, "TOVN", 4);  // achVendID
    poke16(os2, 62, 0x40);  // fsSelection: regular
    // The first and last code, 0xFFFF for a code beyond it.
    poke16(os2, 64, codes.empty() ? 0 : std::min<std::uint32_t>(font.codePoint(codes.begin()->first), 0xFFFF));
    poke16(os2, 66, codes.empty() ? 0 : std::min<std::uint32_t>(font.codePoint(codes.rbegin()->first), 0xFFFF));
    poke16(os2, 68, static_cast<std::uint16_t>(unitsPerEm + descender));  // sTypoAscender
    poke16(os2, 70, static_cast<std::uint16_t>(descender));
    poke16(os2, 72, 0);  // sTypoLineGap
    poke16(os2, 74, static_cast<std::uint16_t>(std::max<int>(headYMax, 0)));
    poke16(os2, 76, static_cast<std::uint16_t>(std::max<int>(-headYMin, 0)));
    poke16(os2, 92, 0x20);  // usBreakChar
    tables.push_back({tableTag("OS/2"), std::move(os2)});
    tables.push_back({tableTag("name"), nameTable(font.name)});
    ByteBuffer post;
    post.resize(32);
    poke32(post, 0, 0x00030000);  // no glyph names
    tables.push_back({tableTag("post"), std::move(post)});

    return assemble(std::move(tables), font.headerOffset, file);
}

}  // namespace tovan
