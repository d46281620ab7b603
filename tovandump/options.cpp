// Parsing of tovandump's command line.
#include "tovandump/options.h"

#include <string_view>

namespace tovan {

const char* const dumpUsage =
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
    "Exit status 0, or 1 when the job is malformed or cannot be read.\n";

bool parseDumpOptions(int argc, const char* const* argv, DumpOptions& options, std::string& message) {
    options = DumpOptions{};
    bool modeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        const auto setMode = [&](DumpMode mode) {
            if (modeGiven) {
                message = "--summary and --fonts cannot be given together";
                return false;
            }
            modeGiven = true;
            options.mode = mode;
            return true;
        };
        if (word == "-h" || word == "--help") {
            options.help = true;
            return true;
        } else if (word == "--version") {
            options.version = true;
            return true;
        } else if (word == "--full") {
            options.full = true;
        } else if (word == "--summary") {
            if (!setMode(DumpMode::summary)) return false;
        } else if (word == "--fonts") {
            if (!setMode(DumpMode::fonts)) return false;
            if (i + 1 >= argc) {
                message = "--fonts needs a folder";
                return false;
            }
            options.fontDir = argv[++i];
        } else if (word.size() > 1 && word[0] == '-') {
            message = "unknown option " + std::string(word);
            return false;
        } else if (!options.jobPath.empty()) {
            message = "only one job can be read";
            return false;
        } else {
            options.jobPath = word;
        }
    }
    if (options.jobPath.empty()) {
        message = "no job given";
        return false;
    }
    return true;
}

}  // namespace tovan
