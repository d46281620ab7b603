// The soft fonts of the planes beyond the BMP, named in one place for the tool that writes
// them and the readers that take them apart. The printer knows a soft font's characters by
// 16-bit codes, so a job that downloads codes beyond U+FFFF puts the characters of each plane
// in a soft font of their own, under each code's low 16 bits. Plane 0's font keeps the name
// the user gave; plane p's font (p = 1 to 16) adds " U+", p in upper-case hexadecimal and
// "xxxx": "Math U+1xxxx" holds U+10000 to U+1FFFF of the font "Math", "Math U+10xxxx" plane
// 16. The name is the only thing in a job that tells a font's plane.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "sfnt/unicode.h"

namespace tovan {

// The name of plane `plane`'s soft font of the font named `fontName`.
inline std::string planeFontName(std::string_view fontName, std::uint8_t plane) {
    std::string name(fontName);
    if (plane == 0) return name;
    static constexpr char digits[] = "0123456789ABCDEF";
    name += " U+";
    if (plane >= 16) name += digits[plane >> 4];
    name += digits[plane & 0xF];
    return name + "xxxx";
}

// The plane of a soft font by its name: 1 to 16 for a name that planeFontName makes (after
// at least one character of the name given), 0 for every other name.
inline std::uint8_t planeOfFontName(std::string_view name) {
    constexpr std::string_view tail = "xxxx";
    constexpr std::string_view lead = " U+";
    if (name.size() < 1 + lead.size() + 1 + tail.size() || !name.ends_with(tail)) return 0;
    name.remove_suffix(tail.size());
    // One or two upper-case hexadecimal digits, without a leading zero.
    unsigned plane = 0;
    std::size_t digits = 0;
    while (digits < 2 && digits < name.size()) {
        const char c = name[name.size() - 1 - digits];
        const bool decimal = c >= '0' && c <= '9', letter = c >= 'A' && c <= 'F';
        if (!decimal && !letter) break;
        plane += static_cast<unsigned>(decimal ? c - '0' : c - 'A' + 10) << (4 * digits);
        ++digits;
    }
    if (digits == 0 || plane == 0 || plane > lastPlane || (digits == 2 && plane < 16)) return 0;
    name.remove_suffix(digits);
    if (name.size() < lead.size() + 1 || !name.ends_with(lead)) return 0;
    return static_cast<std::uint8_t>(plane);
}

// The codes of plane `plane`, for people reading a job: "U+10000 to U+1FFFF".
inline std::string planeCodeRange(std::uint8_t plane) {
    char text[24];
    std::snprintf(text, sizeof text, "U+%X0000 to U+%XFFFF", static_cast<unsigned>(plane), static_cast<unsigned>(plane));
    return text;
}

}  // namespace tovan
