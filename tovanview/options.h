// The command line of tovanview.
#pragma once

#include <cstdint>
#include <string>

#include "tovanview/outputname.h"

namespace tovan {

enum class OutputKind : std::uint8_t { pdf, png };

struct Paper {
    const char* name;
    double widthInches;
    double heightInches;
};

// The papers a page can be drawn on; the first is the default.
inline constexpr Paper papers[] = {
    {"letter", 8.5, 11.0},
    {"a4", 210.0 / 25.4, 297.0 / 25.4},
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
    std::string jobPath;  // "-" for standard input
    std::string outputPath;
    OutputKind output = OutputKind::pdf;
    OutputName pngName;   // with OutputKind::png
    unsigned dpi = defaultDpi;
    bool smooth = false;
    PageRange pages;
    Paper paper = papers[0];
    bool help = false;
    bool version = false;
};

extern const char* const viewUsage;

// False with a message for a command line that cannot be run.
bool parseViewOptions(int argc, const char* const* argv, ViewOptions& options, std::string& message);

}  // namespace tovan
