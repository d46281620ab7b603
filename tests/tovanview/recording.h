// Rendering jobs in-process onto a drawing device that records what it is handed, page by
// page, and checks that every call keeps to the interface: boxes on the paper with their
// edges in order, glyph runs of a face with sizes and glyphs it has. Boxes and runs keep the
// grey they are painted in.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "jobreader/jobreader.h"
#include "support/capture.h"
#include "tovanview/device.h"
#include "tovanview/fontbook.h"
#include "tovanview/renderer.h"
#include "tovanview/typeface.h"

namespace tovan::testing {

struct RecordedRun {
    const Typeface* typeface;
    double sizeX, sizeY;
    std::vector<PlacedGlyph> glyphs;
    GreyLevel grey;
};

struct RecordedPage {
    PageSetup setup;
    std::vector<PageBox> boxes;
    std::vector<RecordedRun> runs;
    bool ended = false;
};

class RecordingDevice : public DrawingDevice {
public:
    std::vector<RecordedPage> pages;
    bool finished = false;
    std::uint32_t failAtPage = 0;  // endPage of this page fails

    bool beginPage(const PageSetup& page) override {
        EXPECT_TRUE(pages.empty() || pages.back().ended) << "page " << page.number << " begun inside another";
        pages.push_back({page, {}, {}, false});
        return true;
    }
    void fillBox(const PageBox& box) override {
        const PageSetup& page = current().setup;
        EXPECT_LE(0, box.left);
        EXPECT_LT(box.left, box.right);
        EXPECT_LE(box.right, page.widthInches * page.unitsPerInchX);
        EXPECT_LE(0, box.top);
        EXPECT_LT(box.top, box.bottom);
        EXPECT_LE(box.bottom, page.heightInches * page.unitsPerInchY);
        current().boxes.push_back(box);
    }
    void drawGlyphs(const GlyphRun& run) override {
        EXPECT_NE(run.typeface, nullptr);
        EXPECT_TRUE(std::isfinite(run.sizeX) && run.sizeX != 0 && std::isfinite(run.sizeY) && run.sizeY != 0);
        EXPECT_FALSE(run.glyphs.empty());
        for (const PlacedGlyph& g : run.glyphs) {
            EXPECT_LT(g.index, static_cast<std::uint32_t>(run.typeface->face()->num_glyphs));
            EXPECT_TRUE(std::isfinite(g.x) && std::isfinite(g.y));
        }
        current().runs.push_back({run.typeface, run.sizeX, run.sizeY, {run.glyphs.begin(), run.glyphs.end()}, run.grey});
    }
    bool endPage() override {
        current().ended = true;
        if (current().setup.number == failAtPage) {
            failure_ = "page " + std::to_string(failAtPage) + " cannot be written";
            return false;
        }
        return true;
    }
    bool finish() override {
        finished = true;
        return true;
    }
    const std::string& failure() const override { return failure_; }

    // Every glyph of a page, in the order drawn.
    std::vector<PlacedGlyph> glyphs(std::size_t page) const {
        std::vector<PlacedGlyph> all;
        for (const RecordedRun& run : pages.at(page).runs) all.insert(all.end(), run.glyphs.begin(), run.glyphs.end());
        return all;
    }

private:
    RecordedPage& current() {
        if (pages.empty()) ADD_FAILURE() << "drawing before any page";
        if (pages.empty()) pages.emplace_back();
        return pages.back();
    }
    std::string failure_;
};

struct Rendered {
    RecordingDevice device;
    FontBook fonts;  // the faces the runs point to live as long as this
    std::vector<std::string> notes;
    JobError fault;
    std::uint32_t pagesInJob = 0;
    std::uint32_t pagesDrawn = 0;
    std::string outputFailure;
};

// Renders a job (or a bare token stream) the way tovanview does, onto a recording device.
inline void render(Rendered& out, const Bytes& job, ReadMode mode = ReadMode::tokens, RenderSettings settings = {}) {
    Renderer renderer(out.device, out.fonts, settings, [&](const std::string& note) { out.notes.push_back(note); });
    const JobError read = readJob(job, renderer, mode);
    out.fault = renderer.finish(read);
    out.pagesInJob = renderer.pagesInJob();
    out.pagesDrawn = renderer.pagesDrawn();
    out.outputFailure = renderer.outputFailure();
}

// A token stream written with the stream writer's own functions.
inline Bytes tokens(const std::function<void(Stream*)>& write) {
    CapturedStream s;
    write(s);
    return s.written();
}

inline void selectFontNamed(Stream* s, const std::string& name, float size, std::uint16_t mapping) {
    selectFont(s, reinterpret_cast<const std::uint8_t*>(name.data()), static_cast<std::uint16_t>(name.size()), size,
               mapping);
}

inline void drawCodes(Stream* s, const std::vector<std::uint16_t>& codes, const std::vector<std::int16_t>& advances) {
    drawText_AF_u16(s, codes.data(), static_cast<std::uint32_t>(codes.size()), advances.data(),
                    static_cast<std::uint32_t>(advances.size()));
}

inline void drawBytes(Stream* s, const std::string& text, const std::vector<std::int16_t>& advances) {
    drawText_AF(s, reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint32_t>(text.size()),
                advances.data(), static_cast<std::uint32_t>(advances.size()));
}

}  // namespace tovan::testing
