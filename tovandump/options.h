// The command line of tovandump.
#pragma once

#include <string>

namespace tovan {

enum class DumpMode { listing, summary, fonts };

struct DumpOptions {
    DumpMode mode = DumpMode::listing;
    bool full = false;        // arrays in full, not shortened
    std::string fontDir;      // with DumpMode::fonts
    std::string jobPath;      // "-" for standard input
    bool help = false;
    bool version = false;
};

extern const char* const dumpUsage;

// False with a message for a command line that cannot be run.
bool parseDumpOptions(int argc, const char* const* argv, DumpOptions& options, std::string& message);

}  // namespace tovan
