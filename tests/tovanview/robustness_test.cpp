// Hostile jobs: every byte of a small job with a downloaded font changed in turn, read and
// drawn. Each ends in a clean fault or a drawing, never a crash; the recording device
// checks what reaches an output, and cairo itself draws a share of them.
#include <gtest/gtest.h>

#include <string>

#include "../jobreader/fontjob.h"
#include "recording.h"
#include "tovanview/cairodevice.h"

namespace tovan::testing {
namespace {

// A job of every kind of operator the renderer draws, with a font downloaded and used: a
// Win31J font, whose header's "GC" segment has a range, drawn with its vertical forms and
// under vertical rotation, codes it does not define among its text.
Bytes sampleJob() {
    MemoryFont font(outlineFont(true, 2));
    TrueTypeSession library;
    const Bytes download = library.download(font, "Sample", 0x20, 0x43);
    EXPECT_FALSE(download.empty());
    return tokens([&](Stream* s) {
        beginSession_8F(s, 600, 600, 0, 3);
        writeRawBytes(s, download.data(), static_cast<std::uint32_t>(download.size()));
        beginPage(s, 0, 0);
        op74(s), setPageOrigin_s16(s, 100, 100), setPageScale(s, 0.5f, 0.5f);
        drawBox_s16(s, 893, 1186, 901, 5206);
        selectFontNamed(s, "Courier       Bd", 200, 277);
        setPosition_s16(s, 533, 1050);
        drawBytes(s, "Font: 'Sample'", std::vector<std::int16_t>(14, 120));
        selectFontNamed(s, "Sample", 150, 619);
        const std::uint8_t on = 1;
        setVerticalSubstitution(s, &on, 1);
        setPosition_s16(s, 935, 1596);
        drawCodes(s, {0x20, 'A', 'B', 'C', 'D'}, {217, 217, 217, 217, 217});
        setVerticalRotation(s, 1);
        drawCodes(s, {'A', 'C', 0x30, 0x100}, {217, 217, 217, 217});
        endPage_31(s, 1);
        endSession(s);
    });
}

// The job with byte `at` replaced.
Bytes changed(const Bytes& job, std::size_t at, std::uint8_t value) {
    Bytes copy = job;
    copy[at] = value;
    return copy;
}

std::uint8_t changeOf(const Bytes& job, std::size_t at, int kind) {
    switch (kind) {
        case 0: return 0x00;
        case 1: return 0xFF;
        case 2: return static_cast<std::uint8_t>(job[at] ^ 0x01);
        default: return static_cast<std::uint8_t>(job[at] ^ 0x80);
    }
}

TEST(HostileJobs, EveryChangedByteEndsInAFaultOrADrawingThatKeepsToTheDevice) {
    const Bytes job = sampleJob();
    std::size_t faults = 0;
    for (std::size_t at = 0; at < job.size(); ++at) {
        for (int kind = 0; kind < 4; ++kind) {
            Rendered r;
            render(r, changed(job, at, changeOf(job, at, kind)));
            if (r.fault) {
                ++faults;
                EXPECT_FALSE(describe(r.fault).empty());
            }
            EXPECT_TRUE(r.device.finished);
            if (::testing::Test::HasFailure()) {
                FAIL() << "byte " << at << " changed (" << kind << ")";
            }
        }
    }
    EXPECT_GT(faults, job.size());  // most changes break the job
}

TEST(HostileJobs, CairoDrawsChangedJobsIntoPdfAndPngWithoutFault) {
    const Bytes job = sampleJob();
    // Every 7th byte, so that each part of the job is hit: the font data too. PNG images
    // both by the printer's rule and smooth.
    for (std::size_t at = 0; at < job.size(); at += 7) {
        for (const auto& [kind, smooth] : {std::pair{OutputKind::pdf, false}, {OutputKind::png, false}, {OutputKind::png, true}}) {
            CairoOutput output{kind, "/dev/null", OutputName{"/dev/null", "", false, false, 0}, 30, "", smooth};
            const auto device = makeCairoDevice(output);
            FontBook fonts;
            Renderer renderer(*device, fonts, {}, {});
            const Bytes bytes = changed(job, at, changeOf(job, at, static_cast<int>(at % 4)));
            renderer.finish(readJob(bytes, renderer, ReadMode::tokens));
            EXPECT_EQ(renderer.outputFailure(), "") << "byte " << at;
        }
    }
}

}  // namespace
}  // namespace tovan::testing
