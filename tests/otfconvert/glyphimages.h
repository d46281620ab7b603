// FreeType as the reference for converted fonts: a face opened from a file or from bytes
// (otfconvert/freetypeface.h), and glyph images drawn at 64 pixels per em, unhinted and
// anti-aliased, compared pixel by pixel.
//
// The measure: a pixel is inked when FreeType covers at least half of it. Two images
// agree within a one-pixel band along the edges when every pixel inked in one of them
// only lies on the source's edge: the source covers it or one of its eight neighbours
// partly (neither 0 nor all). A lost counter, a filled hole or a stroke moved by more
// than a pixel inks pixels away from every edge.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "otfconvert/freetypeface.h"

namespace tovan::testing {

// A glyph's image in pixel coordinates: x to the right from the origin, y up.
struct GlyphImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> pixels;  // coverage 0 to 255, row by row from the top
    int coverage(int x, int y) const {
        const int column = x - left;
        const int row = top - y;
        return column >= 0 && column < width && row >= 0 && row < rows ? pixels[std::size_t(row) * width + column] : 0;
    }
    bool inked(int x, int y) const { return coverage(x, y) >= 128; }
    bool partlyCovered(int x, int y) const { return coverage(x, y) > 0 && coverage(x, y) < 255; }
};

inline constexpr unsigned imagePixelsPerEm = 64;

inline bool drawGlyph(FT_Face face, unsigned glyph, GlyphImage& image) {
    if (FT_Set_Pixel_Sizes(face, 0, imagePixelsPerEm) != 0) return false;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING) != 0) return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    image.left = face->glyph->bitmap_left;
    image.top = face->glyph->bitmap_top;
    image.width = static_cast<int>(bitmap.width);
    image.rows = static_cast<int>(bitmap.rows);
    image.pixels.assign(std::size_t(image.width) * image.rows, 0);
    for (int r = 0; r < image.rows; ++r) {
        const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
        for (int c = 0; c < image.width; ++c) image.pixels[std::size_t(r) * image.width + c] = line[c];
    }
    return true;
}

struct ImageDifference {
    int differing = 0;    // pixels inked in one image only
    int offTheEdge = 0;   // of those, pixels not on the source's edge
    int largestCoverageChange = 0;  // of any pixel, in 255ths
};

inline ImageDifference compareImages(const GlyphImage& source, const GlyphImage& other) {
    ImageDifference difference;
    const int x0 = std::min(source.left, other.left) - 1;
    const int x1 = std::max(source.left + source.width, other.left + other.width) + 1;
    const int y0 = std::min(source.top - source.rows, other.top - other.rows) - 1;
    const int y1 = std::max(source.top, other.top) + 1;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            difference.largestCoverageChange =
                std::max(difference.largestCoverageChange, std::abs(source.coverage(x, y) - other.coverage(x, y)));
            if (source.inked(x, y) == other.inked(x, y)) continue;
            ++difference.differing;
            bool onEdge = false;
            for (int dy = -1; dy <= 1 && !onEdge; ++dy) {
                for (int dx = -1; dx <= 1 && !onEdge; ++dx) onEdge = source.partlyCovered(x + dx, y + dy);
            }
            if (!onEdge) ++difference.offTheEdge;
        }
    }
    return difference;
}

}  // namespace tovan::testing
