// tovandump: shows what a TOVAN job says.
#include <cstdio>

#include "tovandump/run.h"

int main(int argc, char** argv) { return tovan::runDump(argc, argv, stdout, stderr); }
