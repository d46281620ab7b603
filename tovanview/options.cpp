// Parsing of tovanview's command line.
#include "tovanview/options.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tovan {

namespace {

// Turns the command line into ViewOptions and supplies the usage text, all handed over through
// viewTool. readViewOption takes one option word at a time, with its value where it has one, and
// answers taken, refused with a message, or unknown. checkViewOptions needs the finished output
// name, so it belongs after the last option: it derives the output kind from the name's ending and
// splits a PNG name around its page number. Both reach the options through an untyped pointer that
// must point to a ViewOptions.
constexpr const char* viewUsage =
    "usage: tovanview JOB -o OUTPUT [--dpi N] [--smooth] [--pages RANGE] [--paper PAPER] [--threads N]\n"
    "Draws the pages of a TOVAN job (JOB '-' reads standard input) as a printer would print them:\n"
    "  -o NAME.pdf      one PDF page per job page\n"
    "  -o NAME.png      one PNG image per page; the name holds the page number as %d or\n"
    "                   %03d (page-%03d.png), or none when only one page is drawn\n"
    "  --dpi N          pixels per inch of PNG images, 10 to 600 (default 150)\n"
    "  --smooth         PNG images for a screen: a pixel is shaded by how much of it the ink\n"
    "                   covers (by default every pixel the ink touches is painted in full,\n"
    "                   as a page printer paints it)\n"
    "  --pages RANGE    the pages to draw, counted from 1: 7, 3-7 or 3- (default all)\n"
    "  --paper PAPER    letter (8.5 x 11 inches) or a4, for every page (by default each\n"
    "                   page is drawn on the paper the job gives it)\n"
    "  --threads N      PNG pages drawn at once, 1 to 256 (default one on each core)\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n"
    "Exit status 0, or 1 when the job is malformed or cannot be read, or an output\n"
    "cannot be written.\n";

// `text` equals the lower-case `word`, letters taken in either case.
bool sameWord(std::string_view text, std::string_view word) {
    // Only the letters of text are lowered, so a word holding a capital would never match. The
    // cast is needed because tolower is undefined for the negative values a plain char can have.
    return std::ranges::equal(text, word,
                              [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool endsWith(std::string_view text, std::string_view end) {
    // The length test comes first because the subtraction would wrap for a text shorter than the
    // ending. Case is ignored, so "CHARTS.PDF" ends with ".pdf".
    return text.size() >= end.size() && sameWord(text.substr(text.size() - end.size()), end);
}

// Without a dash one number serves as both ends, so "7" gives 7 to 7. With one, the first dash
// splits the text: "3-7" gives 3 to 7. The range may be partly written when the result is false.
bool parsePages(std::string_view text, PageRange& range) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        if (!parseNumber(text, 1, UINT32_MAX, range.first)) return false;
        range.last = range.first;
        return true;
    }
    if (!parseNumber(text.substr(0, dash), 1, UINT32_MAX, range.first)) return false;
    const std::string_view last = text.substr(dash + 1);
    // Stands when nothing follows the dash, so "3-" runs to the end of any job.
    range.last = UINT32_MAX;
    // The first page is the lower bound for the last, so "7-3" is refused while "7-7" passes.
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

// The options of tovanview.
OptionWord readViewOption(CommandLine& line, void* viewOptions, std::string& message) {
    // The cast is unchecked; the pointer has to be the ViewOptions that belongs to this tool.
    ViewOptions& options = *static_cast<ViewOptions*>(viewOptions);
    const std::string_view word = line.word();
    std::string_view v;
    if (word == "-o") {
        if (!line.value(v, "a value", message)) return OptionWord::refused;
        options.outputPath = v;
        options.outputGiven = true;
    } else if (word == "--dpi") {
        // Parsed into a local, so that a refused number leaves the option as it was.
        std::uint32_t dpi = 0;
        if (!line.value(v, "a value", message)) return OptionWord::refused;
        if (!parseNumber(v, minDpi, maxDpi, dpi)) {
            message = "--dpi takes a number from " + std::to_string(minDpi) + " to " + std::to_string(maxDpi) +
                      ", not \"" + std::string(v) + "\"";
            return OptionWord::refused;
        }
        options.dpi = dpi;
    } else if (word == "--smooth" && !line.hasAttachedValue()) {
        // Reached only for the bare word: with a value attached, --smooth matches no branch and
        // ends as unknown.
        options.smooth = true;
    } else if (word == "--pages") {
        if (!line.value(v, "a value", message)) return OptionWord::refused;
        if (!parsePages(v, options.pages)) {
            message = "--pages takes a page or a range of pages counted from 1 (7, 3-7 or 3-), not \"" +
                      std::string(v) + "\"";
            return OptionWord::refused;
        }
    } else if (word == "--paper") {
        if (!line.value(v, "a value", message)) return OptionWord::refused;
        Paper paper{};
        if (!parsePaper(v, paper)) {
            message = "--paper takes letter or a4, not \"" + std::string(v) + "\"";
            return OptionWord::refused;
        }
        // Setting the optional is what overrides the job's own paper; without this option it stays
        // empty.
        options.paper = paper;
    } else if (word == "--threads") {
        std::uint32_t threads = 0;
        if (!line.value(v, "a value", message)) return OptionWord::refused;
        if (!parseNumber(v, 1, maxThreads, threads)) {
            message = "--threads takes a number from 1 to " + std::to_string(maxThreads) + ", not \"" + std::string(v) + "\"";
            return OptionWord::refused;
        }
        options.threads = threads;
    } else {
        return OptionWord::unknown;
    }
    return OptionWord::taken;
}

// The output every run needs (an empty name counts as none), and its kind from its name.
bool checkViewOptions(void* viewOptions, std::string& message) {
    ViewOptions& options = *static_cast<ViewOptions*>(viewOptions);
    // Both an absent -o and one with an empty value stop here, before the ending is looked at.
    if (!options.outputGiven || options.outputPath.empty()) {
        message = "no output given (-o charts.pdf or -o page-%03d.png)";
        return false;
    }
    // A PDF name is not parsed for a page number, so a '%' in it is left as it stands.
    if (endsWith(options.outputPath, ".pdf")) {
        options.output = OutputKind::pdf;
    } else if (endsWith(options.outputPath, ".png")) {
        options.output = OutputKind::png;
        // The parser supplies the message when the name misuses '%', such as one with two page
        // numbers.
        if (!parseOutputName(options.outputPath, options.pngName, message)) return false;
    } else {
        message = "the output name must end in .pdf or .png";
        return false;
    }
    return true;
}

}  // namespace

// The members are given by position, so their order must follow the declaration of JobTool.
const JobTool viewTool = {"tovanview", viewUsage, "drawn", true, readViewOption, checkViewOptions};

}  // namespace tovan
