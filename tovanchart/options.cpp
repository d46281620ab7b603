// Option parsing and the usage text of the chart tool.
#include "tovanchart/options.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "jobreader/planefont.h"
#include "tovanchart/blocks.h"
#include "tovanchart/legacymapping.h"
#include "tovanchart/unicodefacts.h"

namespace tovan {

namespace {

constexpr const char* optionList[] = {
    "Options:",
    "  -o s    Output File Name (required)",
    "  -f s    Device Font Name (OR Soft Font Name if used with -t) (required)",
    "  -m n    Mapping",
    "            Examples: 590 - Unicode      (18N)",
    "                      619 - Win31J       (19K)",
    "                      579 - GB-2312      (18C)",
    "                      643 - GBK          (20C)",
    "                      596 - BIG5         (18T)",
    "                      616 - KSC5601-1987 (19H)",
    "                      680 - UHC          (21H)",
    "            (default = 590)",
    "  -t n    TrueType font file to download and print with (optional)",
    "  -i n    Face of a font collection (.ttc) to print, from 0 (with -t; default = 0)",
    "  -n s    Instance of a variable font: its number from 1 (0 = default outlines),",
    "            its name (\"Condensed Light\") or a location (wght=650,wdth=80) (with -t)",
    "  -b n    Strike of a bitmap font, by its pixels per em (with -t; default = its largest)",
    "  -a n    First Block (default = 0): 0 to 0x10FF, or a code such as U+1F600",
    "  -z n    Last Block  (default = 255); every plane: -s -a 0 -z 0x10FF",
    "  -4      4-Up mode",
    "  -v      Perform vertical substitution",
    "  -r      Perform vertical rotation",
    "  -s      Only the blocks in which the font maps a code (with -t)",
    "  -e      Mark the cells of the codes the font does not map (with -t)",
    "  -p s    Paper: letter or a4 (default = letter)",
    "  -g      The font's glyphs by their numbers, glyph blocks -a to -z (default: every one)",
    "            instead of codes (with -t; not with -v, -r, -s, -e or a legacy mapping)",
    "  -u      Unicode code-chart layout: block names, grey unassigned codes, codes in",
    "            every cell, names lists and a first page with an index (implies -e)",
    "  -l      List the faces, instances and blocks of the font file (with -t; writes no job)",
    "  -h      Print This Help Message",
    "  --help     Print This Help Message on standard output",
    "  --version  Print the version",
};

// The papers -p names, and the media size each page then asks for.
struct PaperName {
    std::string_view name;
    MediaSize size;
};
constexpr PaperName paperNames[] = {{"letter", MediaSize::letter}, {"a4", MediaSize::a4}};

// The options that ask something of the TrueType font, and so need one.
struct TrueTypeFlag {
    char letter;
    bool Options::*set;
};
constexpr TrueTypeFlag trueTypeFlags[] = {
    {'s', &Options::mappedBlocksOnly},
    {'e', &Options::markUnmapped},
    {'i', &Options::faceIndexGiven},
    {'n', &Options::instanceGiven},
    {'l', &Options::listFaces},
    {'b', &Options::strikeGiven},
    {'g', &Options::glyphCharts},
};

// The options that ask for codes, which glyph charts (-g) do not have.
constexpr TrueTypeFlag codeFlags[] = {
    {'v', &Options::verticalSubstitution},
    {'r', &Options::verticalRotation},
    {'s', &Options::mappedBlocksOnly},
    {'e', &Options::markUnmapped},
};

// A number as users write it: decimal digits, or hexadecimal after 0x. Nothing else,
// no sign, and nothing above the maximum.
std::optional<unsigned> parseNumber(std::string_view text, unsigned maximum) {
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    unsigned long value = 0;
    for (const char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        value = value * base + digit;
        if (value > maximum) return std::nullopt;
    }
    return static_cast<unsigned>(value);
}

// Reads a numeric option's value into `target`; prints the refusal and gives false otherwise.
template <class T>
bool takeNumber(char letter, const char* value, unsigned maximum, T& target) {
    if (value == nullptr) {
        std::fprintf(stderr, "client: Option -%c needs a number from 0 to %u\n", letter, maximum);
        return false;
    }
    const auto number = parseNumber(value, maximum);
    if (!number) {
        std::fprintf(stderr, "client: Option -%c needs a number from 0 to %u, not '%s'\n", letter, maximum, value);
        return false;
    }
    target = static_cast<T>(*number);
    return true;
}

// A block as -a and -z take it: its number (0 to 0x10FF, as parseNumber reads it), or a
// code written U+ and hexadecimal digits (at most U+10FFFF), which stands for its block.
std::optional<unsigned> parseBlock(std::string_view text) {
    if (text.size() > 2 && (text[0] == 'U' || text[0] == 'u') && text[1] == '+') {
        text.remove_prefix(2);
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return std::nullopt;
        const std::string hex = "0x" + std::string(text);
        const auto code = parseNumber(hex, lastCodePoint);
        if (!code) return std::nullopt;
        return *code >> 8;
    }
    return parseNumber(text, lastChartBlock);
}

bool takeBlock(char letter, const char* value, std::uint16_t& target) {
    constexpr const char* what = "a block from 0 to 0x10FF or a code from U+0000 to U+10FFFF";
    if (value == nullptr) {
        std::fprintf(stderr, "client: Option -%c needs %s\n", letter, what);
        return false;
    }
    const auto block = parseBlock(value);
    if (!block) {
        std::fprintf(stderr, "client: Option -%c needs %s, not '%s'\n", letter, what, value);
        return false;
    }
    target = static_cast<std::uint16_t>(*block);
    return true;
}

// True when `text` is `name` in any case of its letters (`name` is lower-case).
bool namesIgnoringCase(std::string_view text, std::string_view name) {
    if (text.size() != name.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != name[i]) return false;
    }
    return true;
}

// Reads the value of -p, in any case, into `paper`; prints the refusal and gives false otherwise.
bool takePaper(const char* value, MediaSize& paper) {
    for (const PaperName& p : paperNames) {
        if (value != nullptr && namesIgnoringCase(value, p.name)) {
            paper = p.size;
            return true;
        }
    }
    if (value == nullptr) std::fprintf(stderr, "client: Option -p needs a paper: letter or a4\n");
    else std::fprintf(stderr, "client: Option -p needs a paper: letter or a4, not '%s'\n", value);
    return false;
}

}  // namespace

void printUsage(const char* programName, std::FILE* console) {
    std::fprintf(console, "%s V2.0\n", programName);
    std::fprintf(console, "Prints a chart of every character of a font, one page per 256-code block.\n");
    std::fprintf(console, "USAGE: %s -o s -f s [-t s -i n -n s -b n -m n -p s -a n -z n -4vrseguh]\n", programName);
    std::fprintf(console, "       %s -l -t s [-i n]\n", programName);
    for (const char* line : optionList) std::fprintf(console, "%s\n", line);
    std::fprintf(console, "\n");
}

std::optional<int> parseOptions(int argc, char** argv, Options& options) {
    const char* program = argv[0];
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] != '-') {
            printUsage(program);
            return 1;
        }
        // The long options the other tools take as well, each as a whole argument.
        if (std::string_view(argument) == "--help") {
            printUsage(program, stdout);
            return 0;
        }
        if (std::string_view(argument) == "--version") {
            std::printf("tovanchart V%s\n", TOVAN_VERSION);
            return 0;
        }
        const char letter = argument[1];
        // A value stands right after its letter or in the next argument; null when neither.
        const auto value = [&]() -> const char* {
            if (argument[2] != '\0') return argument + 2;
            return i + 1 < argc ? argv[++i] : nullptr;
        };
        switch (letter) {
            case 'o': options.outputName = value(); break;
            case 'f': options.fontName = value(); break;
            case 't': options.trueTypeName = value(); break;
            case 'i':
                if (!takeNumber(letter, value(), UINT32_MAX, options.faceIndex)) return 1;
                options.faceIndexGiven = true;
                break;
            case 'n':
                options.instance = value();
                if (options.instance == nullptr || options.instance[0] == '\0') {
                    std::fprintf(stderr, "client: Option -n needs an instance: a number, a name or tag=value pairs\n");
                    return 1;
                }
                options.instanceGiven = true;
                break;
            case 'b':
                if (!takeNumber(letter, value(), 65535, options.strikePixels)) return 1;
                options.strikeGiven = true;
                break;
            case 'm':
                if (!takeNumber(letter, value(), 65535, options.mapping)) return 1;
                break;
            case 'a':
                if (!takeBlock(letter, value(), options.firstBlock)) return 1;
                break;
            case 'z':
                if (!takeBlock(letter, value(), options.lastBlock)) return 1;
                options.lastBlockGiven = true;
                break;
            case '4': options.fourUp = true; break;
            case 'v': options.verticalSubstitution = true; break;
            case 'r': options.verticalRotation = true; break;
            case 's': options.mappedBlocksOnly = true; break;
            case 'e': options.markUnmapped = true; break;
            case 'p':
                if (!takePaper(value(), options.paper)) return 1;
                break;
            case 'l': options.listFaces = true; break;
            case 'u': options.codeCharts = true; break;
            case 'g': options.glyphCharts = true; break;
            case 'h': printUsage(program); return 0;
            default:
                std::fprintf(stderr, "%s: illegal option -%c\n", program, letter);
                printUsage(program);
                return 1;
        }
    }
    // A listing writes no job, and so needs no output or chart font.
    if (!options.listFaces && (options.outputName == nullptr || options.fontName == nullptr)) {
        std::fprintf(stderr, "client: -%c is required\n", options.outputName == nullptr ? 'o' : 'f');
        printUsage(program);
        return 1;
    }
    for (const TrueTypeFlag& flag : trueTypeFlags) {
        if (options.*flag.set && options.trueTypeName == nullptr) {
            std::fprintf(stderr, "client: Option -%c needs a TrueType font file (-t)\n", flag.letter);
            return 1;
        }
    }
    if (options.firstBlock > options.lastBlock) {
        std::fprintf(stderr, "\nError: First Block must be <= Last Block\n\n");
        return 1;
    }
    // Glyph charts show glyph numbers, of which a font has at most 65,535, under no code.
    if (options.glyphCharts) {
        for (const TrueTypeFlag& flag : codeFlags) {
            if (options.*flag.set) {
                std::fprintf(stderr, "client: Options -g and -%c cannot be used together: -%c needs codes, and -g charts glyphs\n",
                             flag.letter, flag.letter);
                return 1;
            }
        }
        if (const LegacyMapping* legacy = findLegacyMapping(options.mapping)) {
            std::fprintf(stderr, "client: Option -g cannot be used with mapping %u (%s): it charts glyphs, not its codes\n",
                         static_cast<unsigned>(legacy->number), legacy->name);
            return 1;
        }
        if (options.lastBlock > lastBmpBlock) {
            std::fprintf(stderr, "client: Option -g takes glyph blocks 0 to 0xFF (glyphs 0 to 65535)\n");
            return 1;
        }
    }
    // Codes beyond U+FFFF exist only in a downloaded font's own Unicode map.
    if (options.lastBlock > lastBmpBlock && options.trueTypeName == nullptr) {
        std::fprintf(stderr, "client: Blocks above 0xFF (codes from U+10000) need a TrueType font file (-t)\n");
        return 1;
    }
    if (options.lastBlock > lastBmpBlock && options.mapping != unicodeMappingNumber) {
        std::fprintf(stderr, "client: Blocks above 0xFF (codes from U+10000) need mapping 590, not %u\n",
                     static_cast<unsigned>(options.mapping));
        return 1;
    }
    // A code chart takes a page of its own, with its names list after it.
    if (options.codeCharts && options.fourUp) {
        std::fprintf(stderr, "client: Options -u and -4 cannot be used together: a code chart takes a whole page\n");
        return 1;
    }
    if (options.codeCharts && !buildHasUnicodeFacts()) {
        std::fprintf(stderr, "client: Option -u needs the Unicode data of ICU, which this build leaves out "
                             "(built without libicu-dev)\n");
        return 1;
    }
    if (options.fontName != nullptr && std::strlen(options.fontName) > maximumFontNameLength) {
        std::fprintf(stderr, "\nError: FontName too long\n\n");
        return 1;
    }
    // A job tells a soft font's plane by its name alone (planefont.h): a name that ends as a
    // plane's font is named would be read as that plane's font, and an empty one gives plane
    // fonts whose names read as no plane's.
    if (options.fontName != nullptr && options.fontName[0] == '\0') {
        std::fprintf(stderr, "client: Option -f needs a font name, not ''\n");
        return 1;
    }
    if (options.fontName != nullptr) {
        if (const std::uint8_t plane = planeOfFontName(options.fontName)) {
            std::fprintf(stderr, "client: Font name '%s' ends as the name of a plane's soft font: the job's readers "
                                 "would take it for plane %u's\n",
                         options.fontName, static_cast<unsigned>(plane));
            return 1;
        }
    }
    return std::nullopt;
}

}  // namespace tovan
