// Type 1 fonts of fonts-urw-base35 converted whole and checked against FreeType's reading of
// the source (a sans, a serif and the symbol font, each glyph's advance and image, every code
// of the character map), and the tables written from the font's own words: units per em,
// weight and width, italic angle, the heights the glyphs give, names.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <filesystem>
#include <string>

#include "likesource.h"
#include "otfconvert/type1.h"
#include "support/type1font.h"

namespace tovan::testing {
namespace {

const std::string urw = "/usr/share/fonts/type1/urw-base35/";

#define SKIP_WITHOUT_URW(file) \
    if (!std::filesystem::exists(urw + file)) GTEST_SKIP() << urw << file << " is not installed (fonts-urw-base35)"

ConvertedFont convertedType1(const std::string& path) {
    ConvertedFont font;
    ConversionFailure failure;
    EXPECT_TRUE(convertType1File(path.c_str(), font, failure)) << path << ": " << conversionErrorText(failure.error)
                                                                << " (glyph " << failure.glyph << ")";
    return font;
}

TEST(Type1Font, EveryGlyphOfASansASerifAndTheSymbolFontDrawsLikeTheSource) {
    for (const char* file : {"NimbusSans-Regular.t1", "NimbusRoman-Italic.t1", "StandardSymbolsPS.t1"}) {
        SKIP_WITHOUT_URW(file);
        SCOPED_TRACE(file);
        const std::string path = urw + file;
        const ConvertedFont font = convertedType1(path);
        EXPECT_TRUE(font.outlinesConverted);
        expectFontLikeSource(path.c_str(), 0, font, 1);
    }
}

struct Type1Tables {
    const char* file;
    FT_UShort weightClass, widthClass;
    FT_Fixed italicAngle;  // 16.16
    FT_Short xHeight, capHeight;
    const char* family;
    const char* postScriptName;
};

TEST(Type1Font, ItsTablesSayWhatTheFontSaysOfItself) {
    const Type1Tables cases[] = {
        // The heights are the tops of x and H: those the AFM files give as XHeight and
        // CapHeight, but for the italic x, whose top reaches 10 units over the AFM's 432.
        {"NimbusSans-Regular.t1", 400, 5, 0, 524, 729, "Nimbus Sans", "NimbusSans-Regular"},
        {"NimbusSans-Bold.t1", 700, 5, 0, 540, 729, "Nimbus Sans", "NimbusSans-Bold"},
        {"NimbusSansNarrow-Regular.t1", 400, 3, 0, 523, 718, "Nimbus Sans Narrow", "NimbusSansNarrow-Regular"},
        {"NimbusRoman-Italic.t1", 400, 5, -15 * 65536, 442, 653, "Nimbus Roman", "NimbusRoman-Italic"},
    };
    for (const Type1Tables& c : cases) {
        SKIP_WITHOUT_URW(c.file);
        SCOPED_TRACE(c.file);
        const ConvertedFont font = convertedType1(urw + c.file);
        FreeTypeFace converted(font.bytes.view().bytes());
        FT_Face face = converted.get();
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->units_per_EM, 1000);
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        ASSERT_TRUE(os2 != nullptr && post != nullptr && hhea != nullptr);
        EXPECT_EQ(os2->usWeightClass, c.weightClass);
        EXPECT_EQ(os2->usWidthClass, c.widthClass);
        EXPECT_EQ(post->italicAngle, c.italicAngle);
        EXPECT_EQ(os2->sxHeight, c.xHeight);
        EXPECT_EQ(os2->sCapHeight, c.capHeight);
        EXPECT_GT(hhea->Ascender, 0);
        EXPECT_LT(hhea->Descender, 0);
        EXPECT_EQ(os2->sTypoDescender, hhea->Descender);
        EXPECT_STREQ(face->family_name, c.family);
        EXPECT_STREQ(FT_Get_Postscript_Name(face), c.postScriptName);
        // The glyph names of the source, glyph for glyph.
        FreeTypeFace source((urw + c.file).c_str());
        char sourceName[64], name[64];
        for (FT_UInt glyph = 0; glyph < FT_UInt(source.get()->num_glyphs); glyph += 17) {
            ASSERT_EQ(FT_Get_Glyph_Name(source.get(), glyph, sourceName, sizeof sourceName), 0);
            ASSERT_EQ(FT_Get_Glyph_Name(face, glyph, name, sizeof name), 0);
            EXPECT_STREQ(name, sourceName) << "glyph " << glyph;
        }
    }
}

TEST(Type1Font, AFileThatIsNoType1FontIsRefused) {
    const std::string text = "%!PS-AdobeFont-1.0: Nothing\n/FontName /Nothing def\n";
    ConvertedFont font;
    ConversionFailure failure;
    EXPECT_FALSE(convertType1Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, font, failure));
    EXPECT_EQ(failure.error, ConversionError::unreadableFont);
    EXPECT_TRUE(font.bytes.empty());
    // An OpenType font is no Type 1 font, though FreeType opens it.
    const char* otf = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";
    if (std::filesystem::exists(otf)) {
        EXPECT_FALSE(convertType1File(otf, font, failure));
        EXPECT_EQ(failure.error, ConversionError::notType1);
    }
}

TEST(Type1Font, TheMetricsFileIsTheOneBesideTheFont) {
    SKIP_WITHOUT_URW("NimbusSans-Regular.t1");
    EXPECT_EQ(afmFileBeside((urw + "NimbusSans-Regular.t1").c_str()), urw + "NimbusSans-Regular.afm");
    EXPECT_EQ(afmFileBeside((urw + "NoSuchFont.t1").c_str()), "");
    EXPECT_EQ(afmFileBeside("/usr/share/fonts.d/font"), "");
}

// Written by the tests: a small .pfa converted from its bytes.
bool convertPfa(const Type1Font& source, ConvertedFont& font, ConversionFailure& failure) {
    const std::string text = source.pfa();
    return convertType1Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, font, failure);
}

Type1Font boxFont() {
    Type1Font font;
    font.glyphs = {{"A", 'A', 600, 50, 0, 500, 700}};
    return font;
}

// The em goes into head as the font matrix gives it; one head cannot hold is refused, not
// written into a font FreeType then refuses.
TEST(Type1Font, AFontMatrixGivingAnEmHeadCannotHoldIsRefused) {
    const struct {
        const char* matrix;
        std::uint16_t em;  // 0: refused
    } cases[] = {
        {"0.125 0 0 0.125 0 0", 0},
        {"0.00005 0 0 0.00005 0 0", 0},
        {"0.0625 0 0 0.0625 0 0", 16},
        {"0.001 0 0 0.001 0 0", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matrix);
        Type1Font source = boxFont();
        source.fontMatrix = c.matrix;
        ConvertedFont font;
        ConversionFailure failure;
        const bool converted = convertPfa(source, font, failure);
        if (c.em == 0) {
            EXPECT_FALSE(converted);
            EXPECT_EQ(failure.error, ConversionError::emOutOfRange);
            EXPECT_TRUE(font.bytes.empty());
            continue;
        }
        ASSERT_TRUE(converted) << conversionErrorText(failure.error);
        FreeTypeFace face(font.bytes.view().bytes());
        ASSERT_NE(face.get(), nullptr);
        EXPECT_EQ(face->units_per_EM, c.em);
    }
}

// post's names are indexed in 15 bits from the 258 standard names: a font of more glyphs
// than 32,509 converts all the same, with a post table of version 3.0, without names.
TEST(Type1Font, MoreGlyphsThanPostCanNameConvertWithoutNames) {
    Type1Font source = boxFont();
    for (int i = 0; i < 32600; ++i) source.glyphs.push_back({"g" + std::to_string(i), -1, 500});
    ConvertedFont font;
    ConversionFailure failure;
    ASSERT_TRUE(convertPfa(source, font, failure)) << conversionErrorText(failure.error);
    EXPECT_EQ(font.glyphCount, 32602u);
    FreeTypeFace face(font.bytes.view().bytes());
    ASSERT_NE(face.get(), nullptr);
    EXPECT_EQ(face->num_glyphs, 32602);
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_POST));
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->FormatType, 0x00030000);
    EXPECT_EQ(FT_Get_Char_Index(face.get(), 'A'), 1u);
}

TEST(Type1Font, AnItalicAngleBeyondAQuarterTurnIsHeldToOne) {
    const struct {
        const char* angle;
        FT_Fixed expected;  // 16.16
    } cases[] = {{"100000000", 90 * 65536}, {"-100000000", -90 * 65536}, {"-12", -12 * 65536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        Type1Font source = boxFont();
        source.italicAngle = c.angle;
        ConvertedFont font;
        ConversionFailure failure;
        ASSERT_TRUE(convertPfa(source, font, failure)) << conversionErrorText(failure.error);
        FreeTypeFace face(font.bytes.view().bytes());
        ASSERT_NE(face.get(), nullptr);
        const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_POST));
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(post->italicAngle, c.expected);
    }
}

// A font whose names give Unicode for some glyphs only: a glyph it encodes under a name
// that gives none keeps its own code, unless a named glyph has that code already.
TEST(Type1Font, AnEncodedGlyphWhoseNameGivesNoUnicodeKeepsItsOwnCode) {
    Type1Font source;
    source.glyphs = {
        {"gA", 'A', 600, 0, 0, 400, 400},      // no Unicode name: at its own code
        {"B", 'B', 600, 0, 0, 400, 500},       // a Unicode name, encoded
        {"gC", 'C', 600, 0, 0, 300, 300},      // its code is C's
        {"C", -1, 600, 0, 0, 400, 600},        // not encoded, but named
        {"uni0044", -1, 600, 0, 0, 400, 700},  // not encoded, named by its code
        {"gE", -1, 600, 0, 0, 200, 200},       // neither: out of reach
    };
    ConvertedFont font;
    ConversionFailure failure;
    ASSERT_TRUE(convertPfa(source, font, failure)) << conversionErrorText(failure.error);
    FreeTypeFace face(font.bytes.view().bytes());
    ASSERT_NE(face.get(), nullptr);
    const auto glyphNamed = [&](const char* name) { return FT_Get_Name_Index(face.get(), name); };
    EXPECT_NE(glyphNamed("gA"), 0u);
    EXPECT_EQ(FT_Get_Char_Index(face.get(), 'A'), glyphNamed("gA"));
    EXPECT_EQ(FT_Get_Char_Index(face.get(), 'B'), glyphNamed("B"));
    EXPECT_EQ(FT_Get_Char_Index(face.get(), 'C'), glyphNamed("C"));
    EXPECT_EQ(FT_Get_Char_Index(face.get(), 'D'), glyphNamed("uni0044"));
    FT_UInt glyph = 0;
    unsigned codes = 0;
    for (FT_ULong code = FT_Get_First_Char(face.get(), &glyph); glyph != 0; code = FT_Get_Next_Char(face.get(), code, &glyph)) {
        ++codes;
    }
    EXPECT_EQ(codes, 4u);
}

}  // namespace
}  // namespace tovan::testing
