// Bitmap fonts made outlines: every glyph of a small BDF font, of its PCF form (plain and
// gzip-compressed) and of an installed misc-fixed font, drawn by FreeType at the strike's
// size, is exactly its pixels; the contours are as few as the pixels allow, none touching
// itself; the character maps of other registries go through their tables (two-byte codes in
// either form), an sfnt's symbol map stays in the symbol page; and the fonts that cannot be
// made outlines, or whose outlines pass their bound, are refused with the reason.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <filesystem>
#include <map>
#include <string>

#include "bitmapfonts.h"
#include "otfconvert/bitmapfont.h"
#include "support/scratchdir.h"

namespace tovan::testing {
namespace {

constexpr const char* misc = "/usr/share/fonts/X11/misc/";

ConvertedFont converted(const std::string& path, StrikeChoice strike = {}) {
    ConvertedFont font;
    ConversionFailure failure;
    EXPECT_TRUE(convertBitmapFontFile(path.c_str(), 0, strike, font, failure))
        << path << ": " << conversionErrorText(failure.error) << " " << failure.detail << " (glyph " << failure.glyph << ")";
    return font;
}

void expectLikeSource(const std::string& path, const ConvertedFont& font) {
    FreeTypeFace source(path.c_str());
    ASSERT_TRUE(source) << path;
    expectSamePixels(source.get(), 0, font.bytes.view().bytes());
}

TEST(BitmapFont, EveryGlyphOfABdfAndItsPcfFormIsExactlyItsPixels) {
    ScratchDir dir;
    const std::string bdf = dir.file("pixels.bdf");
    writeText(bdf, fixtureBdf());
    std::vector<std::string> files{bdf, gzipCopy(bdf)};
    if (const std::string pcf = pcfOf(bdf); !pcf.empty()) {
        files.push_back(pcf);
        files.push_back(gzipCopy(pcf));
    } else {
        std::cout << bdftopcfPath << " is not installed (xfonts-utils); the PCF form is left out\n";
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const ConvertedFont font = converted(file);
        EXPECT_EQ(font.glyphCount, fixtureGlyphs().size() + 1);  // FreeType puts a glyph of the default character first
        EXPECT_EQ(font.strikeHeight, 10);
        // The gzip-compressed BDF is unpacked; FreeType reads the others as they are.
        expectLikeSource(file.find(".bdf.gz") != std::string::npos ? bdf : file, font);
    }
}

TEST(BitmapFont, AnInstalledMiscFixedFontIsExactlyItsPixels) {
    const std::string path = std::string(misc) + "6x13.pcf.gz";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed (xfonts-base)";
    const ConvertedFont font = converted(path);
    EXPECT_EQ(font.strikeWidth, 6);
    EXPECT_EQ(font.strikeHeight, 13);
    expectLikeSource(path, font);
}

TEST(BitmapFont, EachStrikeOfAnSfntOfBitmapsOnlyIsExactlyItsPixels) {
    const std::string path = std::string(BITMAP_FIXTURES) + "/strikes.ttf";
    // The largest strike (12 pixels, grey) unless another is asked for (8 pixels, monochrome).
    const struct {
        std::uint32_t asked;
        FT_Int strike;
        std::uint16_t height;
    } cases[] = {{0, 1, 12}, {12, 1, 12}, {8, 0, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const ConvertedFont font = converted(path, {c.asked});
        EXPECT_EQ(font.glyphCount, 3u);
        EXPECT_EQ(font.strikeHeight, c.height);
        FreeTypeFace source(path.c_str());
        ASSERT_TRUE(source);
        expectSamePixels(source.get(), c.strike, font.bytes.view().bytes());
    }
}

// The contours of each fixture glyph, as FreeType reads them from the converted font.
struct Contours {
    int count = 0;
    int clockwise = 0;          // outer contours, in TrueType's direction
    bool touchesItself = false;  // a contour passing a point twice
    int points = 0;
};

Contours contoursOf(FT_Face face, FT_UInt glyph) {
    Contours result;
    EXPECT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    const FT_Outline& outline = face->glyph->outline;
    result.count = outline.n_contours;
    result.points = outline.n_points;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        double area = 0;
        std::set<std::pair<FT_Pos, FT_Pos>> seen;
        for (int i = first; i <= last; ++i) {
            const FT_Vector& p = outline.points[i];
            const FT_Vector& q = outline.points[i == last ? first : i + 1];
            area += double(p.x) * double(q.y) - double(q.x) * double(p.y);
            result.touchesItself = result.touchesItself || !seen.insert({p.x, p.y}).second;
            EXPECT_TRUE(p.x == q.x || p.y == q.y) << "glyph " << glyph << ": an edge that is no pixel's side";
        }
        if (area < 0) ++result.clockwise;
        first = last + 1;
    }
    return result;
}

TEST(BitmapFont, TheContoursAreThePixelsBoundaryInTheFewestSimpleContours) {
    ScratchDir dir;
    const std::string bdf = dir.file("pixels.bdf");
    writeText(bdf, fixtureBdf());
    const ConvertedFont font = converted(bdf);
    FreeTypeFace face(font.bytes.view().bytes());
    ASSERT_TRUE(face);
    const struct {
        int code;
        int contours, outer, points;
    } cases[] = {
        {0x20, 0, 0, 0},
        {0x4F, 3, 2, 20},    // the ring (its outer contour with the corners cut, and the hole) and the dot in it
        {0x58, 9, 9, 36},    // nine pixels, each its own square
        // Eight pixels meeting at corners: the hole each of two blank pixels makes, and what
        // is left of the outer contour, split where it would pass a corner twice.
        {0x23, 5, 3, 32},
        {0x63, 2, 1, 10},    // the region and the hole it closes off at a corner: two contours that meet there
        {0x7C, 1, 1, 4},     // one tall rectangle
    };
    for (const auto& c : cases) {
        const Contours contours = contoursOf(face.get(), FT_Get_Char_Index(face.get(), c.code));
        EXPECT_EQ(contours.count, c.contours) << "code " << c.code;
        EXPECT_EQ(contours.clockwise, c.outer) << "code " << c.code;
        EXPECT_EQ(contours.points, c.points) << "code " << c.code;
        EXPECT_FALSE(contours.touchesItself) << "code " << c.code;
    }
    // The em a whole number of units per pixel, the font's ascent and descent, the left side
    // bearing at the glyph's left edge (left of the origin for g).
    const FT_UInt em = face->units_per_EM;
    EXPECT_EQ(em, 10 * unitsPerPixel(10));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_HHEA));
    ASSERT_NE(hhea, nullptr);
    EXPECT_EQ(hhea->Ascender, 8 * FT_Short(unitsPerPixel(10)));
    EXPECT_EQ(hhea->Descender, -2 * FT_Short(unitsPerPixel(10)));
    ASSERT_EQ(FT_Load_Glyph(face.get(), FT_Get_Char_Index(face.get(), 'g'), FT_LOAD_NO_SCALE), 0);
    EXPECT_EQ(face->glyph->metrics.horiBearingX, -FT_Pos(unitsPerPixel(10)));
    EXPECT_EQ(face->glyph->metrics.horiAdvance, 5 * FT_Pos(unitsPerPixel(10)));
}

TEST(BitmapFont, APixelIsAPowerOfTwoUnitsWithinTheEm) {
    const struct {
        std::uint32_t pixelsPerEm, unit;
    } cases[] = {{0, 0}, {1, 2048}, {10, 128}, {13, 128}, {16, 128}, {20, 64}, {24, 64}, {1024, 2}, {2048, 1}, {3000, 1},
                 {16384, 1}, {16385, 0}};
    for (const auto& c : cases) EXPECT_EQ(unitsPerPixel(c.pixelsPerEm), c.unit) << c.pixelsPerEm;
}

// The codes a converted font maps, by code.
std::map<FT_ULong, FT_UInt> codesOf(const ConvertedFont& font, bool symbol = false) {
    FreeTypeFace face(font.bytes.view().bytes());
    std::map<FT_ULong, FT_UInt> codes;
    if (!face || FT_Select_Charmap(face.get(), symbol ? FT_ENCODING_MS_SYMBOL : FT_ENCODING_UNICODE) != 0) return codes;
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(face.get(), &glyph); glyph != 0; code = FT_Get_Next_Char(face.get(), code, &glyph)) {
        codes[code] = glyph;
    }
    return codes;
}

TEST(BitmapFont, TheCodesOfAnotherRegistryGoThroughItsTable) {
    ScratchDir dir;
    // KOI8-R: the fixture's O and X at 0xEF and 0xF8, Cyrillic capital O and soft sign.
    const std::string koi8 = dir.file("koi8.bdf");
    writeText(koi8, fixtureBdf("KOI8", "R", 0xA0));
    const auto koi8Codes = codesOf(converted(koi8));
    EXPECT_TRUE(koi8Codes.contains(0x041E)) << "Cyrillic O";
    EXPECT_TRUE(koi8Codes.contains(0x042C)) << "Cyrillic soft sign";
    EXPECT_FALSE(koi8Codes.contains(0xEF));
    // JIS X 0208, two bytes a code: the fixture at 0x2420 and on, Hiragana (0x244F is ha, U+306F).
    const std::string jis = dir.file("jis.bdf");
    writeText(jis, fixtureBdf("JISX0208.1983", "0", 0x2400));
    EXPECT_TRUE(codesOf(converted(jis)).contains(0x306F));
    // GB 2312 with its codes in EUC form (X's encoding 1), 0xB0A1 and on: 0xB0A1 is U+554A.
    const std::string euc = dir.file("euc.bdf");
    writeText(euc, fixtureBdf("GB2312.1980", "1", 0xB0A1 - 0x20));
    const auto eucCodes = codesOf(converted(euc));
    EXPECT_TRUE(eucCodes.contains(0x554A));
    EXPECT_EQ(eucCodes.size(), fixtureGlyphs().size());
    // A font of its own encoding: its codes, in the symbol page.
    const std::string ownEncoding = dir.file("ownencoding.bdf");
    writeText(ownEncoding, fixtureBdf("FontSpecific", "0"));
    EXPECT_TRUE(codesOf(converted(ownEncoding), true).contains(0xF04F));

    // An encoding the C library has no table for, codes of a font's own encoding beyond a byte,
    // which say nothing of their characters, and codes none of which is in its set (a byte of
    // the 7-bit form with one of the EUC form): refused, naming the encoding.
    const struct {
        const char* registry;
        const char* encoding;
        int codeShift;
        const char* named;
        ConversionError error;
    } refused[] = {{"NOSUCH", "7", 0, "NOSUCH-7", ConversionError::unknownEncoding},
                   {"FontSpecific", "0", 0x100, "FontSpecific-0", ConversionError::unknownEncoding},
                   {"GB2312.1980", "1", 0x30A1 - 0x20, "GB2312.1980-1", ConversionError::unmappedCodes}};
    for (const auto& c : refused) {
        const std::string file = dir.file("refused.bdf");
        writeText(file, fixtureBdf(c.registry, c.encoding, c.codeShift));
        ConvertedFont font;
        ConversionFailure failure;
        EXPECT_FALSE(convertBitmapFontFile(file.c_str(), 0, {}, font, failure)) << c.named;
        EXPECT_EQ(failure.error, c.error) << c.named;
        EXPECT_STREQ(failure.detail, c.named);
        EXPECT_TRUE(font.bytes.empty()) << c.named;
    }
}

TEST(BitmapFont, AFontWithoutSuchAStrikeOrWithoutStrikesIsRefused) {
    ScratchDir dir;
    const std::string bdf = dir.file("pixels.bdf");
    writeText(bdf, fixtureBdf());
    EXPECT_EQ(converted(bdf, {10}).strikeHeight, 10);
    ConvertedFont font;
    ConversionFailure failure;
    EXPECT_FALSE(convertBitmapFontFile(bdf.c_str(), 0, {12}, font, failure));
    EXPECT_EQ(failure.error, ConversionError::noSuchStrike);
    EXPECT_STREQ(failure.detail, "10");

    const std::string outlines = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (std::filesystem::exists(outlines)) {
        EXPECT_FALSE(convertBitmapFontFile(outlines.c_str(), 0, {}, font, failure));
        EXPECT_EQ(failure.error, ConversionError::notBitmapFont);
    }
    const std::string garbage = dir.file("garbage.gz");
    writeText(garbage, std::string("\x1f\x8b\x08\x00 and no more", 16));
    EXPECT_FALSE(convertBitmapFontFile(garbage.c_str(), 0, {}, font, failure));
    EXPECT_EQ(failure.error, ConversionError::unreadableFont);
    EXPECT_TRUE(font.bytes.empty());
}

TEST(BitmapFont, AnSfntOfStrikesWithASymbolMapKeepsItsCodesInTheSymbolPage) {
    ScratchDir dir;
    const std::string symbol = dir.file("symbol.ttf");
    ASSERT_TRUE(writeSymbolStrikes(symbol));
    const ConvertedFont font = converted(symbol);
    const std::map<FT_ULong, FT_UInt> expected{{0xF041, 1}, {0xF078, 2}};
    EXPECT_EQ(codesOf(font, true), expected);
    EXPECT_TRUE(codesOf(font).empty()) << "no Unicode map beside the symbol one";
    FreeTypeFace source(symbol.c_str());
    ASSERT_TRUE(source);
    expectSamePixels(source.get(), 1, font.bytes.view().bytes());
}

// Glyphs whose pixels meet only at corners make far more bytes of outlines than of bitmaps:
// past the bound on the outlines, the font is refused, and nothing is kept of it.
TEST(BitmapFont, AFontWhoseOutlinesPassTheirBoundIsRefused) {
    ScratchDir dir;
    const std::string bdf = dir.file("checkerboard.bdf");
    writeText(bdf, checkerboardBdf(14000));
    ConvertedFont font;
    ConversionFailure failure;
    EXPECT_FALSE(convertBitmapFontFile(bdf.c_str(), 0, {}, font, failure));
    EXPECT_EQ(failure.error, ConversionError::outlinesTooLarge);
    EXPECT_TRUE(font.bytes.empty());
    // A thousand of them are an ordinary font.
    writeText(bdf, checkerboardBdf(1000));
    EXPECT_EQ(converted(bdf).glyphCount, 1001u);
}

}  // namespace
}  // namespace tovan::testing
