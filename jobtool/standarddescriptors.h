// The standard descriptors every tool of the project starts with, the chart tool as well as
// the tools that read a job (a small library of its own, so that the chart tool links it
// without the job reader).
#pragma once

namespace tovan {

// Which of the standard descriptors were closed when the tool started.
struct ClosedDescriptors {
    bool input = false;   // a job for standard input has nowhere to come from
    bool output = false;  // what a run writes to standard output has nowhere to go
};

// A descriptor of 0 to 2 closed when a tool starts would be handed to the next file the run
// opens (a job, an output, a font file), and the console lines printed into it, the tool's
// own and those of the libraries under it (fontconfig's warnings): each closed one is opened
// on /dev/null first. Returns which were closed.
ClosedDescriptors openClosedStandardDescriptors();

}  // namespace tovan
