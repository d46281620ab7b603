// Entry point of tovanchart: the run ends the process with its exit status.
#include <cstdlib>

#include "tovanchart/run.h"

int main(int argc, char** argv) { std::exit(tovan::runChartTool(argc, argv)); }
