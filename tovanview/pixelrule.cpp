// The printer's rule: the pixels an area touches are those its edges pass through, found
// exactly row by row, and those whose centres lie inside it, found by the winding of the
// edges that cross each row's centre line. A pixel the edges do not pass through is wholly
// inside the area or wholly outside, so its centre tells which; where an edge passes close to
// a centre, the pixel is painted as one the edge passes through in any case.
#include "tovanview/pixelrule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovan {

namespace {

// Points are kept within this many pixels of the page's corner, so that the products of
// two coordinates stay far inside 64 bits.
constexpr double reach = 1 << 20;

// a / b rounded down and up, for b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && a < 0 ? 1 : 0); }
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }

std::int32_t fixed(double v) {
    if (!(v > -reach)) v = -reach;  // NaN too
    if (v > reach) v = reach;
    return static_cast<std::int32_t>(std::lround(v * subpixels));
}

}  // namespace

DevicePoint devicePoint(double x, double y) { return {fixed(x), fixed(y)}; }

bool PixelImage::ink(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && data[y * stride + x] == 0;
}

void PixelImage::paint(std::int64_t row, std::int64_t first, std::int64_t last) const {
    if (row < 0 || row >= height) return;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, width - 1);
    if (first > last) return;
    std::memset(data + row * stride + first, grey, static_cast<std::size_t>(last - first + 1));
}

void FilledArea::clear() { edges_.clear(); }

void FilledArea::addEdge(DevicePoint from, DevicePoint to) {
    if (from.x == to.x && from.y == to.y) return;
    if (from.y < to.y) {
        edges_.push_back({from, to, 1});
    } else {
        edges_.push_back({to, from, from.y == to.y ? 0 : -1});
    }
}

void FilledArea::paint(const PixelImage& image) {
    for (const Edge& edge : edges_) paintEdgePixels(edge, image);
    paintInside(image);
}

// Row by row, the stretch of the edge inside the row (its ends on the row's lines belong to
// the rows beside it), and the pixels whose insides that stretch reaches: those between the
// least and the greatest x it takes, neither end included. In integers, x at height y is
// n(y) / dy with n(y) = x0 dy + (y - y0) dx.
void FilledArea::paintEdgePixels(const Edge& edge, const PixelImage& image) const {
    const std::int64_t x0 = edge.top.x, y0 = edge.top.y, x1 = edge.bottom.x, y1 = edge.bottom.y;
    if (y0 == y1) {
        if (y0 % subpixels == 0) return;  // along a row's line
        image.paint(floorDiv(y0, subpixels), floorDiv(std::min(x0, x1), subpixels),
                    ceilDiv(std::max(x0, x1), subpixels) - 1);
        return;
    }
    const std::int64_t firstRow = std::max<std::int64_t>(floorDiv(y0, subpixels), 0);
    const std::int64_t lastRow = std::min<std::int64_t>(ceilDiv(y1, subpixels) - 1, image.height - 1);
    if (x0 == x1) {
        if (x0 % subpixels == 0) return;  // along a column's line
        const std::int64_t column = floorDiv(x0, subpixels);
        for (std::int64_t row = firstRow; row <= lastRow; ++row) image.paint(row, column, column);
        return;
    }
    const std::int64_t dx = x1 - x0, dy = y1 - y0, scale = dy * subpixels;
    std::int64_t na = x0 * dy + (std::max(y0, firstRow * subpixels) - y0) * dx;
    for (std::int64_t row = firstRow; row <= lastRow; ++row) {
        const std::int64_t nb = x0 * dy + (std::min(y1, (row + 1) * subpixels) - y0) * dx;
        image.paint(row, floorDiv(std::min(na, nb), scale), ceilDiv(std::max(na, nb), scale) - 1);
        na = nb;
    }
}

// The edges that cross the line through each row's pixel centres (an edge counts from its
// top, included, to its bottom, left out), found one row at a time and ordered by where they
// cross it; the pixels whose centres lie where their windings add up to other than zero
// are inside.
void FilledArea::paintInside(const PixelImage& image) {
    constexpr std::int64_t half = subpixels / 2;
    const auto firstRowOf = [](std::int64_t top) { return ceilDiv(top - half, subpixels); };
    const auto lastRowOf = [](std::int64_t bottom) { return ceilDiv(bottom - half, subpixels) - 1; };
    std::int64_t top = INT64_MAX, bottom = INT64_MIN;
    for (const Edge& edge : edges_) {
        if (edge.winding == 0) continue;
        top = std::min<std::int64_t>(top, edge.top.y);
        bottom = std::max<std::int64_t>(bottom, edge.bottom.y);
    }
    if (top > bottom) return;
    const std::int64_t firstRow = std::max<std::int64_t>(firstRowOf(top), 0);
    const std::int64_t lastRow = std::min<std::int64_t>(lastRowOf(bottom), image.height - 1);
    if (firstRow > lastRow) return;
    // The edges that cross a centre line, by the first row whose line they cross; then row by
    // row, the edges that cross it (those that began at it or before and end at it or after),
    // where they cross it, in order. Time and memory grow with the edges and their crossings,
    // however many lie in one row.
    spans_.clear();
    for (const Edge& edge : edges_) {
        const std::int64_t first = std::max(firstRowOf(edge.top.y), firstRow);
        const std::int64_t last = std::min(lastRowOf(edge.bottom.y), lastRow);
        if (edge.winding == 0 || first > last) continue;
        const double slope = static_cast<double>(edge.bottom.x - edge.top.x) / (edge.bottom.y - edge.top.y);
        spans_.push_back({&edge, first, last, slope});
    }
    std::ranges::sort(spans_, {}, &Span::first);
    active_.clear();
    std::size_t next = 0;
    for (std::int64_t row = firstRow; row <= lastRow; ++row) {
        if (active_.empty()) {
            if (next == spans_.size()) break;
            row = std::max(row, spans_[next].first);
        }
        while (next < spans_.size() && spans_[next].first == row) active_.push_back(spans_[next++]);
        crossings_.clear();
        for (const Span& span : active_) {
            const Edge& edge = *span.edge;
            const double x = edge.top.x + static_cast<double>(row * subpixels + half - edge.top.y) * span.slope;
            crossings_.push_back({x, edge.winding});
        }
        std::erase_if(active_, [&](const Span& span) { return span.last == row; });
        // Crossings at one x paint nothing between them, in whatever order they come.
        std::ranges::sort(crossings_, {}, &Crossing::x);
        int winding = 0;
        double start = 0;
        for (const Crossing& c : crossings_) {
            const int before = winding;
            winding += c.winding;
            if (before == 0 && winding != 0) start = c.x;
            if (before == 0 || winding != 0) continue;
            // Pixel i's centre is at (i + 1/2) pixels: those in [start, x).
            const auto from = static_cast<std::int64_t>(std::ceil((start - half) / subpixels));
            const auto to = static_cast<std::int64_t>(std::ceil((c.x - half) / subpixels)) - 1;
            image.paint(row, from, to);
        }
    }
}

void paintBox(DevicePoint topLeft, DevicePoint bottomRight, const PixelImage& image) {
    const std::int64_t left = floorDiv(topLeft.x, subpixels), right = ceilDiv(bottomRight.x, subpixels) - 1;
    const std::int64_t lastRow = std::min<std::int64_t>(ceilDiv(bottomRight.y, subpixels) - 1, image.height - 1);
    for (std::int64_t row = std::max<std::int64_t>(floorDiv(topLeft.y, subpixels), 0); row <= lastRow; ++row) {
        image.paint(row, left, right);
    }
}

}  // namespace tovan
