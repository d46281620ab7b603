// The renderer: one handler per operator it draws, the page state they share, and the
// hand-over of boxes and glyphs, in page units, to the drawing device.
#include "tovanview/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace tovan {

namespace {

// Operator codes and attribute ids, as the chart tool writes them.
namespace code {
constexpr std::uint8_t beginSession = 0x41, endSession = 0x42, beginPage = 0x43, endPage = 0x44;
constexpr std::uint8_t afterSessionBegins = 0x48, beforeSessionEnds = 0x49;
constexpr std::uint8_t startPlacement = 0x74, setPageOrigin = 0x75, setPageScale = 0x77;
constexpr std::uint8_t selectFont = 0x6f, setPosition = 0x6b, setVerticalSubstitution = 0x81, setVerticalRotation = 0x56;
constexpr std::uint8_t drawBox = 0xa0, drawText = 0xa8;
constexpr std::uint8_t setColourSpace = 0x6a, setColour = 0x63;
}  // namespace code
namespace attribute {
constexpr std::uint8_t resolution = 0x89, mediaSize = 0x25, pageOrigin = 0x2a, pageScale = 0x2b;
constexpr std::uint8_t box = 0x42, position = 0x4c;
constexpr std::uint8_t fontSize = 0xa6, mapping = 0xaa;
constexpr std::uint8_t text = 0xab, advances = 0xaf, secondAdvances = 0xb0;
constexpr std::uint8_t verticalSubstitution = 0xac, verticalRotation = 0xad;
constexpr std::uint8_t colourSpace = 0x03, greyLevel = 0x09;
}  // namespace attribute

// The colour space of grey levels, the one colour space drawn.
constexpr std::uint8_t greyLevels = 1;

// How the codes of a text become glyphs: a downloaded font's codes are those its characters
// were sent under; a resident font's are read by the mapping the selection names.
enum class CodeReading : std::uint8_t { downloaded, unicode, printableAscii, unknown };

struct ResidentMapping {
    std::uint16_t mapping;
    CodeReading reading;
};
constexpr ResidentMapping residentMappings[] = {
    {590, CodeReading::unicode},
    {277, CodeReading::printableAscii},
};

CodeReading readingOf(const FontChoice& font, std::uint16_t mapping) {
    if (font.downloaded) return CodeReading::downloaded;
    for (const ResidentMapping& m : residentMappings) {
        if (m.mapping == mapping) return m.reading;
    }
    return CodeReading::unknown;
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

// "0x56 setVerticalRotation", or "operator 0x4c" for a code no writer function names.
std::string nameOf(std::uint8_t code) {
    const std::string_view name = operatorName(code);
    return name.empty() ? "operator " + hex(code) : hex(code) + " " + std::string(name);
}

// The numbers of a value of the given shape, all finite; false when it has another shape.
template <std::size_t n>
bool finiteNumbers(const Value* value, ValueShape shape, std::array<double, n>& out) {
    if (value == nullptr || value->shape != shape || value->count != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = value->number(i);
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

bool finiteNumber(const Value* value, double& out) {
    std::array<double, 1> one{};
    if (!finiteNumbers(value, ValueShape::single, one)) return false;
    out = one[0];
    return true;
}

// The byte of an operator whose only attribute is `id`, given as one UByte.
std::optional<std::uint8_t> onlyByte(const Operator& op, std::uint8_t id) {
    if (op.attributes.size() != 1 || op.attributes[0].id != id) return std::nullopt;
    const Value& value = op.attributes[0].value;
    if (value.shape != ValueShape::single || value.type != ElementType::ubyte) return std::nullopt;
    return static_cast<std::uint8_t>(value.integer(0));
}

// Numbers given one by one or as an array.
bool isSequence(const Value* value) {
    return value != nullptr && (value->shape == ValueShape::array || value->shape == ValueShape::single);
}

// Character codes are bytes or 16-bit values.
bool isText(const Value* value) {
    return isSequence(value) && (value->type == ElementType::ubyte || value->type == ElementType::uint16);
}

// Text whose em is smaller than this (in page units) leaves no mark worth drawing.
constexpr double leastSize = 1e-3;
// Glyph origins are kept within this many page widths (or heights) of the page.
constexpr double reach = 4;

}  // namespace

Renderer::Renderer(DrawingDevice& device, FontBook& fonts, const RenderSettings& settings, NoteSink note, PageClaim claim)
    : device_(device), fonts_(fonts), settings_(settings), note_(std::move(note)), claim_(std::move(claim)) {}

const std::array<Renderer::Handler, 256>& Renderer::handlers() {
    static const std::array<Handler, 256> table = [] {
        std::array<Handler, 256> t{};
        t.fill(&Renderer::notDrawn);
        t[code::beginSession] = &Renderer::beginSession;
        t[code::endSession] = &Renderer::endPage;
        t[code::afterSessionBegins] = &Renderer::framing;
        t[code::beforeSessionEnds] = &Renderer::framing;
        t[code::beginPage] = &Renderer::beginPage;
        t[code::endPage] = &Renderer::endPage;
        t[code::startPlacement] = &Renderer::startPlacement;
        t[code::setPageOrigin] = &Renderer::setPageOrigin;
        t[code::setPageScale] = &Renderer::setPageScale;
        t[code::selectFont] = &Renderer::selectFont;
        t[code::setPosition] = &Renderer::setPosition;
        t[code::setVerticalSubstitution] = &Renderer::setVerticalSubstitution;
        t[code::setVerticalRotation] = &Renderer::setVerticalRotation;
        t[code::setColourSpace] = &Renderer::setColourSpace;
        t[code::setColour] = &Renderer::setColour;
        t[code::drawBox] = &Renderer::drawBox;
        t[code::drawText] = &Renderer::drawText;
        for (int c = 0; c < 256; ++c) {
            if (FontBook::downloads(static_cast<std::uint8_t>(c))) t[c] = &Renderer::fontData;
        }
        return t;
    }();
    return table;
}

void Renderer::operation(const Operator& op) {
    if (stopped_) return;
    (this->*handlers()[op.code])(op);
}

void Renderer::noteOnce(const std::string& note) {
    if (noted_.insert(note).second && note_) note_(note);
}

void Renderer::stop(JobError fault) {
    fault_ = std::move(fault);
    stopped_ = true;
}

double Renderer::pageWidth() const { return paper_.widthInches * unitsPerInchX_; }
double Renderer::pageHeight() const { return paper_.heightInches * unitsPerInchY_; }

// The session: its units, 600 to the inch unless it says otherwise; it begins in black.
void Renderer::beginSession(const Operator& op) {
    state_.colour = Colour{};
    std::array<double, 2> resolution{};
    if (finiteNumbers(op.find(attribute::resolution), ValueShape::pair, resolution) && resolution[0] > 0 &&
        resolution[1] > 0) {
        unitsPerInchX_ = resolution[0];
        unitsPerInchY_ = resolution[1];
    } else {
        noteOnce(nameOf(op.code) + " without units (resolution 0x89): drawn at 600 units to the inch");
    }
}

// The operators written right after the session begins and right before it ends frame
// the job and draw nothing.
void Renderer::framing(const Operator&) {}

// The paper a page begins with, by its media size; letter for a size not known here.
Paper Renderer::paperOf(const Operator& op) {
    const Value* size = op.find(attribute::mediaSize);
    if (!isSequence(size) || size->count != 1) {
        noteOnce(nameOf(op.code) + " without a media size (0x25): drawn on " + papers[0].name + " paper");
        return papers[0];
    }
    const auto known = std::ranges::find(papers, size->integer(0), [](const Paper& p) { return std::int64_t{p.mediaSize}; });
    if (known != std::end(papers)) return *known;
    noteOnce(nameOf(op.code) + " media size " + std::to_string(size->integer(0)) + " (0x25) is not known: drawn on " +
             papers[0].name + " paper");
    return papers[0];
}

void Renderer::beginPage(const Operator& op) {
    if (pageOpen_ && !closePage()) return;
    ++pageCount_;
    pageOpen_ = true;
    state_.placement = Placement{};
    state_.penX = state_.penY = 0;
    paper_ = settings_.paper ? *settings_.paper : paperOf(op);
    pageSelected_ = settings_.pages.contains(pageCount_) && (!claim_ || claim_(pageCount_));
    if (!pageSelected_) return;
    const PageSetup setup{pageCount_, paper_.widthInches, paper_.heightInches, unitsPerInchX_, unitsPerInchY_};
    if (!device_.beginPage(setup)) {
        outputFailure_ = device_.failure();
        stopped_ = true;
    }
}

// endPage, and endSession with a page still open.
void Renderer::endPage(const Operator& op) {
    if (pageOpen_) {
        closePage();
    } else if (op.code == code::endPage) {
        noteOnce(nameOf(op.code) + " without a page begun");
    }
}

bool Renderer::closePage() {
    pageOpen_ = false;
    if (!pageSelected_) return true;
    if (!device_.endPage()) {
        outputFailure_ = device_.failure();
        stopped_ = true;
        return false;
    }
    ++pagesDrawn_;
    if (firstDrawn_ == 0) firstDrawn_ = pageCount_;
    lastDrawn_ = pageCount_;
    return true;
}

void Renderer::startPlacement(const Operator&) { state_.placement = Placement{}; }

void Renderer::setPageOrigin(const Operator& op) {
    std::array<double, 2> origin{};
    if (!finiteNumbers(op.find(attribute::pageOrigin), ValueShape::pair, origin)) {
        return noteOnce(nameOf(op.code) + " without an origin (0x2a) is not drawn");
    }
    state_.placement.moveOrigin(origin[0], origin[1]);
}

void Renderer::setPageScale(const Operator& op) {
    std::array<double, 2> scale{};
    if (!finiteNumbers(op.find(attribute::pageScale), ValueShape::pair, scale)) {
        return noteOnce(nameOf(op.code) + " without a scale (0x2b) is not drawn");
    }
    state_.placement.scale(scale[0], scale[1]);
}

void Renderer::selectFont(const Operator& op) {
    std::string name;
    double size = 0;
    if (!fontNameOf(op, name) || !finiteNumber(op.find(attribute::fontSize), size)) {
        return noteOnce(nameOf(op.code) + " without a font name (0xa8) and size (0xa6) is not drawn");
    }
    double mapping = 0;
    if (!finiteNumber(op.find(attribute::mapping), mapping) || mapping < 0 || mapping > UINT16_MAX) {
        noteOnce(nameOf(op.code) + " without a mapping (0xaa): its codes are read as mapping 590");
        mapping = 590;
    }
    state_.fontName = std::move(name);
    state_.fontSize = size;
    state_.mapping = static_cast<std::uint16_t>(mapping);
    state_.fontSelected = true;
}

void Renderer::setPosition(const Operator& op) {
    std::array<double, 2> position{};
    if (!finiteNumbers(op.find(attribute::position), ValueShape::pair, position)) {
        return noteOnce(nameOf(op.code) + " without a position (0x4c) is not drawn");
    }
    state_.penX = position[0];
    state_.penY = position[1];
}

void Renderer::setVerticalSubstitution(const Operator& op) {
    const Value* value = op.find(attribute::verticalSubstitution);
    if (!isSequence(value) || value->count == 0) {
        return noteOnce(nameOf(op.code) + " without a switch (0xac) is not drawn");
    }
    state_.verticalSubstitution = value->integer(0) != 0;
}

// Vertical rotation stands every character of a downloaded font with the left edge of its
// outline at the origin; the characters of a resident font are drawn as without it.
void Renderer::setVerticalRotation(const Operator& op) {
    const Value* value = op.find(attribute::verticalRotation);
    if (!isSequence(value) || value->count == 0) {
        return noteOnce(nameOf(op.code) + " without a switch (0xad) is not drawn");
    }
    state_.verticalRotation = value->integer(0) != 0;
}

// Grey levels, the one colour space drawn, chosen for the setColour operators after it.
// Any other choice leaves the colour as it was.
void Renderer::setColourSpace(const Operator& op) {
    const std::optional<std::uint8_t> space = onlyByte(op, attribute::colourSpace);
    if (!space) return noteOnce(nameOf(op.code) + " with anything but one colour space byte (0x03) is not drawn");
    if (*space != greyLevels) {
        return noteOnce(nameOf(op.code) + " colour space " + std::to_string(*space) +
                        " (0x03) is not drawn: only grey levels (1) are");
    }
    state_.colour.greyLevels = true;
}

// The grey level of what is drawn after it, from 0 (black) to 255 (white), once grey levels
// are chosen. Any other colour leaves the colour as it was.
void Renderer::setColour(const Operator& op) {
    const std::optional<std::uint8_t> level = onlyByte(op, attribute::greyLevel);
    if (!level) return noteOnce(nameOf(op.code) + " with anything but one grey level byte (0x09) is not drawn");
    if (!state_.colour.greyLevels) {
        return noteOnce(nameOf(op.code) + " grey level before grey levels are chosen (" + nameOf(code::setColourSpace) +
                        " 1) is not drawn");
    }
    state_.colour.grey = *level;
}

bool Renderer::drawing(const Operator& op) {
    if (!pageOpen_) {
        noteOnce(nameOf(op.code) + " outside a page is not drawn");
        return false;
    }
    return pageSelected_;
}

void Renderer::drawBox(const Operator& op) {
    if (!drawing(op)) return;
    std::array<double, 4> box{};
    if (!finiteNumbers(op.find(attribute::box), ValueShape::box, box)) {
        return noteOnce(nameOf(op.code) + " without a box (0x42) is not drawn");
    }
    const Placement& p = state_.placement;
    const double x1 = p.pageX(box[0]), y1 = p.pageY(box[1]), x2 = p.pageX(box[2]), y2 = p.pageY(box[3]);
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    // Only the part on the paper shows.
    const PageBox onPage{std::clamp(std::min(x1, x2), 0.0, pageWidth()), std::clamp(std::min(y1, y2), 0.0, pageHeight()),
                         std::clamp(std::max(x1, x2), 0.0, pageWidth()), std::clamp(std::max(y1, y2), 0.0, pageHeight()),
                         state_.colour.grey};
    if (onPage.right > onPage.left && onPage.bottom > onPage.top) device_.fillBox(onPage);
}

void Renderer::drawText(const Operator& op) {
    if (!drawing(op)) return;
    const Value* text = op.find(attribute::text);
    if (!isText(text)) return noteOnce(nameOf(op.code) + " without a text of byte or 16-bit codes (0xab) is not drawn");
    const Value* advances = op.find(attribute::advances);
    if (advances != nullptr && !isSequence(advances)) {
        noteOnce(nameOf(op.code) + " advances (0xaf) that are not numbers: each character advances by its own width");
        advances = nullptr;
    }
    if (op.find(attribute::secondAdvances) != nullptr) noteOnce(nameOf(op.code) + " advances 0xb0 are not drawn");
    if (!state_.fontSelected) return noteOnce("text before any font is selected is not drawn");

    const FontChoice font = fonts_.find(state_.fontName);
    if (const JobError& fault = fonts_.fault()) return stop(fault);
    const Typeface* face = font.typeface;
    if (face == nullptr) {
        noteOnce("no installed font for \"" + state_.fontName + "\" (" + fonts_.missingReason(state_.fontName) +
                 "): its text is not drawn");
    }
    const CodeReading reading = readingOf(font, state_.mapping);
    if (face != nullptr && reading == CodeReading::unknown) {
        noteOnce("codes of mapping " + std::to_string(state_.mapping) + " in the resident font \"" + state_.fontName +
                 "\" are not drawn");
    } else if (face != nullptr && !font.otherFont.empty()) {
        noteOnce("no installed font stands in for \"" + state_.fontName + "\": its text is drawn in " +
                 std::string(font.otherFont));
    }
    const bool vertical = state_.verticalSubstitution && face != nullptr;
    if (vertical && !face->hasVerticalForms()) {
        noteOnce("font \"" + state_.fontName + "\" has no vertical forms: its characters are drawn upright");
    }

    const Placement& p = state_.placement;
    const double sizeX = state_.fontSize * p.scaleX, sizeY = state_.fontSize * p.scaleY;
    const double extent = std::max(pageWidth(), pageHeight());
    bool visible = std::isfinite(sizeX) && std::isfinite(sizeY) && std::abs(sizeX) >= leastSize &&
                   std::abs(sizeY) >= leastSize;
    if (visible && (std::abs(sizeX) > extent || std::abs(sizeY) > extent)) {
        noteOnce("text larger than the page is not drawn");
        visible = false;
    }
    // A downloaded font's glyphs stand where the printer stands them, so many font units right
    // of where FreeType draws them.
    const double unitsPerEm = face != nullptr ? face->face()->units_per_EM : 0;
    glyphs_.clear();
    for (std::uint32_t i = 0; i < text->count; ++i) {
        const auto textCode = static_cast<std::uint32_t>(text->integer(i));
        std::optional<std::uint32_t> glyph;
        PrintedCharacter printed;
        if (face != nullptr) {
            switch (reading) {
                // Text codes are bytes or 16-bit values (isText), a downloaded font's codes too.
                case CodeReading::downloaded:
                    printed = font.characters->character(static_cast<std::uint16_t>(textCode));
                    glyph = printed.glyph;
                    break;
                case CodeReading::unicode: glyph = face->glyphOf(textCode); break;
                case CodeReading::printableAscii:
                    if (textCode >= 0x20 && textCode <= 0x7E) glyph = face->glyphOf(textCode);
                    break;
                case CodeReading::unknown: break;
            }
        }
        if (glyph && vertical) glyph = face->verticalFormOf(*glyph);
        double advance = 0;
        if (advances != nullptr && i < advances->count) {
            advance = advances->number(i);
        } else if (glyph) {
            advance = face->advanceOf(*glyph) * state_.fontSize;
        }
        double x = p.pageX(state_.penX);
        const double y = p.pageY(state_.penY);
        if (glyph && font.characters != nullptr && unitsPerEm > 0) {
            const std::int32_t shift = font.characters->shift(printed, *glyph, state_.verticalRotation);
            if (shift != 0) x += shift / unitsPerEm * sizeX;
        }
        const bool near = std::abs(x) <= reach * extent && std::abs(y) <= reach * extent;
        if (glyph && visible && near && face->drawable(*glyph)) glyphs_.push_back({*glyph, x, y});
        if (std::isfinite(advance)) state_.penX += advance;
    }
    if (!glyphs_.empty()) device_.drawGlyphs({face, sizeX, sizeY, glyphs_, state_.colour.grey});
}

void Renderer::fontData(const Operator& op) {
    fonts_.collect(op);
    if (const JobError& fault = fonts_.fault()) stop(fault);
}

void Renderer::notDrawn(const Operator& op) { noteOnce(nameOf(op.code) + " is not drawn"); }

JobError Renderer::finish(const JobError& readFault) {
    if (outputFailure_.empty() && pageOpen_) closePage();
    JobError fault = fault_ ? fault_ : readFault;
    if (!fault) fault = fonts_.finish();
    if (outputFailure_.empty() && !device_.finish()) outputFailure_ = device_.failure();
    return fault;
}

}  // namespace tovan
