// The drawing device that cairo implements: pages into one PDF file, or each page into a
// PNG image of its own, named by its page number.
#pragma once

#include <memory>
#include <string>

#include "tovanview/device.h"
#include "tovanview/options.h"
#include "tovanview/outputname.h"

namespace tovan {

struct CairoOutput {
    OutputKind kind = OutputKind::pdf;
    std::string pdfPath;
    OutputName pngName;
    unsigned dpi = defaultDpi;
    std::string job;  // the job's file, which no output may overwrite; empty for none
    bool smooth = false;  // PNG images shaded by cover, not painted by the printer's rule
};

std::unique_ptr<DrawingDevice> makeCairoDevice(const CairoOutput& output);

}  // namespace tovan
