// Table tags: the four letters that name a table of a font file ("glyf", "OS/2", "cvt "),
// as the one big-endian 32-bit number that a table directory holds.
#pragma once

#include <array>
#include <cstdint>

namespace tovan {

// The tag of the table named by four letters: tableTag("glyf").
constexpr std::uint32_t tableTag(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

// The four letters of a tag, first letter first.
constexpr std::array<char, 4> tableTagLetters(std::uint32_t tag) {
    return {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8),
            static_cast<char>(tag)};
}

}  // namespace tovan
