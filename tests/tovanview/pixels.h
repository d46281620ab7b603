// Pages drawn into PNG files, read back through cairo's image surface: the gray of each
// pixel, runs of ink along a row or a column, and the ink in a region. Also where the
// chart layout puts things, in pixels.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovan::testing {

// Pixels with less light than this are ink (a quarter of the pixel covered, or more).
inline constexpr int inkBelow = 192;

struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom included
};

struct Run {
    int first = 0, last = 0;  // included
};

class PageImage {
public:
    explicit PageImage(const std::string& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~PageImage() { cairo_surface_destroy(surface_); }
    PageImage(const PageImage&) = delete;
    PageImage& operator=(const PageImage&) = delete;

    // Read, and in the 32-bit pixels that gray() takes apart.
    bool loaded() const {
        return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS &&
               (cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24 ||
                cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_ARGB32);
    }
    int width() const { return loaded() ? cairo_image_surface_get_width(surface_) : 0; }
    int height() const { return loaded() ? cairo_image_surface_get_height(surface_) : 0; }

    // 0 for black, 255 for white; white outside the image.
    int gray(int x, int y) const {
        if (x < 0 || y < 0 || x >= width() || y >= height()) return 255;
        const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        std::uint32_t pixel = 0;
        std::copy_n(row + 4 * x, 4, reinterpret_cast<unsigned char*>(&pixel));
        return static_cast<int>(((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) / 3);
    }
    bool ink(int x, int y) const { return gray(x, y) < inkBelow; }

    // Runs of ink along row y from x0 to x1, or along column x from y0 to y1 (included).
    std::vector<Run> rowRuns(int y, int x0, int x1) const {
        return runs(x0, x1, [&](int x) { return ink(x, y); });
    }
    std::vector<Run> columnRuns(int x, int y0, int y1) const {
        return runs(y0, y1, [&](int y) { return ink(x, y); });
    }

    int inkCount(const PixelBox& box) const {
        int count = 0;
        for (int y = box.top; y <= box.bottom; ++y) {
            for (int x = box.left; x <= box.right; ++x) count += ink(x, y) ? 1 : 0;
        }
        return count;
    }
    // The smallest box around the ink within `box`, if it has any.
    std::optional<PixelBox> inkBox(const PixelBox& box) const {
        std::optional<PixelBox> found;
        for (int y = box.top; y <= box.bottom; ++y) {
            for (int x = box.left; x <= box.right; ++x) {
                if (!ink(x, y)) continue;
                if (!found) found = PixelBox{x, y, x, y};
                found->left = std::min(found->left, x), found->right = std::max(found->right, x);
                found->top = std::min(found->top, y), found->bottom = std::max(found->bottom, y);
            }
        }
        return found;
    }

private:
    template <class Inked>
    static std::vector<Run> runs(int from, int to, Inked inked) {
        std::vector<Run> found;
        for (int i = from; i <= to; ++i) {
            if (!inked(i)) continue;
            if (!found.empty() && found.back().last == i - 1) found.back().last = i;
            else found.push_back({i, i});
        }
        return found;
    }

    cairo_surface_t* surface_;
};

// Chart coordinates in pixels: a chart placed at `origin` with `scale`, drawn at `dpi` in
// the session's 600 units to the inch.
struct ChartPlace {
    double originX = 100, originY = 100, scale = 1;
    double dpi = 150;

    double x(double chartX) const { return (originX + scale * chartX) * dpi / 600; }
    double y(double chartY) const { return (originY + scale * chartY) * dpi / 600; }
    // The pixels a box from `from` to `to` (chart units) covers.
    Run pixelsCovered(double from, double to, bool across) const {
        const double a = across ? x(from) : y(from), b = across ? x(to) : y(to);
        return {static_cast<int>(std::floor(a)), static_cast<int>(std::ceil(b)) - 1};
    }
    PixelBox box(double left, double top, double right, double bottom) const {
        return {static_cast<int>(std::floor(x(left))), static_cast<int>(std::floor(y(top))),
                static_cast<int>(std::ceil(x(right))) - 1, static_cast<int>(std::ceil(y(bottom))) - 1};
    }
};

// A chart's grid lines as the layout puts them: the vertical ones (left border of the row
// labels, left border of the code area, the sixteen column lines) and the horizontal ones
// (top border, seventeen row lines), each from its first to its last unit.
struct GridLine {
    double from, to;
};
inline std::vector<GridLine> verticalGridLines() {
    std::vector<GridLine> lines{{518, 526}, {893, 901}};
    for (int i = 0; i < 16; ++i) lines.push_back({1110.0 + 217 * i, 1118.0 + 217 * i});
    return lines;
}
inline std::vector<GridLine> horizontalGridLines() {
    std::vector<GridLine> lines{{1186, 1194}};
    for (int j = 0; j <= 16; ++j) lines.push_back({1422.0 + 236 * j, 1430.0 + 236 * j});
    return lines;
}

// The runs found are the lines expected, each edge within a pixel.
inline void expectLines(const std::vector<Run>& found, const std::vector<GridLine>& lines, const ChartPlace& place,
                        bool across, const std::string& what) {
    ASSERT_EQ(found.size(), lines.size()) << what;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Run expected = place.pixelsCovered(lines[i].from, lines[i].to, across);
        EXPECT_NEAR(found[i].first, expected.first, 1) << what << ", line " << i;
        EXPECT_NEAR(found[i].last, expected.last, 1) << what << ", line " << i;
    }
}

// The inside of a chart cell (column k, row r), a pixel clear of its lines.
inline PixelBox cellInside(const ChartPlace& place, int k, int r) {
    PixelBox box = place.box(901 + 217.0 * k, 1430 + 236.0 * r, 1110 + 217.0 * k, 1658 + 236.0 * r);
    return {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
}

}  // namespace tovan::testing
