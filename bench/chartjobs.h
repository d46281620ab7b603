// Jobs for the benchmarks, written by the chart tool in the benchmark's own process into the
// temporary folder ($TMPDIR, else /tmp), and the tool's progress lines kept off the console.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tovanchart/run.h"

namespace tovan::bench {

inline std::string tempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// The job the chart tool writes with these arguments (after -o); empty when the run fails.
inline std::string chartJob(const std::string& name, std::vector<std::string> args) {
    const std::string path = tempPath(name);
    args.insert(args.begin(), {"tovanchart", "-o", path});
    std::vector<char*> argv;
    for (std::string& word : args) argv.push_back(word.data());
    argv.push_back(nullptr);
    return runChartTool(static_cast<int>(args.size()), argv.data()) == 0 ? path : std::string();
}

// The tool's progress lines go nowhere while it runs.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_;
};

}  // namespace tovan::bench
