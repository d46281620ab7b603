// The run of the chart tool, from the command line to the closed job file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "streamwriter/streamwriter.h"

namespace tovan {

// Runs the tool and returns its exit status.
int runChartTool(int argc, char** argv);

}  // namespace tovan
