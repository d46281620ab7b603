// Long runs: one that charts more than 256 pages, mapped or not, says that -s charts only
// the mapped blocks; and a run stopped by the user (Ctrl-C, a kill, a closed terminal) while
// it writes its job leaves an earlier job of the same name as it was and no other file: the
// job takes its name only when whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/stopping.h"
#include "support/tool.h"

namespace tovan {
namespace {

using namespace testing;

constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(LongRun, MoreThan256PagesWithoutMinusSAreNotedOnce) {
    if (!std::filesystem::exists(dejaVuSans)) GTEST_SKIP() << dejaVuSans << " is not installed";
    const struct {
        std::vector<std::string> options;
        std::string note;
    } cases[] = {
        {{"-a", "0", "-z", "0x100"}, "client: 257 blocks to chart; -s charts only the blocks the font maps\n"},
        {{"-a", "0", "-z", "0x100", "-s"}, ""},
        {{"-a", "0", "-z", "0xFF"}, ""},
        {{"-a", "0", "-z", "0x3FF", "-4"}, ""},  // 256 pages of four charts
        {{"-a", "0", "-z", "0x400", "-4"}, "client: 1025 blocks to chart; -s charts only the blocks the font maps\n"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        std::vector<std::string> args{"-o", dir.file("chart.job"), "-f", "Soft", "-t", dejaVuSans};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 0) << run.err;
        const std::size_t noteAt = run.out.find("blocks to chart");
        const std::size_t lineAt = noteAt == std::string::npos ? 0 : run.out.rfind('\n', noteAt) + 1;
        EXPECT_EQ(noteAt == std::string::npos ? "" : run.out.substr(lineAt, run.out.find('\n', noteAt) + 1 - lineAt), c.note);
        EXPECT_EQ(run.out.find("blocks to chart"), run.out.rfind("blocks to chart"));
    }
}

TEST(StoppedRun, AnEarlierJobStaysAsItWasAndNoOtherFileIsLeft) {
    if (!std::filesystem::exists(dejaVuSans)) GTEST_SKIP() << dejaVuSans << " is not installed";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        ScratchDir dir;
        const std::string out = dir.file("chart.job");
        const std::string earlier = "an earlier, whole job";
        std::ofstream(out, std::ios::binary) << earlier;
        // Every block of every plane: long enough after the job is begun to be stopped in its middle.
        const StoppedRun run = stopWhileWriting(
            TOVANCHART_PATH, {"tovanchart", "-o", out, "-f", "Soft", "-t", dejaVuSans, "-z", "0x10FF"}, dir.path(), signal);
        ASSERT_TRUE(run.stopped) << run.why;
        EXPECT_EQ(run.signal, signal);
        EXPECT_EQ(readFile(out), earlier);
        EXPECT_EQ(entriesIn(dir.path()), 1u);
    }
}

}  // namespace
}  // namespace tovan
