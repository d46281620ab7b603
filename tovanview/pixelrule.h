// The page printer's rule for filled areas: every device pixel that an area touches, by any
// part of it however small, is painted in full, in ink; a pixel it does not reach stays paper.
// Nothing is shaded: a box is never thinner than a pixel, its edges pushed outward to whole
// pixels, and a glyph is painted in every pixel its outline crosses as well as in every
// pixel inside it, so that its stems come out up to a pixel heavier than their exact cover.
// The ink is black, or a flat grey where the job chooses one: every pixel painted takes
// that grey, whatever was painted there before.
//
// An area is an outline of straight edges in device pixels, filled by the nonzero winding
// rule. Its points are in fixed point, 1/256 of a pixel (cairo keeps its coordinates so), and
// whether an edge enters a pixel is decided exactly in integers: an edge that runs along a
// pixel's side, or through its corner, does not enter it.
#pragma once

#include <cstdint>
#include <vector>

namespace tovan {

inline constexpr std::int32_t subpixels = 256;  // fixed-point steps to a device pixel

struct DevicePoint {
    std::int32_t x = 0, y = 0;  // in 1/256 of a device pixel, y growing downwards
};

// The fixed-point point nearest to (x, y) in device pixels, kept within a range in which
// the rule's integer products cannot overflow (far beyond any page).
DevicePoint devicePoint(double x, double y);

// An image of one byte per pixel (cairo's A8 surfaces), the pixel's grey: paper is full
// (255), and a painted pixel takes the grey being painted, cleared to 0 for black ink.
struct PixelImage {
    unsigned char* data = nullptr;
    int stride = 0;  // bytes from one row to the next
    int width = 0;
    int height = 0;
    std::uint8_t grey = 0;  // what painting puts down, 0 (black) to 255

    // Whether pixel (x, y) is painted black.
    bool ink(int x, int y) const;
    // Pixels first to last (included) of a row, as far as they lie on the image.
    void paint(std::int64_t row, std::int64_t first, std::int64_t last) const;
};

// One filled area: gathered edge by edge, then painted. Its buffers are kept from area to
// area, so that painting many glyphs allocates only while the largest grows.
class FilledArea {
public:
    void clear();
    // Closed outlines are given as their edges; an edge of no length is left out.
    void addEdge(DevicePoint from, DevicePoint to);
    // Paints every pixel of the image that the area touches.
    void paint(const PixelImage& image);

private:
    struct Edge {
        DevicePoint top, bottom;  // top.y <= bottom.y
        int winding = 0;          // +1 going down, -1 going up, 0 level
    };
    struct Crossing {
        double x;
        int winding;
    };
    void paintEdgePixels(const Edge& edge, const PixelImage& image) const;
    void paintInside(const PixelImage& image);

    // An edge that crosses the centre lines of rows first to last.
    struct Span {
        const Edge* edge;
        std::int64_t first, last;
        double slope;  // of x against y
    };

    std::vector<Edge> edges_;
    std::vector<Span> spans_;          // by first row
    std::vector<Span> active_;         // those crossing the row being painted
    std::vector<Crossing> crossings_;  // the row's
};

// A box from its top left corner to its bottom right one, painted by the same rule without
// going through its outline: the pixels from the one that holds its top left corner to the
// last one that its right and bottom edges reach into.
void paintBox(DevicePoint topLeft, DevicePoint bottomRight, const PixelImage& image);

}  // namespace tovan
