// Running tovanview as a user does, on jobs the chart tool writes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../jobreader/dumpruns.h"
#include "support/tool.h"

namespace tovan::testing {

inline ToolRun runView(const std::vector<std::string>& arguments, const std::string& inputPath = "/dev/null",
                       const RunStart& start = {}) {
    return runProgram(TOVANVIEW_PATH, "tovanview", arguments, inputPath, "", start);
}

// The chart tool's job with `chartArgs`, drawn into PNG files dir/page-N.png at `dpi`, smooth
// or by the printer's rule; returns the pattern's first part ("dir/page-").
inline std::string drawnPages(const ScratchDir& dir, const std::vector<std::string>& chartArgs, int dpi = 150,
                              bool smooth = false) {
    const std::string job = chartJob(dir, chartArgs);
    std::vector<std::string> view{job, "-o", dir.file("page-%d.png"), "--dpi", std::to_string(dpi)};
    if (smooth) view.push_back("--smooth");
    const ToolRun run = runView(view);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return dir.file("page-");
}

}  // namespace tovan::testing
