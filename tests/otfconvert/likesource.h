// A converted font checked against FreeType's reading of its source: every glyph's count,
// advance and direction, every code of the character map, and the image of every
// `imageStep`th glyph within the one-pixel band (see glyphimages.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "glyphimages.h"
#include "otfconvert/otfconvert.h"

namespace tovan::testing {

// The source face opened by FreeType and `font`, converted from it.
inline void expectFontLikeSource(const char* path, long faceIndex, const ConvertedFont& font, std::uint32_t imageStep) {
    FreeTypeFace source(path, faceIndex);
    FreeTypeFace converted(font.bytes.view().bytes());
    ASSERT_NE(source.get(), nullptr);
    ASSERT_NE(converted.get(), nullptr) << "FreeType does not open the converted font";
    FT_Face s = source.get();
    FT_Face c = converted.get();
    EXPECT_FALSE(FT_IS_CID_KEYED(c));
    ASSERT_EQ(c->num_glyphs, s->num_glyphs);
    EXPECT_EQ(font.glyphCount, std::uint32_t(s->num_glyphs));
    EXPECT_EQ(c->units_per_EM, s->units_per_EM);

    int mismatches = 0;
    for (FT_Long glyph = 0; glyph < s->num_glyphs && mismatches < 20; ++glyph) {
        const auto g = static_cast<FT_UInt>(glyph);
        ASSERT_EQ(FT_Load_Glyph(s, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        const FT_Pos sourceAdvance = s->glyph->advance.x;
        const short sourceContours = s->glyph->outline.n_contours;
        const FT_Orientation sourceDirection = FT_Outline_Get_Orientation(&s->glyph->outline);
        ASSERT_EQ(FT_Load_Glyph(c, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0) << "glyph " << g;
        const FT_Orientation direction = FT_Outline_Get_Orientation(&c->glyph->outline);
        const bool same = c->glyph->advance.x == sourceAdvance && c->glyph->outline.n_contours == sourceContours &&
                          (sourceContours == 0 || sourceDirection == FT_ORIENTATION_NONE || direction != sourceDirection);
        EXPECT_TRUE(same) << "glyph " << g << ": advance " << c->glyph->advance.x << " for " << sourceAdvance << ", "
                          << c->glyph->outline.n_contours << " contours for " << sourceContours << ", direction "
                          << direction << " for " << sourceDirection;
        if (!same) ++mismatches;
    }

    FT_UInt glyph = 0;
    std::size_t codes = 0;
    for (FT_ULong code = FT_Get_First_Char(s, &glyph); glyph != 0; code = FT_Get_Next_Char(s, code, &glyph)) {
        ++codes;
        if (FT_Get_Char_Index(c, code) != glyph) {
            ADD_FAILURE() << "code " << code << " maps to " << FT_Get_Char_Index(c, code) << ", not " << glyph;
            if (++mismatches > 40) break;
        }
    }
    std::size_t convertedCodes = 0;
    for (FT_ULong code = FT_Get_First_Char(c, &glyph); glyph != 0; code = FT_Get_Next_Char(c, code, &glyph)) ++convertedCodes;
    EXPECT_EQ(convertedCodes, codes);
    EXPECT_GT(codes, 0u);

    std::size_t drawn = 0, differing = 0;
    int largestChange = 0;
    for (FT_Long g = 0; g < s->num_glyphs && mismatches < 60; g += imageStep) {
        GlyphImage expected, actual;
        ASSERT_TRUE(drawGlyph(s, static_cast<unsigned>(g), expected));
        ASSERT_TRUE(drawGlyph(c, static_cast<unsigned>(g), actual));
        const ImageDifference difference = compareImages(expected, actual);
        EXPECT_EQ(difference.offTheEdge, 0) << "glyph " << g << ": " << difference.offTheEdge << " of "
                                            << difference.differing << " differing pixels lie off the edges";
        // No pixel's coverage moves by more than 80/255: no edge moves by much more than a
        // quarter pixel, 4 units of a 1000-unit em at 64 pixels, where the tolerance and
        // the rounding give at most 1.7.
        EXPECT_LE(difference.largestCoverageChange, 80) << "glyph " << g;
        if (difference.offTheEdge != 0 || difference.largestCoverageChange > 80) ++mismatches;
        differing += std::size_t(difference.differing);
        largestChange = std::max(largestChange, difference.largestCoverageChange);
        ++drawn;
    }
    ::testing::Test::RecordProperty("glyphs", static_cast<int>(s->num_glyphs));
    ::testing::Test::RecordProperty("images", static_cast<int>(drawn));
    ::testing::Test::RecordProperty("differingPixels", static_cast<int>(differing));
    ::testing::Test::RecordProperty("largestCoverageChange", largestChange);
}

}  // namespace tovan::testing
