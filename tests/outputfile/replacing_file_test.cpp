// An output takes its name only when whole: an earlier file stays as it was until the commit,
// and a discarded or signal-stopped output leaves nothing behind; what is not a regular file
// is written in place, a link leads to the file it names, and permissions carry over.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "outputfile/outputfile.h"
#include "support/scratchdir.h"
#include "support/tool.h"

namespace tovan {
namespace {

using testing::readFile;
using testing::ScratchDir;

std::set<std::string> namesIn(const ScratchDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.insert(entry.path().filename());
    return names;
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool put(ReplacingFile& file, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), file.stream()) == text.size();
}

mode_t modeOf(const std::string& path) {
    struct stat status{};
    stat(path.c_str(), &status);
    return status.st_mode;
}

TEST(ReplacingFile, TheEarlierFileStaysUntilTheCommitAndADiscardLeavesNothingElse) {
    ScratchDir dir;
    const std::string out = dir.file("chart.job");
    writeText(out, "earlier");
    {
        ReplacingFile file;
        ASSERT_TRUE(file.open(out));
        ASSERT_TRUE(put(file, "new job"));
        std::fflush(file.stream());
        EXPECT_EQ(readFile(out), "earlier");
        EXPECT_EQ(namesIn(dir).size(), 2u);  // the output and its temporary file beside it
        file.discard();
    }
    EXPECT_EQ(readFile(out), "earlier");
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"chart.job"});
    {
        ReplacingFile file;
        ASSERT_TRUE(file.open(out));
        ASSERT_TRUE(put(file, "abandoned"));
    }  // dropped without a commit, as by a run that failed
    EXPECT_EQ(readFile(out), "earlier");
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"chart.job"});

    ReplacingFile file;
    ASSERT_TRUE(file.open(out));
    ASSERT_TRUE(put(file, "new job"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(file.stream(), nullptr);
    EXPECT_EQ(readFile(out), "new job");
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"chart.job"});
}

TEST(ReplacingFile, PermissionsOfTheEarlierFileOrOfANewOneAndALinkKept) {
    ScratchDir dir;
    const std::string earlier = dir.file("earlier.job");
    writeText(earlier, "earlier");
    chmod(earlier.c_str(), 0640);
    const std::string link = dir.file("link.job");
    ASSERT_EQ(symlink("earlier.job", link.c_str()), 0);
    ReplacingFile file;
    ASSERT_TRUE(file.open(link));
    ASSERT_TRUE(put(file, "through the link"));
    ASSERT_TRUE(file.commit());
    struct stat status{};
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(readFile(earlier), "through the link");
    EXPECT_EQ(modeOf(earlier) & 0777, 0640u);

    const mode_t mask = umask(0027);
    const std::string fresh = dir.file("new.job");
    ASSERT_TRUE(file.open(fresh));
    ASSERT_TRUE(file.commit());
    umask(mask);
    // The umask is read once, when a process first writes an output: the test's own.
    EXPECT_EQ(modeOf(fresh) & 0777, 0666u & ~mask);
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"earlier.job", "link.job", "new.job"}));
}

TEST(ReplacingFile, WhatIsNotARegularFileIsWrittenInPlace) {
    ScratchDir dir;
    const std::string pipe = dir.file("printer");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ReplacingFile file;
    ASSERT_TRUE(file.open(pipe));
    ASSERT_TRUE(put(file, "job"));
    ASSERT_TRUE(file.commit());
    char got[8] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 3);
    EXPECT_EQ(std::string(got), "job");
    close(reader);
    struct stat status{};
    ASSERT_EQ(lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));

    // A folder cannot be written, with the system's reason.
    errno = 0;
    EXPECT_FALSE(file.open(dir.path().string()));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(file.open(dir.file("no/such/folder.job")));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"printer"});
}

// What a user who may not write a file, or may not add one to its folder, meets; "" when all is
// as it should be, else what was not.
std::string writeOnlyWhatMayBeWritten(const std::filesystem::path& folder) {
    const std::string readOnly = (folder / "read-only.job").string();
    writeText(readOnly, "kept");
    chmod(readOnly.c_str(), 0444);
    ReplacingFile file;
    if (file.open(readOnly) || errno != EACCES) return "a read-only file was opened";
    if (readFile(readOnly) != "kept") return "a read-only file was changed";

    const std::string writable = (folder / "writable.job").string();
    writeText(writable, "earlier");
    chmod(folder.c_str(), 0555);
    const bool opened = file.open(writable) && put(file, "in place") && file.commit();
    chmod(folder.c_str(), 0755);
    if (!opened) return "a writable file in a closed folder was not written";
    if (readFile(writable) != "in place") return "a writable file in a closed folder was not written in place";
    return "";
}

TEST(ReplacingFile, AFileTheRunMayNotWriteIsRefusedAndOneInAClosedFolderWrittenInPlace) {
    ScratchDir dir;
    if (geteuid() != 0) {
        EXPECT_EQ(writeOnlyWhatMayBeWritten(dir.path()), "");
        return;
    }
    // The superuser may write every file: the case is run as another user.
    chmod(dir.path().c_str(), 0777);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        const std::filesystem::path folder = dir.path() / "user";
        std::string result = "the other user could not be taken";
        if (setgid(65534) == 0 && setuid(65534) == 0) {
            std::filesystem::create_directory(folder);
            result = writeOnlyWhatMayBeWritten(folder);
        }
        [[maybe_unused]] const ssize_t written = write(report[1], result.data(), result.size());
        _exit(0);
    }
    close(report[1]);
    std::string result;
    char piece[256];
    for (ssize_t count; (count = read(report[0], piece, sizeof piece)) > 0;) result.append(piece, static_cast<std::size_t>(count));
    close(report[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(result, "");
}

// A process stopped by each signal while it writes removes its temporary file and ends as
// stopped by that signal; an ignored SIGHUP stays ignored.
TEST(ReplacingFile, AStoppingSignalRemovesTheTemporaryFileAndEndsTheProcess) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        ScratchDir dir;
        const std::string out = dir.file("chart.job");
        writeText(out, "earlier");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ReplacingFile file;
            if (!file.open(out) || !put(file, "half a job")) _exit(2);
            std::fflush(file.stream());
            raise(signal);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(readFile(out), "earlier");
        EXPECT_EQ(namesIn(dir), std::set<std::string>{"chart.job"});
    }

    ScratchDir dir;
    const std::string out = dir.file("chart.job");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGHUP, SIG_IGN);  // as under nohup
        ReplacingFile file;
        if (!file.open(out) || !put(file, "whole")) _exit(2);
        raise(SIGHUP);
        _exit(file.commit() ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(out), "whole");
}

TEST(HoldingFile, HoldsWhatIsWrittenAndLeavesNoName) {
    ScratchDir dir;
    setenv("TMPDIR", dir.path().c_str(), 1);
    std::FILE* held = openHoldingFile();
    unsetenv("TMPDIR");
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(namesIn(dir).empty());
    ASSERT_GE(std::fputs("held job", held), 0);
    std::rewind(held);
    char got[16] = {};
    EXPECT_EQ(std::fread(got, 1, sizeof got, held), 8u);
    EXPECT_EQ(std::string(got), "held job");
    std::fclose(held);
}

}  // namespace
}  // namespace tovan
