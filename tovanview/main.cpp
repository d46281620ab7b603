// tovanview: draws the pages of a TOVAN job into a PDF file or PNG images.
#include <cstdio>

#include "tovanview/run.h"

int main(int argc, char** argv) { return tovan::runView(argc, argv, stdout, stderr); }
