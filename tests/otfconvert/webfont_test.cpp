// Web fonts unpacked into the sfnt they wrap: a WOFF font's tables are those of the
// TrueType font it was made from, byte for byte; a WOFF2 font's glyphs, rebuilt by
// FreeType, draw like the original's; a WOFF font of PostScript outlines is converted; and a
// face the file does not hold is refused with the count of its faces. The fixtures and the
// script that made them are in webfonts/.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>

#include <string>

#include "glyphimages.h"
#include "otfconvert/webfont.h"

namespace tovan::testing {
namespace {

const std::string fixtures = WEBFONT_FIXTURES;
const std::string trueType = fixtures + "/dejavu-subset.ttf";

ConvertedFont unpacked(const std::string& path) {
    ConvertedFont font;
    ConversionFailure failure;
    EXPECT_TRUE(unpackWebFontFile(path.c_str(), 0, font, failure)) << path << ": " << conversionErrorText(failure.error);
    return font;
}

// Every table of the face, as FreeType hands it over.
std::vector<std::pair<FT_ULong, std::vector<FT_Byte>>> tablesOf(FT_Face face) {
    std::vector<std::pair<FT_ULong, std::vector<FT_Byte>>> tables;
    FT_ULong tag = 0, length = 0;
    for (FT_UInt i = 0; FT_Sfnt_Table_Info(face, i, &tag, &length) == 0; ++i) {
        std::vector<FT_Byte> bytes(length);
        EXPECT_EQ(FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length), 0);
        tables.emplace_back(tag, std::move(bytes));
    }
    std::ranges::sort(tables);
    return tables;
}

TEST(WebFont, AWoffFontUnpacksIntoTheTablesOfTheFontItWraps) {
    const ConvertedFont font = unpacked(fixtures + "/dejavu-subset.woff");
    EXPECT_FALSE(font.outlinesConverted);
    FreeTypeFace original(trueType.c_str());
    FreeTypeFace copy(font.bytes.view().bytes());
    ASSERT_NE(copy.get(), nullptr);
    const auto tables = tablesOf(copy.get());
    EXPECT_EQ(tables, tablesOf(original.get()));
    EXPECT_EQ(tables.size(), 18u);
}

TEST(WebFont, AWoff2FontsRebuiltGlyphsDrawLikeTheOriginals) {
    const ConvertedFont font = unpacked(fixtures + "/dejavu-subset.woff2");
    FreeTypeFace original(trueType.c_str());
    FreeTypeFace copy(font.bytes.view().bytes());
    ASSERT_NE(copy.get(), nullptr);
    FT_Face o = original.get();
    FT_Face c = copy.get();
    ASSERT_EQ(c->num_glyphs, o->num_glyphs);
    for (FT_UInt glyph = 0; glyph < FT_UInt(o->num_glyphs); ++glyph) {
        GlyphImage expected, actual;
        ASSERT_TRUE(drawGlyph(o, glyph, expected));
        ASSERT_TRUE(drawGlyph(c, glyph, actual));
        EXPECT_EQ(compareImages(expected, actual).differing, 0) << "glyph " << glyph;
        ASSERT_EQ(FT_Load_Glyph(o, glyph, FT_LOAD_NO_SCALE), 0);
        const FT_Pos advance = o->glyph->advance.x;
        ASSERT_EQ(FT_Load_Glyph(c, glyph, FT_LOAD_NO_SCALE), 0);
        EXPECT_EQ(c->glyph->advance.x, advance) << "glyph " << glyph;
    }
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(o, &glyph); glyph != 0; code = FT_Get_Next_Char(o, code, &glyph)) {
        EXPECT_EQ(FT_Get_Char_Index(c, code), glyph) << "code " << code;
    }
}

TEST(WebFont, AWoffFontOfPostScriptOutlinesIsConverted) {
    const ConvertedFont font = unpacked(fixtures + "/cantarell-subset.woff");
    EXPECT_TRUE(font.outlinesConverted);
    EXPECT_GT(font.glyphCount, 90u);
    FreeTypeFace copy(font.bytes.view().bytes());
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(FT_Get_Sfnt_Table(copy.get(), FT_SFNT_MAXP), nullptr);
    FT_ULong length = 0;
    EXPECT_EQ(FT_Load_Sfnt_Table(copy.get(), FT_MAKE_TAG('g', 'l', 'y', 'f'), 0, nullptr, &length), 0);
    EXPECT_NE(FT_Get_Char_Index(copy.get(), 'A'), 0u);
}

TEST(WebFont, AFaceTheFileDoesNotHoldIsRefusedWithTheCountOfItsFaces) {
    ConvertedFont font;
    ConversionFailure failure;
    EXPECT_FALSE(unpackWebFontFile((fixtures + "/dejavu-subset.woff2").c_str(), 1, font, failure));
    EXPECT_EQ(failure.error, ConversionError::noFace);
    EXPECT_EQ(failure.faces, 1u);
    EXPECT_TRUE(font.bytes.empty());
}

}  // namespace
}  // namespace tovan::testing
