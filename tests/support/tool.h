// Runs the built tools as a user would (their own process, real files) and collects
// their exit status and console text; and a scratch folder removed with everything in it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratchdir.h"

namespace tovan::testing {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The words of a command line as a program's argv: pointers into `words`, then a null.
inline std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

// What a run starts with besides its arguments, where it differs from the usual run: standard
// descriptors closed (as the shell's `2>&-` closes them), and variables of the environment
// set over the test's own ("LC_ALL=C").
struct RunStart {
    bool inputClosed = false;
    bool outputClosed = false;
    bool errorClosed = false;
    std::vector<std::string> environment;
};

// A start with the standard descriptors given (STDIN_FILENO to STDERR_FILENO) closed.
inline RunStart closedDescriptors(std::initializer_list<int> descriptors) {
    RunStart start;
    for (const int fd : descriptors) {
        start.inputClosed = start.inputClosed || fd == STDIN_FILENO;
        start.outputClosed = start.outputClosed || fd == STDOUT_FILENO;
        start.errorClosed = start.errorClosed || fd == STDERR_FILENO;
    }
    return start;
}

// Runs a program as its own process with argv[0] `name` and the given arguments,
// standard input from `inputPath` (or none), and collects its status and console text.
// With `appendOutputTo`, standard output is appended to that file instead, as the shell's
// `>>` does, and `out` stays empty; so does the text of a descriptor that `start` closes.
inline ToolRun runProgram(const char* path, const std::string& name, const std::vector<std::string>& arguments,
                          const std::string& inputPath = "/dev/null", const std::string& appendOutputTo = "",
                          const RunStart& start = {}) {
    ScratchDir console;
    const std::string outPath = console.file("stdout");
    const std::string errPath = console.file("stderr");
    const bool appending = !appendOutputTo.empty();
    std::vector<std::string> words{name};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = argvOf(words);
    std::vector<std::string> variables = start.environment;
    const auto nameOf = [](const std::string& variable) { return variable.substr(0, variable.find('=') + 1); };
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        const auto setHere = [&](const std::string& set) { return nameOf(set) == nameOf(text); };
        if (std::none_of(start.environment.begin(), start.environment.end(), setHere)) variables.push_back(text);
    }
    std::vector<char*> envp;
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (start.inputClosed) posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
    if (start.outputClosed) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, appending ? appendOutputTo.c_str() : outPath.c_str(),
                                         O_WRONLY | O_CREAT | (appending ? O_APPEND : O_TRUNC), 0600);
    }
    if (start.errorClosed) posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ToolRun run;
    if (posix_spawn(&pid, path, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (!appending) run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

#ifdef TOVANCHART_PATH
// Runs the chart tool with argv[0] "tovanchart" and the given arguments (standard output
// appended to `appendOutputTo` when given).
inline ToolRun runTool(const std::vector<std::string>& arguments, const std::string& appendOutputTo = "") {
    return runProgram(TOVANCHART_PATH, "tovanchart", arguments, "/dev/null", appendOutputTo);
}
#endif

#ifdef TOVANDUMP_PATH
// Runs the job inspector with argv[0] "tovandump" and the given arguments.
inline ToolRun runDump(const std::vector<std::string>& arguments, const std::string& inputPath = "/dev/null",
                       const RunStart& start = {}) {
    return runProgram(TOVANDUMP_PATH, "tovandump", arguments, inputPath, "", start);
}
#endif

}  // namespace tovan::testing
