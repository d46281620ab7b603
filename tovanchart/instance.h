// Variable fonts in a run: the instance asked for with -n, chosen from the font's own axes
// and named instances or refused, then made into a static TrueType font that the run
// downloads in place of the file; without -n, one line noting that the font is variable.
// Taken before the output is created, so that a refusal leaves none behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tovanchart/fontfile.h"
#include "tovanchart/options.h"

namespace tovan {

// What -n names: a named instance by its number (0: the default outlines) or its name, or
// a location given axis by axis.
struct InstanceChoice {
    struct AxisValue {
        std::uint32_t tag;
        double value;
        std::string_view text;  // as given
    };
    enum class Kind { number, name, location } kind = Kind::number;
    std::uint64_t number = 0;           // saturates far beyond any font's count
    std::string_view name;
    std::vector<AxisValue> location;    // in the order given; a tag given twice counts as given last
};

// Reads the value of -n: digits alone are a number, text with '=' a location of
// tag=value pairs apart by commas (a tag of one to four letters, padded with spaces; a
// decimal value), anything else a name. Empty when a location is malformed.
std::optional<InstanceChoice> parseInstanceChoice(std::string_view text);

// True when face `faceIndex` of the file (the font itself when it is no collection) lists an
// fvar table in its directory: the one sign of a variable font that needs no FreeType.
bool listsVariations(FontFile& font, std::uint32_t faceIndex);

// With -n, refuses a font that is not variable and an instance or location it lacks, or
// makes the instance and has `font` serve it, printing what it made; without -n, notes a
// variable font. False after printing why.
bool prepareInstance(FontFile& font, const Options& options);

}  // namespace tovan
