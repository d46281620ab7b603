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

}  // namespace
}  // namespace tovan::testing
