// A preview stopped by the user while it writes leaves an earlier PDF of the same name as it
// was and no other file: the PDF takes its name only when whole, with its trailer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/stopping.h"
#include "viewruns.h"

namespace tovan::testing {
namespace {

TEST(StoppedView, AnEarlierPdfStaysAsItWasAndNoOtherFileIsLeft) {
    ScratchDir jobs;
    const std::string job = chartJob(jobs, {"-f", "Courier"});  // 256 pages
    ScratchDir dir;
    const std::string out = dir.file("chart.pdf");
    const std::string earlier = "an earlier, whole PDF";
    std::ofstream(out, std::ios::binary) << earlier;
    const StoppedRun run = stopWhileWriting(TOVANVIEW_PATH, {"tovanview", job, "-o", out}, dir.path(), SIGINT);
    ASSERT_TRUE(run.stopped) << run.why;
    EXPECT_EQ(run.signal, SIGINT);
    EXPECT_EQ(readFile(out), earlier);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

}  // namespace
}  // namespace tovan::testing
