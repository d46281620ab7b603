// Variable fonts in a run: what -n names (a named instance by its number or its name, or a
// location axis by axis), and the point of the font's design space it comes to, refused
// with one line when the font lacks it. The preparation of the font asks the converter for
// the design space and has it make the instance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "otfconvert/instance.h"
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

// A tag as its letters, without the spaces that pad a short one (an axis's, as -n names it).
std::string tagText(std::uint32_t tag);

// Reads the value of -n: digits alone are a number, text with '=' a location of
// tag=value pairs apart by commas (a tag of one to four letters, padded with spaces; a
// decimal value), anything else a name. Empty when a location is malformed.
std::optional<InstanceChoice> parseInstanceChoice(std::string_view text);

// The point of `space` that `choice` names, and its text for the console (the instance's
// name, or the location as given); false after printing why the font lacks it.
bool choosePoint(const DesignSpace& space, const InstanceChoice& choice, const Options& options,
                 InstanceRequest& request, std::string& label);

}  // namespace tovan
