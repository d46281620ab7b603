// The drawing interface between the renderer and an output. The renderer keeps the page
// state (units, placement, font, position, colour) and hands over what ends up on paper:
// filled boxes and runs of glyphs, in page units (the session's units, measured from the
// page's top left corner, y growing downwards), each with the grey it is painted in. An
// output only draws them; it never sees a job.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tovan {

class Typeface;

struct PageSetup {
    std::uint32_t number = 0;      // counted from 1 in the job
    double widthInches = 0;        // the paper
    double heightInches = 0;
    double unitsPerInchX = 600;    // the session's units
    double unitsPerInchY = 600;
};

// The grey that a box or a glyph is painted in, from 0 (black) to 255 (white), opaque: it
// covers whatever was painted under it.
using GreyLevel = std::uint8_t;
inline constexpr GreyLevel black = 0;

struct PageBox {
    double left = 0, top = 0, right = 0, bottom = 0;  // left <= right, top <= bottom
    GreyLevel grey = black;
};

// A glyph of the run's typeface, its baseline origin at (x, y).
struct PlacedGlyph {
    std::uint32_t index = 0;
    double x = 0;
    double y = 0;
};

struct GlyphRun {
    const Typeface* typeface = nullptr;
    double sizeX = 0;  // the em, in page units across and down (never zero)
    double sizeY = 0;
    std::span<const PlacedGlyph> glyphs;
    GreyLevel grey = black;
};

class DrawingDevice {
public:
    virtual ~DrawingDevice() = default;
    // False, with failure() set, when the output cannot take a page.
    virtual bool beginPage(const PageSetup& page) = 0;
    virtual void fillBox(const PageBox& box) = 0;
    virtual void drawGlyphs(const GlyphRun& run) = 0;
    // The page is done and written out; false, with failure() set, when it cannot be, and
    // false with none when it is not to be written (a page before it could not be).
    virtual bool endPage() = 0;
    // After the last page: closes the output. False, with failure() set, on a write error.
    virtual bool finish() = 0;
    virtual const std::string& failure() const = 0;
};

}  // namespace tovan
