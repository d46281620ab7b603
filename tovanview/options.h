// The command line of tovanview.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "jobtool/jobtool.h"
#include "tovanview/outputname.h"

namespace tovan {

enum class OutputKind : std::uint8_t { pdf, png };

struct Paper {
    const char* name;
    std::uint8_t mediaSize;  // the number a page's beginning gives it by
    double widthInches;
    double heightInches;
};

// The papers a page can be drawn on; the first is the one a page without a known media size
// is drawn on.
inline constexpr Paper papers[] = {
    {"letter", 0, 8.5, 11.0},
    {"a4", 2, 210.0 / 25.4, 297.0 / 25.4},
};

// Pages counted from 1 in the job; both ends included.
struct PageRange {
    std::uint32_t first = 1;
    std::uint32_t last = UINT32_MAX;
    bool contains(std::uint32_t page) const { return page >= first && page <= last; }
};

inline constexpr unsigned defaultDpi = 150;
inline constexpr unsigned minDpi = 10;
inline constexpr unsigned maxDpi = 600;

struct ViewOptions {
    JobCommand command;   // the job, help, version
    std::string outputPath;
    bool outputGiven = false;
    OutputKind output = OutputKind::pdf;
    OutputName pngName;   // with OutputKind::png
    unsigned dpi = defaultDpi;
    bool smooth = false;
    PageRange pages;
    std::optional<Paper> paper;  // every page on this paper, whatever the job says
    unsigned threads = 0;        // pages drawn at once; 0 for one on each core
};

inline constexpr unsigned maxThreads = 256;

// The tool, with the reader of its options into ViewOptions.
extern const JobTool viewTool;

}  // namespace tovan
