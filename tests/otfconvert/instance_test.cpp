// Static instances of variable fonts checked against FreeType drawing the variable font
// itself at the same named instance or location: for every glyph the same advances (within
// a unit) and, at 64 pixels per em, the same image within the one-pixel band of the
// conversion; the tables of the variations gone, the metrics FreeType varies written in;
// and every point the font lacks refused.
#include <gtest/gtest.h>

#include "glyphimages.h"

#include FT_FONT_FORMATS_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <string>
#include <vector>

#include "otfconvert/instance.h"
#include "sfnt/directory.h"

namespace tovan::testing {
namespace {

const std::string fontsDir = VARIABLE_FONTS_DIR;
const std::string sansPath = fontsDir + "/VarTestSans.ttf";        // gvar, HVAR, VVAR, MVAR, avar
const std::string phantomPath = fontsDir + "/VarTestPhantom.ttf";  // gvar, advances by phantom points
const std::string cff2Path = fontsDir + "/VarTestCFF2.otf";        // CFF2, HVAR, MVAR, avar

// A point of the design space, as the instance is asked for and as FreeType is set there.
struct Point {
    std::uint32_t named;               // from 1; 0 for the location
    std::vector<double> coordinates;   // with named 0
};

// The variable font opened by FreeType and set at the point.
bool setAt(FT_Face face, const Point& point) {
    if (point.named != 0) return FT_Set_Named_Instance(face, point.named) == 0;
    std::vector<FT_Fixed> fixed;
    for (const double c : point.coordinates) fixed.push_back(static_cast<FT_Fixed>(c * 65536));
    return FT_Set_Var_Design_Coordinates(face, static_cast<FT_UInt>(fixed.size()), fixed.data()) == 0;
}

// Loads glyph `g` unscaled; its advances and vertical bearing in font units.
struct Metrics {
    double advance = 0, verticalAdvance = 0, verticalTop = 0;
};
Metrics metricsOf(FT_Face face, FT_UInt g) {
    EXPECT_EQ(FT_Set_Pixel_Sizes(face, face->units_per_EM, face->units_per_EM), 0);
    EXPECT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING), 0);
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    return {static_cast<double>(face->glyph->linearHoriAdvance) / 65536,
            static_cast<double>(face->glyph->linearVertAdvance) / 65536,
            static_cast<double>(m.horiBearingY + m.vertBearingY) / 64};
}

void expectInstanceDrawsLikeTheVariableFont(const std::string& path, const Point& point) {
    SCOPED_TRACE(path + (point.named ? " instance " + std::to_string(point.named) : " at a location"));
    ConvertedFont font;
    ConversionFailure failure;
    ASSERT_TRUE(instanceFontFile(path.c_str(), 0, {point.named, point.coordinates}, font, failure))
        << conversionErrorText(failure.error);
    FreeTypeFace variable(path.c_str());
    FreeTypeFace made(font.bytes.view().bytes());
    ASSERT_NE(variable.get(), nullptr);
    ASSERT_NE(made.get(), nullptr) << "FreeType does not open the instance";
    FT_Face v = variable.get();
    FT_Face s = made.get();
    ASSERT_TRUE(setAt(v, point));
    EXPECT_FALSE(FT_HAS_MULTIPLE_MASTERS(s));
    EXPECT_STREQ(FT_Get_Font_Format(s), "TrueType");
    ASSERT_EQ(s->num_glyphs, v->num_glyphs);
    EXPECT_EQ(font.glyphCount, std::uint32_t(v->num_glyphs));
    EXPECT_EQ(FT_HAS_VERTICAL(s), FT_HAS_VERTICAL(v));

    const bool trueTypeSource = std::string(FT_Get_Font_Format(v)) == "TrueType";
    for (FT_UInt g = 0; g < FT_UInt(v->num_glyphs); ++g) {
        const Metrics expected = metricsOf(v, g);
        const short sourcePoints = v->glyph->outline.n_points;
        const Metrics actual = metricsOf(s, g);
        // TrueType outlines go over point for point; every contour runs the TrueType way.
        if (trueTypeSource) {
            EXPECT_EQ(s->glyph->outline.n_points, sourcePoints) << "glyph " << g;
        }
        if (s->glyph->outline.n_contours > 0) {
            EXPECT_EQ(FT_Outline_Get_Orientation(&s->glyph->outline), FT_ORIENTATION_TRUETYPE) << "glyph " << g;
        }
        EXPECT_NEAR(actual.advance, expected.advance, 1.0) << "glyph " << g;
        if (FT_HAS_VERTICAL(v)) {
            EXPECT_NEAR(actual.verticalAdvance, expected.verticalAdvance, 1.0) << "glyph " << g;
            if (v->glyph->outline.n_points > 0) {
                EXPECT_NEAR(actual.verticalTop, expected.verticalTop, 1.0) << "glyph " << g;
            }
        }
        GlyphImage expectedImage, actualImage;
        ASSERT_TRUE(drawGlyph(v, g, expectedImage));
        ASSERT_TRUE(drawGlyph(s, g, actualImage));
        const ImageDifference difference = compareImages(expectedImage, actualImage);
        EXPECT_EQ(difference.offTheEdge, 0) << "glyph " << g << ": " << difference.offTheEdge << " of "
                                            << difference.differing << " differing pixels lie off the edges";
        EXPECT_LE(difference.largestCoverageChange, 80) << "glyph " << g;
    }

    // The metrics MVAR moves, as FreeType varies them, and the classes of the instance.
    const auto* expectedOs2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(v, FT_SFNT_OS2));
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(s, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    EXPECT_EQ(os2->sxHeight, expectedOs2->sxHeight);
    EXPECT_EQ(os2->sTypoAscender, expectedOs2->sTypoAscender);
    FT_Fixed coordinates[4] = {};
    ASSERT_EQ(FT_Get_Var_Design_Coordinates(v, 1, coordinates), 0);  // wght comes first
    EXPECT_EQ(os2->usWeightClass, std::lround(static_cast<double>(coordinates[0]) / 65536));

    // The font's own programs go over, and so do the limits maxp gives them.
    if (trueTypeSource) {
        const auto* expectedMaxp = static_cast<const TT_MaxProfile*>(FT_Get_Sfnt_Table(v, FT_SFNT_MAXP));
        const auto* maxp = static_cast<const TT_MaxProfile*>(FT_Get_Sfnt_Table(s, FT_SFNT_MAXP));
        ASSERT_NE(maxp, nullptr);
        EXPECT_EQ(maxp->maxZones, expectedMaxp->maxZones);
        EXPECT_EQ(maxp->maxTwilightPoints, expectedMaxp->maxTwilightPoints);
        EXPECT_EQ(maxp->maxStorage, expectedMaxp->maxStorage);
        EXPECT_EQ(maxp->maxFunctionDefs, expectedMaxp->maxFunctionDefs);
        EXPECT_EQ(maxp->maxStackElements, expectedMaxp->maxStackElements);
    }

    // No table of the variations is left, and the directory is one FreeType's sfnt layer reads.
    const auto directory = TableDirectory::read(font.bytes.view());
    ASSERT_TRUE(directory);
    for (const std::uint32_t tag : {tableTag("fvar"), tableTag("gvar"), tableTag("avar"), tableTag("HVAR"),
                                    tableTag("VVAR"), tableTag("MVAR"), tableTag("STAT"), tableTag("cvar"),
                                    tableTag("CFF2")}) {
        EXPECT_FALSE(directory->find(tag)) << std::string(tableTagLetters(tag).data(), 4);
    }
    EXPECT_TRUE(directory->find(tableTag("glyf")));
}

TEST(VariableFontInstance, TrueTypeNamedInstancesAndALocationDrawLikeFreeTypeDrawsTheVariableFont) {
    for (const Point& point : {Point{1, {}}, Point{3, {}}, Point{6, {}}, Point{0, {650, 80}}}) {
        expectInstanceDrawsLikeTheVariableFont(sansPath, point);
    }
}

TEST(VariableFontInstance, AdvancesFromPhantomPointsWithoutHvar) {
    for (const Point& point : {Point{4, {}}, Point{5, {}}, Point{0, {333.3, 91.7}}}) {
        expectInstanceDrawsLikeTheVariableFont(phantomPath, point);
    }
}

TEST(VariableFontInstance, Cff2NamedInstancesAndALocationAreConvertedLikeFreeTypeDrawsThem) {
    for (const Point& point : {Point{1, {}}, Point{3, {}}, Point{4, {}}, Point{0, {555.5}}}) {
        expectInstanceDrawsLikeTheVariableFont(cff2Path, point);
    }
}

TEST(VariableFontInstance, DesignSpaceListsAxesAndNamedInstancesInTheFontsOrder) {
    DesignSpace space;
    ConversionFailure failure;
    ASSERT_TRUE(readDesignSpaceFile(sansPath.c_str(), 0, space, failure));
    ASSERT_EQ(space.axes.size(), 2u);
    EXPECT_EQ(space.axes[0].tag, tableTag("wght"));
    EXPECT_EQ(space.axes[0].minimum, 100);
    EXPECT_EQ(space.axes[0].defaultValue, 400);
    EXPECT_EQ(space.axes[0].maximum, 900);
    EXPECT_EQ(space.axes[1].tag, tableTag("wdth"));
    std::vector<std::string> names;
    for (const NamedInstance& instance : space.instances) names.push_back(instance.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Light", "Regular", "Bold", "Black", "Condensed Light", "Condensed Bold"}));
    EXPECT_EQ(space.instances[5].coordinates, (std::vector<double>{700, 75}));
}

TEST(VariableFontInstance, StaticFontHasNoDesignSpaceAndNoInstance) {
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    DesignSpace space;
    ConversionFailure failure;
    ASSERT_TRUE(readDesignSpaceFile(path.c_str(), 0, space, failure));
    EXPECT_TRUE(space.axes.empty());
    EXPECT_TRUE(space.instances.empty());
    ConvertedFont font;
    EXPECT_FALSE(instanceFontFile(path.c_str(), 0, {1, {}}, font, failure));
    EXPECT_EQ(failure.error, ConversionError::notVariable);
    EXPECT_TRUE(font.bytes.empty());
}

TEST(VariableFontInstance, PointsTheFontLacksAreRefused) {
    const InstanceRequest lacking[] = {
        {7, {}},          // six named instances
        {0, {400}},       // two axes
        {0, {400, 74}},   // width from 75
        {0, {901, 100}},  // weight to 900
        {0, {}},
    };
    for (const InstanceRequest& request : lacking) {
        ConvertedFont font;
        ConversionFailure failure;
        EXPECT_FALSE(instanceFontFile(sansPath.c_str(), 0, request, font, failure));
        EXPECT_EQ(failure.error, ConversionError::noSuchInstance);
        EXPECT_TRUE(font.bytes.empty());
    }
}

}  // namespace
}  // namespace tovan::testing
