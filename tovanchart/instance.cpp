// The -n choice read, and checked against the font's design space.
#include "tovanchart/instance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sfnt/tags.h"

namespace tovan {

namespace {

// False for empty text, so parseInstanceChoice takes an empty value as a name and not as number 0.
bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A decimal number as users write it: an optional sign, digits with an optional fraction.
std::optional<double> parseDecimal(std::string_view text) {
    // strtod needs a terminating null, which a view into a longer text lacks: in
    // "wght=700,wdth=75" the value 700 is followed by a comma.
    const std::string copy(text);
    // strtod alone would also take leading spaces, hexadecimal, exponents, "inf" and "nan"; this
    // set of characters keeps them out, so "1e3" is refused.
    if (copy.empty() || copy.find_first_not_of("+-.0123456789") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // Signs and points in the wrong place, as in "1-2" or "1.2.3", stop strtod before the end; a
    // run of digits too long for a double comes back infinite.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Splits at the first '='; a second one lands in the value, where parseDecimal refuses it.
std::optional<InstanceChoice::AxisValue> parseAxisValue(std::string_view pair) {
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view tag = pair.substr(0, equals);
    const std::string_view text = pair.substr(equals + 1);
    if (tag.empty() || tag.size() > 4) return std::nullopt;
    std::uint32_t value = 0;
    // Packs the letters with the first in the highest byte, spaces filling a short tag: "wg"
    // becomes 0x77672020, which compares equal to an axis tag padded the same way.
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = i < tag.size() ? tag[i] : ' ';
        if (c < 0x20 || c > 0x7E) return std::nullopt;
        value = value << 8 | static_cast<std::uint8_t>(c);
    }
    const auto number = parseDecimal(text);
    if (!number) return std::nullopt;
    // The text remains a view into the caller's string, which must outlive the choice.
    return InstanceChoice::AxisValue{value, *number, text};
}

}  // namespace

std::optional<InstanceChoice> parseInstanceChoice(std::string_view text) {
    InstanceChoice choice;
    if (isDigits(text)) {
        // Held at 4294967296 at each digit, so a long number cannot wrap round to a valid one;
        // that value is above any 32-bit count, and ten times it still fits 64 bits.
        for (const char c : text) choice.number = std::min<std::uint64_t>(choice.number * 10 + (c - '0'), UINT32_MAX + 1ull);
        return choice;
    }
    if (text.find('=') == std::string_view::npos) {
        choice.kind = InstanceChoice::Kind::name;
        choice.name = text;
        return choice;
    }
    choice.kind = InstanceChoice::Kind::location;
    // One pair a turn. An empty piece has no '=', so a trailing or doubled comma makes the whole
    // location malformed.
    while (true) {
        const std::size_t comma = text.find(',');
        const auto axis = parseAxisValue(text.substr(0, comma));
        if (!axis) return std::nullopt;
        choice.location.push_back(*axis);
        if (comma == std::string_view::npos) return choice;
        text.remove_prefix(comma + 1);
    }
}

std::string tagText(std::uint32_t tag) {
    const auto letters = tableTagLetters(tag);
    std::string text(letters.begin(), letters.end());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

namespace {

// An unnamed instance goes by its number counted from 1, the one that -n accepts: index 2 gives
// "3".
std::string instanceName(const DesignSpace& space, std::size_t index) {
    const std::string& name = space.instances[index].name;
    return name.empty() ? std::to_string(index + 1) : name;
}

}  // namespace

// A number or name sets only `namedInstance`, a location only `coordinates`. The coordinates are
// appended, so they must be empty on entry; after a refusal they may be partly filled.
bool choosePoint(const DesignSpace& space, const InstanceChoice& choice, const Options& options,
                 InstanceRequest& request, std::string& label) {
    const char* path = options.trueTypeName;
    const auto count = static_cast<unsigned>(space.instances.size());
    switch (choice.kind) {
        case InstanceChoice::Kind::number:
            // Numbers count from 1, so with three instances 3 passes and 4 is refused. 0 passes
            // too and leaves the label as it was.
            if (choice.number > count) {
                std::fprintf(stderr, "client: %s has %u named instances; there is no instance %s\n", path, count,
                             options.instance);
                return false;
            }
            request.namedInstance = static_cast<std::uint32_t>(choice.number);
            if (choice.number != 0) label = instanceName(space, choice.number - 1);
            return true;
        case InstanceChoice::Kind::name:
            // The match is exact, case included, and the first instance of that name wins; a later
            // namesake can still be chosen by its number.
            for (std::size_t i = 0; i < space.instances.size(); ++i) {
                if (space.instances[i].name == choice.name) {
                    request.namedInstance = static_cast<std::uint32_t>(i + 1);
                    label = space.instances[i].name;
                    return true;
                }
            }
            {
                std::string names;
                for (std::size_t i = 0; i < space.instances.size(); ++i) {
                    names += (i == 0 ? "" : ", ") + instanceName(space, i);
                }
                std::fprintf(stderr, "client: %s has no instance named '%s'; its instances: %s\n", path, options.instance,
                             names.empty() ? "none" : names.c_str());
            }
            return false;
        case InstanceChoice::Kind::location:
            // Starting from the defaults, in the order of `space.axes`, lets one index serve both
            // lists and leaves axes not named at their default: with wght 400 and wdth 100,
            // "wdth=75" gives 400, 75.
            for (const VariationAxis& axis : space.axes) request.coordinates.push_back(axis.defaultValue);
            for (const InstanceChoice::AxisValue& given : choice.location) {
                std::size_t a = 0;
                while (a < space.axes.size() && space.axes[a].tag != given.tag) ++a;
                if (a == space.axes.size()) {
                    std::string axes;
                    for (const VariationAxis& axis : space.axes) axes += (axes.empty() ? "" : ", ") + tagText(axis.tag);
                    std::fprintf(stderr, "client: %s has no axis '%s'; its axes: %s\n", path, tagText(given.tag).c_str(),
                                 axes.c_str());
                    return false;
                }
                const VariationAxis& axis = space.axes[a];
                // Both ends of the range are allowed; a value outside is refused, not clamped.
                if (given.value < axis.minimum || given.value > axis.maximum) {
                    // The value is printed with its length because the view is not
                    // null-terminated.
                    std::fprintf(stderr, "client: %s: axis %s runs from %g to %g, not %.*s\n", path,
                                 tagText(axis.tag).c_str(), axis.minimum, axis.maximum,
                                 static_cast<int>(given.text.size()), given.text.data());
                    return false;
                }
                // A tag given twice overwrites here, so the last value stands, though each one had
                // to pass the range check.
                request.coordinates[a] = given.value;
            }
            label = options.instance;
            return true;
    }
    return false;
}

}  // namespace tovan
