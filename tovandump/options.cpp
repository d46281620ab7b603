// Parsing of tovandump's command line.
#include "tovandump/options.h"

#include <string_view>

namespace tovan {

namespace {

// Supplies what is particular to tovandump's command line: the usage text and a reader for its own
// options, both handed over in dumpTool. The reader is given one word at a time and answers that
// it took it, refused it or does not know it.
constexpr const char* dumpUsage =
    "usage: tovandump [--full] JOB\n"
    "       tovandump --summary JOB\n"
    "       tovandump --fonts DIR JOB\n"
    "Reads a TOVAN job (JOB '-' reads standard input) and shows what it says:\n"
    "  (default)     one line per operator: offset, code and name, attributes, embedded data;\n"
    "                font header pieces and character records decoded\n"
    "  --full        show long arrays in full\n"
    "  --summary     pages, operators by count, and each downloaded font\n"
    "  --fonts DIR   write each downloaded font, rebuilt, into DIR as NAME.ttf\n"
    "  -h, --help    show this text\n"
    "  --version     show the version\n"
    "Exit status 0, or 1 when the job is malformed or cannot be read, or standard output\n"
    "cannot take the listing or the summary.\n";

OptionWord readDumpOption(CommandLine& line, void* dumpOptions, std::string& message) {
    // The options arrive untyped, so whoever uses dumpTool must pass a DumpOptions, as runDump
    // does.
    DumpOptions& options = *static_cast<DumpOptions*>(dumpOptions);
    const std::string_view word = line.word();
    const auto setMode = [&](DumpMode mode) {
        // Any mode but the default counts as chosen, so repeating --summary is refused as well.
        if (options.mode != DumpMode::listing) {
            message = "--summary and --fonts cannot be given together";
            return false;
        }
        options.mode = mode;
        return true;
    };
    std::string_view value;
    if (word == "--full") {
        options.full = true;
    } else if (word == "--summary") {
        if (!setMode(DumpMode::summary)) return OptionWord::refused;
    } else if (word == "--fonts") {
        // The mode is set before the folder is read, so a clash of modes is what gets reported,
        // even when the folder is missing too.
        if (!setMode(DumpMode::fonts) || !line.value(value, "a folder", message)) return OptionWord::refused;
        options.fontDir = value;
    } else {
        return OptionWord::unknown;
    }
    return OptionWord::taken;
}

}  // namespace

const JobTool dumpTool = {"tovandump", dumpUsage, "read", false, readDumpOption, nullptr};

}  // namespace tovan
