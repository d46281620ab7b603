// The command line of tovandump.
#pragma once

#include <string>

#include "jobtool/jobtool.h"

namespace tovan {

enum class DumpMode { listing, summary, fonts };

struct DumpOptions {
    JobCommand command;       // the job, help, version
    DumpMode mode = DumpMode::listing;
    bool full = false;        // arrays in full, not shortened
    std::string fontDir;      // with DumpMode::fonts
};

// The tool, with the reader of its options into DumpOptions.
extern const JobTool dumpTool;

}  // namespace tovan
