// A chart run that must be refused, checked both ways a user sends the job: onto a job file,
// which keeps what an earlier run wrote, and onto standard output, which stays empty.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tool.h"

namespace tovan::testing {

// Runs the chart tool with `arguments` (all but -o) twice. With -o `job`, which holds
// `earlierJob`: status 1, `line` alone on standard output when `onStandardOutput` and on
// standard error otherwise, and the job file as it was. With -o -: status 1, nothing on
// standard output and `line` on standard error. `name` tells the case in a failure.
inline void expectRefusedBothWays(const std::vector<std::string>& arguments, const std::string& job,
                                  const std::string& earlierJob, const std::string& line, bool onStandardOutput,
                                  const std::string& name) {
    std::vector<std::string> toFile{"-o", job};
    toFile.insert(toFile.end(), arguments.begin(), arguments.end());
    const ToolRun run = runTool(toFile);
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.out, onStandardOutput ? line : "") << name;
    EXPECT_EQ(run.err, onStandardOutput ? "" : line) << name;
    EXPECT_EQ(readFile(job), earlierJob) << name;

    std::vector<std::string> toStandardOutput{"-o", "-"};
    toStandardOutput.insert(toStandardOutput.end(), arguments.begin(), arguments.end());
    const ToolRun piped = runTool(toStandardOutput);
    EXPECT_EQ(piped.status, 1) << name;
    EXPECT_EQ(piped.out, "") << name;
    EXPECT_EQ(piped.err, line) << name;
}

}  // namespace tovan::testing
