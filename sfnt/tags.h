// Table tags: the four letters that name a table of a font file ("glyf", "OS/2", "cvt "),
// as the one big-endian 32-bit number that a table directory holds; and the sets of tables
// that a font made from a face's outlines writes anew or leaves out, which the converter and
// the listing of such a face share.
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

// The tables every font built from a face's outlines writes anew: its glyphs, their places
// and their limits.
inline constexpr std::array glyphTableTags{tableTag("glyf"), tableTag("loca"), tableTag("maxp")};
// The tables of PostScript outlines, and the signature over the old bytes: no font with
// converted outlines keeps them.
inline constexpr std::array postScriptTableTags{tableTag("CFF "), tableTag("CFF2"), tableTag("VORG"), tableTag("DSIG")};

// Two lists of tags as one, for the tables a build leaves out of its copy.
template <std::size_t first, std::size_t second>
constexpr std::array<std::uint32_t, first + second> joinedTags(const std::array<std::uint32_t, first>& a,
                                                               const std::array<std::uint32_t, second>& b) {
    std::array<std::uint32_t, first + second> tags{};
    for (std::size_t i = 0; i < first; ++i) tags[i] = a[i];
    for (std::size_t i = 0; i < second; ++i) tags[first + i] = b[i];
    return tags;
}

// What a conversion of a face's PostScript outlines leaves out of its copy of the face's tables:
// the outlines' own tables, and the glyph tables it writes anew. Every other table goes over
// byte for byte.
inline constexpr auto postScriptConversionLeftOut = joinedTags(postScriptTableTags, glyphTableTags);

}  // namespace tovan
