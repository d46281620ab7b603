// Stops a tool with a signal in the middle of writing its output: once a second file shows
// in the output's folder (the output being written beside an earlier one).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/tool.h"

namespace tovan::testing {

inline std::size_t entriesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

struct StoppedRun {
    bool stopped = false;  // the signal ended the run
    int signal = 0;        // the signal that ended it
    std::string why;       // when not stopped
};

// Runs `program` with argv `words` (the first its name), console to /dev/null, and sends it
// `signal` once `folder`, which holds one file, holds two.
inline StoppedRun stopWhileWriting(const char* program, std::vector<std::string> words,
                                   const std::filesystem::path& folder, int signal) {
    std::vector<char*> argv = argvOf(words);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {false, 0, "the program could not be started"};
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (entriesIn(folder) < 2 && std::chrono::steady_clock::now() < giveUp) {
        if (waitpid(pid, &status, WNOHANG) == pid) return {false, 0, "the run ended before it could be stopped"};
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(pid, signal);
    waitpid(pid, &status, 0);
    if (!WIFSIGNALED(status)) return {false, 0, "the run ended before the signal reached it"};
    return {true, WTERMSIG(status), ""};
}

}  // namespace tovan::testing
