// FreeType's view of a font's glyphs, unscaled and unhinted, for checking a rebuilt font
// against its source.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fontjob.h"
#include "jobreader/jobreader.h"
#include "otfconvert/freetypeface.h"

namespace tovan::testing {

// A glyph as FreeType loads it unscaled and unhinted.
struct FreeTypeGlyph {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    FT_Pos advance = 0;
    bool operator==(const FreeTypeGlyph& o) const {
        auto same = [](const FT_Vector& a, const FT_Vector& b) { return a.x == b.x && a.y == b.y; };
        return std::equal(points.begin(), points.end(), o.points.begin(), o.points.end(), same) && tags == o.tags &&
               contours == o.contours && advance == o.advance;
    }
};

// Glyph `glyph` of the face as FreeType loads it unscaled and unhinted.
inline bool loadGlyph(FT_Face face, FT_UInt glyph, FreeTypeGlyph& out) {
    if (face == nullptr || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) return false;
    const FT_Outline& o = face->glyph->outline;
    out.points.assign(o.points, o.points + o.n_points);
    out.tags.assign(o.tags, o.tags + o.n_points);
    out.contours.assign(o.contours, o.contours + o.n_contours);
    out.advance = face->glyph->advance.x;
    return true;
}

// Every code a font was downloaded under maps, in the source and in the rebuilt font, to
// the glyph it was sent with, and that glyph's outline and advance equal the source font's (face
// `sourceFace` of a collection). A plane font's codes are the code points of its plane.
inline void expectSameGlyphs(const Bytes& source, const Bytes& rebuilt, const DownloadedFont& font,
                             FT_Long sourceFace = 0) {
    FreeTypeFace original(source, sourceFace);
    FreeTypeFace copy(rebuilt);
    ASSERT_NE(original.get(), nullptr);
    ASSERT_NE(copy.get(), nullptr) << "the rebuilt font does not load";
    std::size_t compared = 0;
    for (const DownloadedCharacter& c : font.characters) {
        if (c.code == noCharacterCode) continue;
        const std::uint32_t code = font.codePoint(c.code);
        EXPECT_EQ(FT_Get_Char_Index(original.get(), code), c.record.glyphIndex) << "code " << code;
        EXPECT_EQ(FT_Get_Char_Index(copy.get(), code), c.record.glyphIndex) << "code " << code;
        FreeTypeGlyph a, b;
        ASSERT_TRUE(loadGlyph(original.get(), c.record.glyphIndex, a)) << "glyph " << c.record.glyphIndex;
        ASSERT_TRUE(loadGlyph(copy.get(), c.record.glyphIndex, b)) << "glyph " << c.record.glyphIndex;
        EXPECT_TRUE(a == b) << "code " << code << ", glyph " << c.record.glyphIndex;
        ++compared;
    }
    EXPECT_GT(compared, 0u);
}

}  // namespace tovan::testing
