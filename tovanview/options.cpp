// Parsing of tovanview's command line.
#include "tovanview/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace tovan {

const char* const viewUsage =
    "usage: tovanview JOB -o OUTPUT [--dpi N] [--smooth] [--pages RANGE] [--paper PAPER]\n"
    "Draws the pages of a TOVAN job (JOB '-' reads standard input) as a printer would print them:\n"
    "  -o NAME.pdf      one PDF page per job page\n"
    "  -o NAME.png      one PNG image per page; the name holds the page number as %d or\n"
    "                   %03d (page-%03d.png), or none when only one page is drawn\n"
    "  --dpi N          pixels per inch of PNG images, 10 to 600 (default 150)\n"
    "  --smooth         PNG images for a screen: a pixel is shaded by how much of it the ink\n"
    "                   covers (by default every pixel the ink touches is painted in full,\n"
    "                   as a page printer paints it)\n"
    "  --pages RANGE    the pages to draw, counted from 1: 7, 3-7 or 3- (default all)\n"
    "  --paper PAPER    letter (8.5 x 11 inches, the default) or a4\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n"
    "Exit status 0, or 1 when the job is malformed or cannot be read, or an output\n"
    "cannot be written.\n";

namespace {

// `text` equals the lower-case `word`, letters taken in either case.
bool sameWord(std::string_view text, std::string_view word) {
    return std::ranges::equal(text, word,
                              [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && sameWord(text.substr(text.size() - end.size()), end);
}

// A decimal number of digits only, within [low, high].
bool parseNumber(std::string_view text, std::uint32_t low, std::uint32_t high, std::uint32_t& value) {
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size() && value >= low && value <= high;
}

bool parsePages(std::string_view text, PageRange& range) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        if (!parseNumber(text, 1, UINT32_MAX, range.first)) return false;
        range.last = range.first;
        return true;
    }
    if (!parseNumber(text.substr(0, dash), 1, UINT32_MAX, range.first)) return false;
    const std::string_view last = text.substr(dash + 1);
    range.last = UINT32_MAX;
    return last.empty() || (parseNumber(last, range.first, UINT32_MAX, range.last));
}

bool parsePaper(std::string_view text, Paper& paper) {
    for (const Paper& p : papers) {
        if (sameWord(text, p.name)) {
            paper = p;
            return true;
        }
    }
    return false;
}

}  // namespace

bool parseViewOptions(int argc, const char* const* argv, ViewOptions& options, std::string& message) {
    options = ViewOptions{};
    bool outputGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        // "--dpi=300" as well as "--dpi 300".
        std::string_view attached;
        bool hasAttached = false;
        if (word.starts_with("--") && word.find('=') != std::string_view::npos) {
            attached = word.substr(word.find('=') + 1);
            word = word.substr(0, word.find('='));
            hasAttached = true;
        }
        const auto value = [&](std::string_view& out) {
            if (hasAttached) {
                out = attached;
                return true;
            }
            if (i + 1 >= argc) {
                message = std::string(word) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (word == "-h" || word == "--help") {
            options.help = true;
            return true;
        } else if (word == "--version") {
            options.version = true;
            return true;
        } else if (word == "-o") {
            if (!value(v)) return false;
            options.outputPath = v;
            outputGiven = true;
        } else if (word == "--dpi") {
            std::uint32_t dpi = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, minDpi, maxDpi, dpi)) {
                message = "--dpi takes a number from " + std::to_string(minDpi) + " to " + std::to_string(maxDpi) +
                          ", not \"" + std::string(v) + "\"";
                return false;
            }
            options.dpi = dpi;
        } else if (word == "--smooth" && !hasAttached) {
            options.smooth = true;
        } else if (word == "--pages") {
            if (!value(v)) return false;
            if (!parsePages(v, options.pages)) {
                message = "--pages takes a page or a range of pages counted from 1 (7, 3-7 or 3-), not \"" +
                          std::string(v) + "\"";
                return false;
            }
        } else if (word == "--paper") {
            if (!value(v)) return false;
            if (!parsePaper(v, options.paper)) {
                message = "--paper takes letter or a4, not \"" + std::string(v) + "\"";
                return false;
            }
        } else if (word.size() > 1 && word[0] == '-') {
            message = "unknown option " + std::string(argv[i]);
            return false;
        } else if (!options.jobPath.empty()) {
            message = "only one job can be drawn";
            return false;
        } else {
            options.jobPath = word;
        }
    }
    if (options.jobPath.empty()) {
        message = "no job given";
        return false;
    }
    if (!outputGiven || options.outputPath.empty()) {
        message = "no output given (-o charts.pdf or -o page-%03d.png)";
        return false;
    }
    if (endsWith(options.outputPath, ".pdf")) {
        options.output = OutputKind::pdf;
    } else if (endsWith(options.outputPath, ".png")) {
        options.output = OutputKind::png;
        if (!parseOutputName(options.outputPath, options.pngName, message)) return false;
    } else {
        message = "the output name must end in .pdf or .png";
        return false;
    }
    return true;
}

}  // namespace tovan
