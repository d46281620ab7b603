// The drawing device that cairo implements: pages into one PDF file, or each page into a
// PNG image of its own, named by its page number.
#pragma once

#include <cstdint>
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

// Asked with a PNG page's number once its image is made, before the file is written: true
// when the page is to be written, when every page before it is (it may wait for them to be),
// false when it is not (a page before it could not be written).
using PageTurn = bool (*)(void* user, std::uint32_t page);

// Without a turn, every page is written as soon as it is made.
std::unique_ptr<DrawingDevice> makeCairoDevice(const CairoOutput& output, PageTurn turn = nullptr, void* turnUser = nullptr);

}  // namespace tovan
