// The output files of the tools, written whole or not at all. A job, a PDF or a page image
// goes first to a temporary file in the output's folder, which takes the output's name only
// once it is whole: a run that fails, or that is stopped by SIGINT, SIGTERM or SIGHUP,
// removes its temporary file and leaves an earlier file of that name as it was, and a printer
// or viewer that picks the output up never meets half of it.
#pragma once

#include <cstdio>
#include <string>

namespace tovan {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile() { discard(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Opens the file that is to take `path`'s place. A path that names something other than
    // a regular file (a printer's device, a pipe) is written in place, as is a file whose
    // folder takes no new file but which can itself be written. False, with errno saying why
    // `path` cannot be written, when nothing can be opened.
    bool open(const std::string& path);
    // Where the bytes go; null before open() and after commit() or discard().
    std::FILE* stream() const { return stream_; }
    // Closes the file and puts it in `path`'s place (with the earlier file's permissions, or
    // those a new file gets); false, with errno saying why and nothing left behind, when a
    // write before or the closing or renaming fails.
    bool commit();
    // Closes the file and removes it when it is a temporary one; `path` keeps what it had.
    void discard();

private:
    std::FILE* stream_ = nullptr;
    std::string path_;
    std::string temporary_;  // empty when the output is written in place
    int slot_ = -1;          // where the stopping signals find the temporary file's name
};

// An unnamed temporary file, gone when it is closed: room for a job held until it is whole,
// on disk rather than in memory. Null, with errno saying why, when none can be made.
std::FILE* openHoldingFile();

}  // namespace tovan
