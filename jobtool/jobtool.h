// What the tools that read a job (tovandump, tovanview) share: the reading of their command
// lines (the help and version options, the one job, an option's value, a number within its
// range), the start of a run (closed standard descriptors, usage, help, version, the job
// opened from a file or standard input) and the reading of the job block by block into a consumer. Each tool keeps only
// its own options and what it does with the operators.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "jobreader/jobreader.h"

namespace tovan {

// The words of a command line, read one at a time.
class CommandLine {
public:
    CommandLine(int argc, const char* const* argv, bool attachedValues)
        : argc_(argc), argv_(argv), attachedValues_(attachedValues) {}

    // Moves to the next word; false after the last.
    bool next();
    // The word; of an option with a value attached, the option alone ("--dpi" of "--dpi=300").
    std::string_view word() const { return word_; }
    // The word as it was given.
    const char* given() const { return argv_[at_]; }
    // True when the word carries a value of its own ("--dpi=300").
    bool hasAttachedValue() const { return attached_.has_value(); }
    // The option's value: the one attached to it, else the next word. False, with the
    // message "<option> needs <what>", when there is none.
    bool value(std::string_view& out, const char* what, std::string& message);

private:
    int argc_;
    const char* const* argv_;
    bool attachedValues_;
    int at_ = 0;
    std::string_view word_;
    std::optional<std::string_view> attached_;
};

// The part of a command line every job tool has.
struct JobCommand {
    std::string jobPath;  // "-" for standard input
    bool help = false;
    bool version = false;
    bool outputClosed = false;  // standard output was closed when the tool started
};

// What a tool's own reader made of an option word.
enum class OptionWord { unknown, taken, refused };

// A tool's own options: reads the current word of `line` (and its value) into `options`;
// refused with a message when the word is its option but cannot be taken.
using OptionReader = OptionWord (*)(CommandLine& line, void* options, std::string& message);
// What a tool asks of its options once every word is read; false with a message.
using OptionCheck = bool (*)(void* options, std::string& message);

// A tool as its command line and console lines name it, and its own options.
struct JobTool {
    const char* name;          // "tovandump": the version line and the start of every console line
    const char* usage;         // printed for --help, and after a command line that cannot be run
    const char* jobVerb;       // "read" in "only one job can be read"
    bool attachedValues;       // "--dpi=300" as well as "--dpi 300"
    OptionReader readOption;
    OptionCheck checkOptions;  // null when there is nothing more to ask
};

// Reads a command line: -h and --help, --version, the job (one, "-" for standard input),
// and every other word through the tool's option reader into `options`; an option neither
// knows is refused. False with a message for a command line that cannot be run.
bool readJobCommand(int argc, const char* const* argv, const JobTool& tool, void* options, JobCommand& command,
                    std::string& message);

// A decimal number of digits only, within [low, high].
bool parseNumber(std::string_view text, std::uint32_t low, std::uint32_t high, std::uint32_t& value);

// The start of a run: descriptors 0 to 2 open (standarddescriptors.h), the command line
// read into `options` and `command`, the usage after one that cannot be run, the help or the
// version when asked for, and the job opened. Returns the exit status when the run ends here.
std::optional<int> startJobRun(const JobTool& tool, int argc, const char* const* argv, void* options,
                               JobCommand& command, JobBytes& job, std::FILE* out, std::FILE* err);

// Reads the opened job into `consumer`, each block of the file just before the reader needs
// it; a block that cannot be read is said on `err`, and the reading ends there.
JobError readJobFile(const JobTool& tool, JobBytes& job, JobConsumer& consumer, std::FILE* err);

}  // namespace tovan
