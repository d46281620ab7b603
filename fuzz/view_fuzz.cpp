// Fuzzing of tovanview's renderer: any bytes, read as a job and as a bare token stream, are
// drawn onto a device that checks what reaches it (boxes on the paper, glyphs the face has,
// finite sizes and places) and hands it on to cairo, which draws small PNG pages into
// /dev/null; downloaded fonts are rebuilt and drawn by FreeType and cairo. Every input must
// end in a clean fault or a drawing, without a crash, a leak or a read outside the bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "jobreader/jobreader.h"
#include "tovanview/cairodevice.h"
#include "tovanview/fontbook.h"
#include "tovanview/renderer.h"
#include "tovanview/typeface.h"

namespace {

class CheckingDevice : public tovan::DrawingDevice {
public:
    explicit CheckingDevice(tovan::DrawingDevice& output) : output_(output) {}

    bool beginPage(const tovan::PageSetup& page) override {
        page_ = page;
        return output_.beginPage(page);
    }
    void fillBox(const tovan::PageBox& box) override {
        if (!(0 <= box.left && box.left < box.right && box.right <= page_.widthInches * page_.unitsPerInchX &&
              0 <= box.top && box.top < box.bottom && box.bottom <= page_.heightInches * page_.unitsPerInchY)) {
            __builtin_trap();
        }
        output_.fillBox(box);
    }
    void drawGlyphs(const tovan::GlyphRun& run) override {
        if (run.typeface == nullptr || run.glyphs.empty() || !std::isfinite(run.sizeX) || !std::isfinite(run.sizeY) ||
            run.sizeX == 0 || run.sizeY == 0) {
            __builtin_trap();
        }
        for (const tovan::PlacedGlyph& g : run.glyphs) {
            if (g.index >= static_cast<std::uint32_t>(run.typeface->face()->num_glyphs) || !std::isfinite(g.x) ||
                !std::isfinite(g.y)) {
                __builtin_trap();
            }
        }
        output_.drawGlyphs(run);
    }
    bool endPage() override { return output_.endPage(); }
    bool finish() override { return output_.finish(); }
    const std::string& failure() const override { return output_.failure(); }

private:
    tovan::DrawingDevice& output_;
    tovan::PageSetup page_;
};

void drawAs(std::span<const std::uint8_t> bytes, tovan::ReadMode mode) {
    const tovan::CairoOutput output{tovan::OutputKind::png, "", tovan::OutputName{"/dev/null", "", false, false, 0}, 10, ""};
    const auto cairo = tovan::makeCairoDevice(output);
    CheckingDevice device(*cairo);
    tovan::FontBook fonts;
    // Three pages at most: one name without a number takes only one, so the rest stop the
    // output; the range lets the first pages through.
    tovan::Renderer renderer(device, fonts, tovan::RenderSettings{tovan::papers[0], tovan::PageRange{1, 3}}, {});
    const tovan::JobError fault = renderer.finish(tovan::readJob(bytes, renderer, mode));
    if (fault && fault.offset > bytes.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    drawAs(bytes, tovan::ReadMode::job);
    drawAs(bytes, tovan::ReadMode::tokens);
    return 0;
}
