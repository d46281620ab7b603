// The command line, the start of a run and the reading of a job, as every job tool has them.
#include "jobtool/jobtool.h"

#include <algorithm>
#include <charconv>

#include "jobtool/standarddescriptors.h"

namespace tovan {

// Turns a tool's arguments into options and one opened job, then feeds that job to a consumer.
// startJobRun drives the first half: it calls readJobCommand, which steps a CommandLine along and
// hands words other than help and version to the tool's readOption, which can take an option's
// value through the same CommandLine. readJobFile works on the JobBytes that startJobRun opened,
// so it belongs after a run that returned nullopt.
bool CommandLine::next() {
    if (++at_ >= argc_) return false;
    word_ = argv_[at_];
    attached_.reset();
    if (attachedValues_ && word_.starts_with("--") && word_.find('=') != std::string_view::npos) {
        // The value is cut off before word_ is shortened, since the = is gone after that. "--dpi="
        // attaches an empty value, which still counts as one.
        attached_ = word_.substr(word_.find('=') + 1);
        word_ = word_.substr(0, word_.find('='));
    }
    return true;
}

bool CommandLine::value(std::string_view& out, const char* what, std::string& message) {
    if (attached_) {
        out = *attached_;
        return true;
    }
    if (at_ + 1 >= argc_) {
        message = std::string(word_) + " needs " + what;
        return false;
    }
    // Moving at_ keeps next() from reading the value as a word; from here given() returns the
    // value, not the option.
    out = argv_[++at_];
    return true;
}

bool readJobCommand(int argc, const char* const* argv, const JobTool& tool, void* options, JobCommand& command,
                    std::string& message) {
    command = JobCommand{};
    CommandLine line(argc, argv, tool.attachedValues);
    while (line.next()) {
        const std::string_view word = line.word();
        if (word == "-h" || word == "--help") {
            // Returning at once leaves later words unread and needs no job, but a bad word before
            // this one is still refused.
            command.help = true;
            return true;
        }
        if (word == "--version") {
            command.version = true;
            return true;
        }
        switch (tool.readOption(line, options, message)) {
            case OptionWord::taken: continue;
            case OptionWord::refused: return false;
            case OptionWord::unknown: break;
        }
        // A lone "-" is let through as the job path.
        if (word.size() > 1 && word[0] == '-') {
            message = "unknown option " + std::string(line.given());
            return false;
        }
        if (!command.jobPath.empty()) {
            message = std::string("only one job can be ") + tool.jobVerb;
            return false;
        }
        command.jobPath = word;
    }
    if (command.jobPath.empty()) {
        message = "no job given";
        return false;
    }
    return tool.checkOptions == nullptr || tool.checkOptions(options, message);
}

bool parseNumber(std::string_view text, std::uint32_t low, std::uint32_t high, std::uint32_t& value) {
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports overflow, so 4294967296 fails instead of wrapping. A number outside the
    // range returns false but has already been stored in value.
    return ec == std::errc{} && end == text.data() + text.size() && value >= low && value <= high;
}

std::optional<int> startJobRun(const JobTool& tool, int argc, const char* const* argv, void* options,
                               JobCommand& command, JobBytes& job, std::FILE* out, std::FILE* err) {
    const ClosedDescriptors closed = openClosedStandardDescriptors();
    std::string message;
    if (!readJobCommand(argc, argv, tool, options, command, message)) {
        std::fprintf(err, "%s: %s\n%s", tool.name, message.c_str(), tool.usage);
        return 1;
    }
    // Set only now because readJobCommand resets the whole command when it begins.
    command.outputClosed = closed.output;
    if (command.help) {
        std::fputs(tool.usage, out);
        return 0;
    }
    if (command.version) {
        std::fprintf(out, "%s V%s\n", tool.name, TOVAN_VERSION);
        return 0;
    }
    // Descriptor 0 is on /dev/null by now, so reading it would look like an empty job rather than
    // a missing one.
    if (command.jobPath == "-" && closed.input) {
        std::fprintf(err, "%s: standard input is closed; there is no job to read\n", tool.name);
        return 1;
    }
    if (!job.open(command.jobPath, message)) {
        std::fprintf(err, "%s: %s\n", tool.name, message.c_str());
        return 1;
    }
    return std::nullopt;
}

JobError readJobFile(const JobTool& tool, JobBytes& job, JobConsumer& consumer, std::FILE* err) {
    std::string readFailure;
    const auto more = [&] {
        // A failed read is only printed here; the reader is given the filled count either way.
        if (!job.readMore(readFailure)) std::fprintf(err, "%s: %s\n", tool.name, readFailure.c_str());
        return job.filled();
    };
    return readJob(job.bytes(), job.filled(), more, consumer);
}

}  // namespace tovan
