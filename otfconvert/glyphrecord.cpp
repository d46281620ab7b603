// Encoding of a simple glyph: contour ends, flags and coordinate steps in TrueType's
// compact form.
#include "otfconvert/glyphrecord.h"

#include <algorithm>
#include <limits>
#include <vector>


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

// One coordinate step: its flag bits, and its bytes written at `out`, which moves past them.
std::uint8_t encodeStep(std::int32_t step, std::uint8_t shortFlag, std::uint8_t sameOrPositiveFlag, std::uint8_t*& out) {
    if (step == 0) return sameOrPositiveFlag;
    if (step >= -255 && step <= 255) {
        *out++ = static_cast<std::uint8_t>(step < 0 ? -step : step);
        return static_cast<std::uint8_t>(shortFlag | (step > 0 ? sameOrPositiveFlag : 0));
    }
    // Its low 16 bits: the step in two's complement, big-endian.
    *out++ = static_cast<std::uint8_t>(static_cast<std::uint32_t>(step) >> 8);
    *out++ = static_cast<std::uint8_t>(step);
    return 0;
}

bool fitsStep(std::int32_t step) { return step >= -32768 && step <= 32767; }

std::uint8_t* write16(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 8);
    out[1] = static_cast<std::uint8_t>(value);
    return out + 2;
}

}  // namespace

GlyphRecordResult appendGlyphRecord(const TrueTypeOutline& outline, ByteBuffer& glyf, GlyphBox& box) {
    const auto& points = outline.points;
    const std::size_t contours = outline.contourEnds.size();
    if (contours > std::size_t(std::numeric_limits<std::int16_t>::max()) ||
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

    // Flags and both coordinate arrays are gathered first: the flags precede them. Each
    // point takes one flag and at most two bytes in each array.
    // Used through plain pointers: in a loaded module every use of a thread_local asks the
    // dynamic linker for its address anew.
    thread_local std::vector<std::uint8_t> flagBuffer, xBuffer, yBuffer;
    const std::size_t count = points.size();
    flagBuffer.resize(count);
    xBuffer.resize(2 * count);
    yBuffer.resize(2 * count);
    std::uint8_t* const flags = flagBuffer.data();
    std::uint8_t* const xs = xBuffer.data();
    std::uint8_t* const ys = yBuffer.data();
    std::uint8_t* x = xs;
    std::uint8_t* y = ys;
    GridPoint previous{0, 0, true};
    for (std::size_t i = 0; i < count; ++i) {
        const GridPoint& p = points[i];
        const std::int32_t dx = p.x - previous.x;
        const std::int32_t dy = p.y - previous.y;
        if (!fitsStep(dx) || !fitsStep(dy)) return GlyphRecordResult::stepTooLarge;
        flags[i] = static_cast<std::uint8_t>((p.onCurve ? onCurveFlag : 0) |
                                             encodeStep(dx, xShortFlag, xSameOrPositiveFlag, x) |
                                             encodeStep(dy, yShortFlag, ySameOrPositiveFlag, y));
        previous = p;
    }
    const auto xBytes = static_cast<std::size_t>(x - xs);
    const auto yBytes = static_cast<std::size_t>(y - ys);

    // The record is written in room for its longest form, then cut to what it took.
    const std::size_t start = glyf.size();
    glyf.resize(start + 12 + 2 * contours + count + xBytes + yBytes + 1);
    std::uint8_t* out = glyf.data() + start;
    out = write16(out, static_cast<std::uint32_t>(contours));
    for (const std::int32_t v : {xMin, yMin, xMax, yMax}) out = write16(out, static_cast<std::uint32_t>(v));
    for (const std::uint32_t end : outline.contourEnds) out = write16(out, end);
    out = write16(out, 0);  // no instructions
    for (std::size_t i = 0; i < count;) {
        std::size_t run = 1;
        while (i + run < count && flags[i + run] == flags[i] && run < 256) ++run;
        if (run > 1) {
            *out++ = flags[i] | repeatFlag;
            *out++ = static_cast<std::uint8_t>(run - 1);
        } else {
            *out++ = flags[i];
        }
        i += run;
    }
    out = std::copy_n(xs, xBytes, out);
    out = std::copy_n(ys, yBytes, out);
    std::size_t length = static_cast<std::size_t>(out - (glyf.data() + start));
    if (length % 2 != 0) {
        *out = 0;  // padded to an even length
        ++length;
    }
    glyf.resize(start + length);
    box = {static_cast<std::int16_t>(xMin), static_cast<std::int16_t>(yMin), static_cast<std::int16_t>(xMax),
           static_cast<std::int16_t>(yMax)};
    return GlyphRecordResult::written;
}

}  // namespace tovan
