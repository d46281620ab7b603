// The listing of a font file (-l): what a user would otherwise learn from refusals, told
// before any chart is asked for. One line per face (its number, family and style, its
// outlines and what charting them takes, how many codes it maps and in which blocks) and,
// for a variable face, its axes and named instances. Nothing is written but these lines.
#pragma once

#include "tovanchart/options.h"
#include "truetype/tovanttlib.h"

namespace tovan {

// Lists every face of the TrueType file of `options` (only face -i when it is given) on
// standard output. Returns the exit status: 1 when the file, or a face of it, could not be
// listed, after printing why.
int listFontFaces(const Options& options);

}  // namespace tovan
