// The name of a PNG output, which carries the page number: the user's text with exactly
// one integer conversion in it, as "page-%03d.png". The text is never used as a format
// string: it is parsed here into the parts around the number, and the number is written
// between them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovan {

struct OutputName {
    std::string before;      // the text before the number, "%%" already made '%'
    std::string after;
    bool numbered = false;   // false for a name without a conversion
    bool zeroFill = false;   // %03d
    std::uint8_t width = 0;  // the least digit count, at most maxNumberWidth
};

inline constexpr std::uint8_t maxNumberWidth = 10;

// Accepts "%%" anywhere and at most one conversion of the form %[0][width](d|i|u); false,
// with a message, for any other use of '%'.
bool parseOutputName(std::string_view text, OutputName& name, std::string& message);

// The name of page `number`.
std::string outputNameOf(const OutputName& name, std::uint32_t number);

}  // namespace tovan
