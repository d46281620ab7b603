// The renderer: a consumer of a job's operators that keeps the page state, as a printer
// does, and hands what the page shows to a drawing device. The state is the session's units,
// the page in progress, the placement of the drawing on it (origin and scale; op74 starts a
// placement afresh), the font with its size and mapping, the position where text goes on,
// vertical substitution and rotation, and the colour: black, or a grey level once grey levels
// are chosen.
// Operators it does not draw are named once, through the note sink, and the page goes on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "jobreader/jobreader.h"
#include "tovanview/device.h"
#include "tovanview/fontbook.h"
#include "tovanview/options.h"

namespace tovan {

using NoteSink = std::function<void(const std::string&)>;

// Whether this renderer draws page `number`, of the range, which it has reached: false when
// another draws it. Asked once for each page of the range, in order.
using PageClaim = std::function<bool(std::uint32_t number)>;

struct RenderSettings {
    std::optional<Paper> paper;  // for every page; by default the paper each page begins with
    PageRange pages;
};

// Chart coordinates to page units: origin + scale x coordinate.
struct Placement {
    double originX = 0, originY = 0;
    double scaleX = 1, scaleY = 1;

    // Both act within the placement so far, as a drawing library's translate and scale do.
    void moveOrigin(double x, double y) { originX += scaleX * x, originY += scaleY * y; }
    void scale(double x, double y) { scaleX *= x, scaleY *= y; }
    double pageX(double x) const { return originX + scaleX * x; }
    double pageY(double y) const { return originY + scaleY * y; }
};

class Renderer : public JobConsumer {
public:
    // Draws the pages of the range that `claim` gives it (null: all of them).
    Renderer(DrawingDevice& device, FontBook& fonts, const RenderSettings& settings, NoteSink note, PageClaim claim = {});

    void operation(const Operator& op) override;
    // After the reading, with the reader's fault (if any): ends a page left open and closes
    // the output. Returns the job's first fault: in its content (font data, a font that
    // cannot be rebuilt) where that comes before the reader's.
    JobError finish(const JobError& readFault);

    // Why the output stopped taking pages; empty while it takes them.
    const std::string& outputFailure() const { return outputFailure_; }
    std::uint32_t pagesInJob() const { return pageCount_; }
    std::uint32_t pagesDrawn() const { return pagesDrawn_; }
    std::uint32_t firstPageDrawn() const { return firstDrawn_; }
    std::uint32_t lastPageDrawn() const { return lastDrawn_; }
    // True once the drawing has stopped at a fault or a failure of the output, or at a page
    // the output was not to write.
    bool stopped() const { return stopped_; }

private:
    using Handler = void (Renderer::*)(const Operator&);
    static const std::array<Handler, 256>& handlers();

    void beginSession(const Operator& op);
    void framing(const Operator& op);
    void beginPage(const Operator& op);
    Paper paperOf(const Operator& op);
    void endPage(const Operator& op);
    void startPlacement(const Operator& op);
    void setPageOrigin(const Operator& op);
    void setPageScale(const Operator& op);
    void selectFont(const Operator& op);
    void setPosition(const Operator& op);
    void setVerticalSubstitution(const Operator& op);
    void setVerticalRotation(const Operator& op);
    void setColourSpace(const Operator& op);
    void setColour(const Operator& op);
    void drawBox(const Operator& op);
    void drawText(const Operator& op);
    void fontData(const Operator& op);
    void notDrawn(const Operator& op);

    void noteOnce(const std::string& note);
    // Whether a drawing operator has a page to draw on (notes it when not); false also
    // for the pages left out of the range.
    bool drawing(const Operator& op);
    bool closePage();
    void stop(JobError fault);
    double pageWidth() const;
    double pageHeight() const;

    // What boxes and text are painted in. It lasts from page to page until the job changes
    // it, as the font does; a session begins in black, grey levels not chosen.
    struct Colour {
        bool greyLevels = false;  // chosen by setColourSpace; until then setColour is not drawn
        GreyLevel grey = black;
    };

    struct PageState {
        Placement placement;
        std::string fontName;
        bool fontSelected = false;
        double fontSize = 0;
        std::uint16_t mapping = 0;
        double penX = 0, penY = 0;
        bool verticalSubstitution = false;
        bool verticalRotation = false;
        Colour colour;
    };

    DrawingDevice& device_;
    FontBook& fonts_;
    RenderSettings settings_;
    NoteSink note_;
    PageClaim claim_;
    std::set<std::string> noted_;

    double unitsPerInchX_ = 600, unitsPerInchY_ = 600;
    Paper paper_ = papers[0];  // of the page under way
    PageState state_;
    bool pageOpen_ = false;
    bool pageSelected_ = false;
    std::uint32_t pageCount_ = 0;
    std::uint32_t pagesDrawn_ = 0, firstDrawn_ = 0, lastDrawn_ = 0;
    bool stopped_ = false;
    JobError fault_;
    std::string outputFailure_;
    std::vector<PlacedGlyph> glyphs_;  // reused from text to text
};

}  // namespace tovan
