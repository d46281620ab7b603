// Encoding of a simple glyph: contour ends, flags and coordinate steps in TrueType's
// compact form.
#include "otfconvert/glyphrecord.h"

#include <algorithm>
#include <limits>

#include "sfnt/writer.h"

namespace tovan {

namespace {

enum : std::uint8_t {
    onCurveFlag = 0x01,
    xShortFlag = 0x02,
    yShortFlag = 0x04,
    repeatFlag = 0x08,
    xSameOrPositiveFlag = 0x10,  // with the short flag: positive; without it: no step
    ySameOrPositiveFlag = 0x20,
};

// One coordinate step: its flag bits, and its bytes appended to `out`.
std::uint8_t encodeStep(std::int32_t step, std::uint8_t shortFlag, std::uint8_t sameOrPositiveFlag,
                        ByteBuffer& out) {
    if (step == 0) return sameOrPositiveFlag;
    if (step >= -255 && step <= 255) {
        out.push_back(static_cast<std::uint8_t>(step < 0 ? -step : step));
        return static_cast<std::uint8_t>(shortFlag | (step > 0 ? sameOrPositiveFlag : 0));
    }
    put16(out, static_cast<std::uint32_t>(step));  // its low 16 bits: the step in two's complement
    return 0;
}

bool fitsStep(std::int32_t step) { return step >= -32768 && step <= 32767; }

}  // namespace

GlyphRecordResult appendGlyphRecord(const TrueTypeOutline& outline, ByteBuffer& glyf, GlyphBox& box) {
    const auto& points = outline.points;
    if (outline.contourEnds.size() > std::size_t(std::numeric_limits<std::int16_t>::max()) ||
        points.size() > std::numeric_limits<std::uint16_t>::max()) {
        return GlyphRecordResult::tooLarge;
    }
    std::int32_t xMin = points.front().x, xMax = xMin, yMin = points.front().y, yMax = yMin;
    for (const GridPoint& p : points) {
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }

    // Flags and both coordinate arrays are gathered first: the flags precede them.
    thread_local ByteBuffer flags, xs, ys;
    flags.clear();
    xs.clear();
    ys.clear();
    GridPoint previous{0, 0, true};
    for (const GridPoint& p : points) {
        const std::int32_t dx = p.x - previous.x;
        const std::int32_t dy = p.y - previous.y;
        if (!fitsStep(dx) || !fitsStep(dy)) return GlyphRecordResult::outOfRange;
        flags.push_back(static_cast<std::uint8_t>((p.onCurve ? onCurveFlag : 0) |
                                                  encodeStep(dx, xShortFlag, xSameOrPositiveFlag, xs) |
                                                  encodeStep(dy, yShortFlag, ySameOrPositiveFlag, ys)));
        previous = p;
    }

    const std::size_t start = glyf.size();
    put16(glyf, static_cast<std::uint32_t>(outline.contourEnds.size()));
    for (const std::int32_t v : {xMin, yMin, xMax, yMax}) put16(glyf, static_cast<std::uint32_t>(v));
    for (const std::uint32_t end : outline.contourEnds) put16(glyf, end);
    put16(glyf, 0);  // no instructions
    for (std::size_t i = 0; i < flags.size();) {
        std::size_t run = 1;
        while (i + run < flags.size() && flags[i + run] == flags[i] && run < 256) ++run;
        if (run > 1) {
            glyf.push_back(flags[i] | repeatFlag);
            glyf.push_back(static_cast<std::uint8_t>(run - 1));
        } else {
            glyf.push_back(flags[i]);
        }
        i += run;
    }
    glyf.append(xs.data(), xs.size());
    glyf.append(ys.data(), ys.size());
    if ((glyf.size() - start) % 2 != 0) glyf.push_back(0);
    box = {static_cast<std::int16_t>(xMin), static_cast<std::int16_t>(yMin), static_cast<std::int16_t>(xMax),
           static_cast<std::int16_t>(yMax)};
    return GlyphRecordResult::written;
}

}  // namespace tovan
