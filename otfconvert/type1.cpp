// The Type 1 conversion: FreeType opens the font, the glyph walk writes glyf, and each other
// table is written from FreeType's reading of the font: its character maps, its font info
// dictionary, its metrics, and what the walk found in the glyphs.
#include "otfconvert/type1.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TYPE1_TABLES_H

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "otfconvert/conversionrun.h"
#include "otfconvert/freetypeface.h"
#include "otfconvert/glyphtables.h"
#include "sfnt/cmapwriter.h"
#include "sfnt/unicode.h"
#include "sfnt/writer.h"

namespace tovan {

namespace {

// What FreeType reports of the font, gathered once.
struct FontFacts {
    FT_Face face = nullptr;
    PS_FontInfoRec info{};
    bool hasInfo = false;
    std::string postScriptName;
    std::vector<CodeGlyph> codes;  // the character map up to 0xFFFE, sorted by code
    std::vector<CodePointGlyph> upperCodes;  // and above U+FFFF, sorted by code
    bool symbol = false;           // codes of the font's own encoding, in the symbol page
    double italicAngle = 0;
};

// The character map of the font's own encoding (standard, expert, custom or Latin-1), or null.
FT_CharMap ownEncodingOf(FT_Face face) {
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        const FT_Encoding encoding = face->charmaps[i]->encoding;
        if (encoding == FT_ENCODING_ADOBE_STANDARD || encoding == FT_ENCODING_ADOBE_EXPERT ||
            encoding == FT_ENCODING_ADOBE_CUSTOM || encoding == FT_ENCODING_ADOBE_LATIN_1) {
            return face->charmaps[i];
        }
    }
    return nullptr;
}

// Every code of the face's current character map with its glyph, as `add` takes them.
template <class Add>
void eachCode(FT_Face face, Add add) {
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0; code = FT_Get_Next_Char(face, code, &glyph)) {
        add(code, glyph);
    }
}

// The codes of the Unicode map FreeType derives from the glyph names; for a font whose names
// give none, the codes of its own encoding, moved into the symbol page. A glyph the encoding
// holds whose name gives no Unicode keeps its own code as a Unicode one, where no named glyph
// claims that code. Codes above U+FFFF are kept apart, for the format 12 subtable beside the
// format 4 one.
void readCharacterMap(FontFacts& facts) {
    FT_Face face = facts.face;
    const bool unicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    if (!unicode) {
        facts.symbol = true;
        if (face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    }
    if (face->charmap == nullptr) return;
    eachCode(face, [&](FT_ULong code, FT_UInt glyph) {
        const FT_ULong mapped = facts.symbol ? symbolCodePage + code : code;
        if ((facts.symbol && code > 0xFF) || mapped == 0xFFFF || mapped > lastCodePoint || glyph > 0xFFFF) return;
        if (mapped > 0xFFFF) facts.upperCodes.push_back({static_cast<std::uint32_t>(mapped), static_cast<std::uint16_t>(glyph)});
        else facts.codes.push_back({static_cast<std::uint16_t>(mapped), static_cast<std::uint16_t>(glyph)});
    });
    std::ranges::sort(facts.upperCodes, {}, &CodePointGlyph::code);
    const auto samePoint = [](const CodePointGlyph& a, const CodePointGlyph& b) { return a.code == b.code; };
    facts.upperCodes.erase(std::unique(facts.upperCodes.begin(), facts.upperCodes.end(), samePoint), facts.upperCodes.end());
    const auto byCode = [&] {
        std::ranges::sort(facts.codes, {}, &CodeGlyph::code);
        const auto sameCode = [](const CodeGlyph& a, const CodeGlyph& b) { return a.code == b.code; };
        facts.codes.erase(std::unique(facts.codes.begin(), facts.codes.end(), sameCode), facts.codes.end());
    };
    byCode();
    const FT_CharMap own = unicode ? ownEncodingOf(face) : nullptr;
    if (own == nullptr || FT_Set_Charmap(face, own) != 0) return;
    std::vector<bool> named(static_cast<std::size_t>(face->num_glyphs), false);
    for (const CodeGlyph& entry : facts.codes) {
        if (entry.glyph < named.size()) named[entry.glyph] = true;
    }
    const std::size_t unicodeCodes = facts.codes.size();
    eachCode(face, [&](FT_ULong code, FT_UInt glyph) {
        if (code > 0xFF || glyph >= named.size() || named[glyph]) return;
        const auto claimed = std::ranges::lower_bound(facts.codes.begin(), facts.codes.begin() + unicodeCodes,
                                                      static_cast<std::uint16_t>(code), {}, &CodeGlyph::code);
        if (claimed != facts.codes.begin() + unicodeCodes && claimed->code == code) return;
        facts.codes.push_back({static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(glyph)});
    });
    byCode();
}

std::uint16_t glyphOfCode(const FontFacts& facts, std::uint16_t code) {
    const auto it = std::ranges::lower_bound(facts.codes, code, {}, &CodeGlyph::code);
    return it != facts.codes.end() && it->code == code ? it->glyph : 0;
}

std::int16_t clamp16(double value) {
    return static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}
std::uint16_t clampU16(double value) { return static_cast<std::uint16_t>(std::clamp(std::lround(value), 0L, 65535L)); }

// ---- Styles named in the font's own words.

struct NamedValue {
    std::string_view name;
    std::uint16_t value;
};

// The weight classes of the weights Type 1 fonts name in their font info (Weight).
constexpr NamedValue weightClasses[] = {
    {"Thin", 100},     {"Hairline", 100},  {"ExtraLight", 200}, {"UltraLight", 200}, {"Light", 300},
    {"Book", 400},     {"Regular", 400},   {"Normal", 400},     {"Roman", 400},      {"Medium", 500},
    {"Demi", 600},     {"DemiBold", 600},  {"SemiBold", 600},   {"Bold", 700},       {"ExtraBold", 800},
    {"UltraBold", 800}, {"Heavy", 900},    {"Black", 900},
};

// The width classes of the words a full name gives its width with; 5 (medium) otherwise.
constexpr NamedValue widthClasses[] = {
    {"UltraCondensed", 1}, {"ExtraCondensed", 2}, {"Condensed", 3}, {"Narrow", 3}, {"SemiCondensed", 4},
    {"SemiExpanded", 6},   {"Expanded", 7},       {"Extended", 7},  {"Wide", 7},
};
constexpr std::uint16_t mediumWidth = 5;

std::string_view textOf(const FT_String* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

std::uint16_t weightClassOf(const FontFacts& facts) {
    std::string weight(textOf(facts.hasInfo ? facts.info.weight : nullptr));
    std::erase(weight, ' ');
    for (const NamedValue& named : weightClasses) {
        if (weight == named.name) return named.value;
    }
    return (facts.face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 700 : 400;
}

std::uint16_t widthClassOf(const FontFacts& facts) {
    std::string name(textOf(facts.hasInfo ? facts.info.full_name : nullptr));
    name += ' ';
    name += facts.postScriptName;
    std::erase(name, ' ');
    // The longest word that matches decides: SemiCondensed before Condensed.
    std::uint16_t width = mediumWidth;
    std::size_t longest = 0;
    for (const NamedValue& named : widthClasses) {
        if (named.name.size() > longest && name.find(named.name) != std::string::npos) {
            width = named.value;
            longest = named.name.size();
        }
    }
    return width;
}

bool isBold(const FontFacts& facts) { return weightClassOf(facts) >= 700; }
bool isItalic(const FontFacts& facts) {
    return (facts.face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 || facts.italicAngle != 0;
}

// ---- The metrics every table shares.

struct Metrics {
    DirectionMetrics horizontal;
    std::int16_t ascender = 0, descender = 0, lineGap = 0;
    std::int16_t averageWidth = 0;
    std::int16_t xHeight = 0, capHeight = 0;
};

Metrics metricsOf(const FontFacts& facts, const GlyphTables& tables) {
    FT_Face face = facts.face;
    Metrics metrics;
    const std::size_t glyphs = tables.glyphs.size();
    // The left side bearing is the glyph's new xMin: the glyph is drawn where its points are.
    for (const GlyphFacts& g : tables.glyphs) metrics.horizontal.add(g.advance, g.box.xMin, g.box.xMax - g.box.xMin, g.hasOutline);
    double advanceSum = 0;
    std::size_t advanceCount = 0;
    for (const std::uint16_t advance : metrics.horizontal.advances) {
        if (advance == 0) continue;
        advanceSum += advance;
        ++advanceCount;
    }
    metrics.averageWidth = advanceCount == 0 ? 0 : clamp16(advanceSum / double(advanceCount));
    metrics.ascender = face->ascender;
    metrics.descender = face->descender;
    metrics.lineGap = static_cast<std::int16_t>(std::max(0, face->height - (face->ascender - face->descender)));
    // A metrics file may say nothing of them (URW's give Ascender 0 and Descender 0): the
    // font box stands for them then, as it does for a font without one, and the lines are
    // 1.2 em apart at least.
    if (metrics.ascender <= metrics.descender) {
        metrics.ascender = clamp16(double(face->bbox.yMax));
        metrics.descender = clamp16(double(face->bbox.yMin));
        metrics.lineGap = clamp16(std::max(0.0, 1.2 * face->units_per_EM - (metrics.ascender - metrics.descender)));
    }
    // The heights of the lower-case x and the capital H, where the font has them.
    const auto heightOf = [&](std::uint16_t unicode) -> std::int16_t {
        if (facts.symbol) return 0;
        const std::uint16_t glyph = glyphOfCode(facts, unicode);
        return glyph != 0 && glyph < glyphs && tables.glyphs[glyph].hasOutline ? tables.glyphs[glyph].box.yMax : 0;
    };
    metrics.xHeight = heightOf('x');
    metrics.capHeight = heightOf('H');
    return metrics;
}

// ---- The tables.

// What each table's writer reads: FreeType's reading of the font, the glyph walk's tables and
// the metrics; and what the writers hand on.
struct TableSources {
    const FontFacts& facts;
    const GlyphTables& tables;
    const Metrics& metrics;
    ConversionFailure& failure;
    std::uint16_t longMetrics = 0;  // hmtx's count of long metrics, for hhea
};

void writeCmap(SfntWriter& writer, TableSources& sources) {
    const FontFacts& facts = sources.facts;
    // The codes are sorted without repeats, so only a format 4 subtable too large can fail.
    if (writeFontCmapTable(writer, facts.codes, facts.upperCodes, facts.symbol) != CmapWrite::written) {
        fail(sources.failure, ConversionError::characterMapTooLarge);
    }
}

void writeHead(SfntWriter& writer, TableSources& sources) {
    const FontFacts& facts = sources.facts;
    ByteBuffer& out = writer.bytes();
    const std::size_t head = writer.beginTable(tableTag("head"));
    put32(out, 0x00010000);  // version
    // The font's own version ("001.005") as a 16.16 number.
    const double revision = facts.hasInfo && facts.info.version != nullptr ? std::strtod(facts.info.version, nullptr) : 1;
    put32(out, static_cast<std::uint32_t>(std::lround(std::clamp(revision, 0.0, 32767.0) * 65536)));
    put32(out, 0);           // checkSumAdjustment, set when the font is finished
    put32(out, 0x5F0F3CF5);  // magicNumber
    put16(out, 0x0003);      // flags: baseline at y = 0, left side bearing at x = 0
    put16(out, facts.face->units_per_EM);
    out.resize(out.size() + 16);  // created and modified: left at 0, so that a font converts alike every time
    out.resize(out.size() + 8);   // the font box, set by completeHead
    const bool bold = isBold(facts), italic = isItalic(facts);
    const std::uint16_t width = widthClassOf(facts);
    put16(out, (bold ? 1u : 0u) | (italic ? 2u : 0u) | (width < mediumWidth ? 0x20u : 0u) | (width > mediumWidth ? 0x40u : 0u));
    put16(out, 8);  // lowestRecPPEM
    put16(out, 2);  // fontDirectionHint: left to right, with neutrals
    out.resize(out.size() + 4);  // indexToLocFormat and glyphDataFormat, set by completeHead
    writer.endTable();
    completeHead(out, head, sources.tables);
}

void writeHmtx(SfntWriter& writer, TableSources& sources) {
    const DirectionMetrics& horizontal = sources.metrics.horizontal;
    sources.longMetrics = writeMetrics(writer, tableTag("hmtx"), horizontal.advances, horizontal.bearings);
}

void writeHhea(SfntWriter& writer, TableSources& sources) {
    const FontFacts& facts = sources.facts;
    const Metrics& metrics = sources.metrics;
    ByteBuffer& out = writer.bytes();
    writer.beginTable(tableTag("hhea"));
    put32(out, 0x00010000);
    put16(out, static_cast<std::uint16_t>(metrics.ascender));
    put16(out, static_cast<std::uint16_t>(metrics.descender));
    put16(out, static_cast<std::uint16_t>(metrics.lineGap));
    const DirectionMetrics& horizontal = metrics.horizontal;
    put16(out, static_cast<std::uint32_t>(horizontal.advanceMax));
    put16(out, static_cast<std::uint16_t>(signedField(horizontal.minFirstBearing)));
    put16(out, static_cast<std::uint16_t>(signedField(horizontal.minSecondBearing)));
    put16(out, static_cast<std::uint16_t>(signedField(horizontal.maxExtent)));
    // The caret follows the italic angle (degrees, counter-clockwise from the vertical).
    const double slant = std::tan(-facts.italicAngle * M_PI / 180);
    put16(out, slant == 0 ? 1 : 1000);  // caretSlopeRise
    put16(out, slant == 0 ? 0 : static_cast<std::uint16_t>(clamp16(slant * 1000)));  // caretSlopeRun
    put16(out, 0);                // caretOffset
    out.resize(out.size() + 8);   // reserved
    put16(out, 0);                // metricDataFormat
    put16(out, sources.longMetrics);
    writer.endTable();
}

void writeOs2(SfntWriter& writer, TableSources& sources) {
    const FontFacts& facts = sources.facts;
    const Metrics& metrics = sources.metrics;
    const GlyphTables& tables = sources.tables;
    ByteBuffer& out = writer.bytes();
    const double em = facts.face->units_per_EM;
    writer.beginTable(tableTag("OS/2"));
    put16(out, 4);  // version
    put16(out, static_cast<std::uint16_t>(metrics.averageWidth));
    put16(out, weightClassOf(facts));
    put16(out, widthClassOf(facts));
    put16(out, 0);  // fsType: installable
    // Sub- and superscripts at the customary sizes and offsets of the em.
    for (const double share : {0.65, 0.6, 0.0, 0.075, 0.65, 0.6, 0.0, 0.35}) put16(out, static_cast<std::uint16_t>(clamp16(share * em)));
    const FT_Short underline = facts.face->underline_thickness;
    put16(out, static_cast<std::uint16_t>(underline));  // yStrikeoutSize
    put16(out, static_cast<std::uint16_t>(clamp16(metrics.xHeight != 0 ? metrics.xHeight / 2.0 : 0.25 * em)));
    put16(out, 0);                 // sFamilyClass
    out.resize(out.size() + 10);   // panose: any
    out.resize(out.size() + 16);   // ulUnicodeRange1 to 4
    for (const char c : std::string_view("NONE")) out.push_back(static_cast<std::uint8_t>(c));  // achVendID
    const bool bold = isBold(facts), italic = isItalic(facts);
    put16(out, (italic ? 0x01u : 0u) | (bold ? 0x20u : 0u) | (!bold && !italic ? 0x40u : 0u));  // fsSelection
    put16(out, facts.codes.empty() ? 0 : facts.codes.front().code);  // usFirstCharIndex
    // usLastCharIndex: 0xFFFF stands for any code above it.
    put16(out, !facts.upperCodes.empty() ? 0xFFFF : facts.codes.empty() ? 0 : facts.codes.back().code);
    put16(out, static_cast<std::uint16_t>(metrics.ascender));
    put16(out, static_cast<std::uint16_t>(metrics.descender));
    put16(out, static_cast<std::uint16_t>(metrics.lineGap));
    put16(out, clampU16(std::max<double>(tables.yMax, metrics.ascender)));    // usWinAscent
    put16(out, clampU16(std::max<double>(-tables.yMin, -metrics.descender)));  // usWinDescent
    put32(out, facts.symbol ? 0x80000000u : 1u);  // ulCodePageRange1: symbol, or Latin 1
    put32(out, 0);
    put16(out, static_cast<std::uint16_t>(metrics.xHeight));
    put16(out, static_cast<std::uint16_t>(metrics.capHeight));
    put16(out, 0);     // usDefaultChar
    put16(out, 0x20);  // usBreakChar
    put16(out, 0);     // usMaxContext
    writer.endTable();
}

void writePost(SfntWriter& writer, TableSources& sources) {
    const FontFacts& facts = sources.facts;
    const auto glyphCount = static_cast<std::uint32_t>(sources.tables.glyphs.size());
    ByteBuffer& out = writer.bytes();
    FT_Face face = facts.face;
    // A name's index counts from the 258 standard names and stays below 32,768: beyond
    // that many glyphs the table is of version 3.0, without names.
    const bool named = glyphCount <= 0x7FFF - 258;
    writer.beginTable(tableTag("post"));
    put32(out, named ? 0x00020000 : 0x00030000);
    put32(out, static_cast<std::uint32_t>(std::lround(facts.italicAngle * 65536)));
    put16(out, static_cast<std::uint16_t>(face->underline_position));
    put16(out, static_cast<std::uint16_t>(face->underline_thickness));
    put32(out, FT_IS_FIXED_WIDTH(face) ? 1 : 0);
    out.resize(out.size() + 16);  // the memory hints: none
    if (!named) {
        writer.endTable();
        return;
    }
    put16(out, glyphCount);
    // .notdef is the first of the standard Macintosh names; every other name is the font's own,
    // in the strings after the indices, in glyph order.
    std::vector<std::string> names(glyphCount);
    char name[256];
    for (std::uint32_t glyph = 0; glyph < glyphCount; ++glyph) {
        if (FT_Get_Glyph_Name(face, glyph, name, sizeof name) == 0) names[glyph] = name;
    }
    std::uint32_t next = 258;  // the first index past the standard names
    for (std::uint32_t glyph = 0; glyph < glyphCount; ++glyph) {
        put16(out, names[glyph] == ".notdef" ? 0 : next++);
    }
    for (const std::string& own : names) {
        if (own == ".notdef") continue;
        out.push_back(static_cast<std::uint8_t>(own.size()));
        out.append(reinterpret_cast<const std::uint8_t*>(own.data()), own.size());
    }
    writer.endTable();
}

// The names as Windows reads them: UTF-16 of the font's 8-bit (Latin-1) texts.
void writeName(SfntWriter& writer, TableSources& sources) {
    const FontFacts& facts = sources.facts;
    FT_Face face = facts.face;
    const std::string family(textOf(face->family_name)), style(textOf(face->style_name));
    std::string full(textOf(facts.hasInfo ? facts.info.full_name : nullptr));
    if (full.empty()) full = style == "Regular" ? family : family + " " + style;
    const std::string version(textOf(facts.hasInfo ? facts.info.version : nullptr));
    const std::string records[] = {
        std::string(textOf(facts.hasInfo ? facts.info.notice : nullptr)),  // 0: copyright
        family,                                                            // 1: family
        style,                                                             // 2: subfamily
        version + ";" + facts.postScriptName,                              // 3: unique identifier
        full,                                                              // 4: full name
        "Version " + (version.empty() ? std::string("1.0") : version),     // 5: version
        facts.postScriptName,                                              // 6: PostScript name
    };
    writeNameTable(writer, records, facts.symbol ? symbolEncoding : unicodeBmpEncoding);
}

// The tables after glyf, in the order they are written; a writer that fails notes it in
// the sources' failure.
using TableWriter = void (*)(SfntWriter& writer, TableSources& sources);
constexpr TableWriter tableWriters[] = {
    writeCmap,
    writeHead,
    writeHmtx,
    writeHhea,
    [](SfntWriter& writer, TableSources& sources) { writeLoca(writer, sources.tables); },
    [](SfntWriter& writer, TableSources& sources) { writeMaxp(writer, sources.tables, ByteView{}); },  // no programs to keep
    writeName,
    writeOs2,
    writePost,
};
// glyf, written by the glyph walk, and the writers' tables.
constexpr std::uint16_t tableCount = 1 + std::size(tableWriters);

ConversionError convertFace(FT_Face face, ConvertedFont& font, ConversionFailure& failure) {
    if (FT_IS_SFNT(face) || !FT_HAS_GLYPH_NAMES(face) || !FT_IS_SCALABLE(face)) {
        return fail(failure, ConversionError::notType1);
    }
    const auto glyphCount = glyphCountOf(face, failure);
    if (glyphCount == 0) return failure.error;

    FontFacts facts;
    facts.face = face;
    facts.hasInfo = FT_Get_PS_Font_Info(face, &facts.info) == 0;
    facts.postScriptName = std::string(textOf(FT_Get_Postscript_Name(face)));
    // An angle beyond a quarter turn either way slants nothing: it is held to one.
    facts.italicAngle = facts.hasInfo ? std::clamp(static_cast<double>(facts.info.italic_angle), -90.0, 90.0) : 0;
    readCharacterMap(facts);

    SfntWriter writer(font.bytes, tableCount);
    GlyphTables tables;
    if (const auto error = writeGlyphTable(face, glyphCount, writer, tables, failure); error != ConversionError::none) {
        return error;
    }
    const Metrics metrics = metricsOf(facts, tables);
    TableSources sources{facts, tables, metrics, failure};
    for (const TableWriter write : tableWriters) {
        write(writer, sources);
        if (failure.error != ConversionError::none) return failure.error;
    }
    if (!writer.finish()) return fail(failure, ConversionError::fontTooLarge);
    font.bytes.shrink();
    font.glyphCount = glyphCount;
    font.outlinesConverted = true;
    return ConversionError::none;
}

// The metrics file as it is attached: everything up to its kerning data, which a download
// has no table for, and which FreeType reads pair by pair, looking both glyph names up
// among all the font's names each time (a third of a whole conversion for a URW font of
// 3,800 pairs). Empty when the file cannot be read.
std::string metricsWithoutKerning(const std::string& metricsFile) {
    std::ifstream in(metricsFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return {};
    for (std::size_t at = text.find("StartKernData"); at != std::string::npos; at = text.find("StartKernData", at + 1)) {
        if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') {
            text.resize(at);
            text += "EndFontMetrics\n";
            break;
        }
    }
    return text;
}

bool convert(const FT_Open_Args& args, const std::string& metricsFile, ConvertedFont& font, ConversionFailure& failure) {
    return runConversion(args, 0, font, failure, [&](FT_Face face) {
        // Without its metrics file the font keeps the metrics of its own charstrings.
        if (!metricsFile.empty()) {
            const std::string metrics = metricsWithoutKerning(metricsFile);
            const auto bytes = reinterpret_cast<const std::uint8_t*>(metrics.data());
            FT_Open_Args attached = FreeTypeFace::memoryArgs({bytes, metrics.size()});
            if (!metrics.empty()) FT_Attach_Stream(face, &attached);
        }
        return convertFace(face, font, failure);
    });
}

}  // namespace

bool convertType1File(const char* path, ConvertedFont& font, ConversionFailure& failure) {
    return convert(FreeTypeFace::pathArgs(path), afmFileBeside(path), font, failure);
}

bool convertType1Bytes(std::span<const std::uint8_t> bytes, ConvertedFont& font, ConversionFailure& failure) {
    return convert(FreeTypeFace::memoryArgs(bytes), {}, font, failure);
}

}  // namespace tovan
