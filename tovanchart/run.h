// The run of the chart tool, from the command line to the closed job file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "streamwriter/streamwriter.h"

namespace tovan {

// The flush callback of the job: the user data is the open output file. Write errors
// stay in the file's error indicator, which the run checks when it closes the file.
void writeToFile(Stream* stream, void* userData, const std::uint8_t* bytes, std::int32_t count);

// Runs the tool and returns its exit status.
int runChartTool(int argc, char** argv);

}  // namespace tovan
