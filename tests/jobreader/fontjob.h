// Jobs with downloaded fonts for the reader's tests: small fonts with real outlines built
// table by table (so that FreeType draws them), downloaded into a token stream by the
// TrueType library itself.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jobreader/jobreader.h"
#include "support/capture.h"
#include "truetype/sfntbuilder.h"
#include "truetype/tovanttlib.h"

namespace tovan::testing {

inline Bytes fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct Point {
    std::int16_t x, y;
    bool onCurve = true;
};

// A simple glyph of one contour through the points, every coordinate a 16-bit delta.
inline Bytes contourOutline(const std::vector<Point>& points) {
    std::int16_t xMin = points[0].x, xMax = xMin, yMin = points[0].y, yMax = yMin;
    for (const Point& p : points) {
        xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x), yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
    }
    Bytes g;
    put16(g, 1);
    for (const std::int16_t v : {xMin, yMin, xMax, yMax}) put16(g, static_cast<std::uint16_t>(v));
    put16(g, static_cast<std::uint16_t>(points.size() - 1));
    put16(g, 0);  // no instructions
    for (const Point& p : points) g.push_back(p.onCurve ? 1 : 0);
    std::int16_t last = 0;
    for (const Point& p : points) put16(g, static_cast<std::uint16_t>(p.x - last)), last = p.x;
    last = 0;
    for (const Point& p : points) put16(g, static_cast<std::uint16_t>(p.y - last)), last = p.y;
    return g;
}

// A composite glyph placing each component at an offset (word arguments, x and y values).
struct Placed {
    std::uint16_t glyph;
    std::int16_t dx, dy;
};
inline Bytes placedComposite(const std::vector<Placed>& parts) {
    Bytes g;
    put16(g, 0xFFFF);
    for (int i = 0; i < 4; ++i) put16(g, 0);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        put16(g, static_cast<std::uint16_t>(0x0003 | (i + 1 < parts.size() ? 0x0020 : 0)));
        put16(g, parts[i].glyph);
        put16(g, static_cast<std::uint16_t>(parts[i].dx));
        put16(g, static_cast<std::uint16_t>(parts[i].dy));
    }
    return g;
}

// Glyphs 0 (a box), 1 (a square), 2 (a curve with an off-curve point), 3 (a composite
// of 1 and 2), 4 (empty, a space), 5 (the vertical form of 1); codes 0x20 -> 4,
// 'A', 'B', 'C' -> 1, 2, 3. With `vertical`, vertical metrics and the pair 1 -> 5.
inline SfntBuilder outlineFont(bool vertical, std::uint16_t encoding = 1) {
    SfntBuilder font = minimalFont();
    setGlyphs(font, {contourOutline({{0, 0}, {0, 700}, {500, 700}, {500, 0}}),
                     contourOutline({{100, 0}, {100, 600}, {700, 600}, {700, 0}}),
                     contourOutline({{50, -100}, {300, 800, false}, {550, -100}}),
                     placedComposite({{1, 0, 0}, {2, 800, 50}}),
                     {},
                     contourOutline({{0, 100}, {600, 100}, {600, 700}, {0, 700}})});
    const auto cmap = format4({{0x20, 0x20, static_cast<std::uint16_t>(4 - 0x20), 0},
                               {0x41, 0x43, static_cast<std::uint16_t>(1 - 0x41), 0},
                               {0xFFFF, 0xFFFF, 1, 0}});
    font.set("cmap", cmapTable({{3, encoding, cmap}}));
    font.set("cvt ", Bytes{0, 10, 0, 20, 0, 30});
    font.set("prep", Bytes{0xB0, 0x01});
    if (vertical) {
        setVerticalMetrics(font, 6, 6);
        font.set("mort", mortTable({{1, 5}}));
    }
    return font;
}

// The TrueType library set up for one download, with malloc for its memory.
class TrueTypeSession {
public:
    TrueTypeSession() {
        tovanttlib_Terminate();
        ok_ = tovanttlib_Initialize([](std::uint16_t size) { return std::malloc(size); }, std::free);
    }
    ~TrueTypeSession() { tovanttlib_Terminate(); }
    TrueTypeSession(const TrueTypeSession&) = delete;
    TrueTypeSession& operator=(const TrueTypeSession&) = delete;

    // Registers the font and downloads its header and the codes first..last under `name`
    // into a token stream; empty bytes when anything fails.
    Bytes download(MemoryFont& font, const std::string& name, std::uint16_t first, std::uint16_t last) {
        FontInfo info{};
        if (!ok_ || !font.registerFont(info)) return {};
        mapping_ = info.mapping;
        CapturedStream s;
        const bool done = tovanttlib_DownloadHeader(s, info.fontHandle, name.c_str()) &&
                          tovanttlib_DownloadCharacter(s, info.fontHandle, name.c_str(), first, last);
        tovanttlib_RemoveFont(info.fontHandle);
        return done ? s.written() : Bytes{};
    }
    std::uint32_t mapping() const { return mapping_; }

private:
    bool ok_ = false;
    std::uint32_t mapping_ = 0;
};

// The fonts of a token stream, read and collected; fails the test on any fault.
inline FontCollector collectFonts(const Bytes& tokens, ReadMode mode = ReadMode::tokens) {
    FontCollector collector;
    const JobError read = readJob(tokens, collector, mode);
    EXPECT_FALSE(read) << describe(read);
    const JobError data = collector.finish();
    EXPECT_FALSE(data) << describe(data);
    return collector;
}

}  // namespace tovan::testing
