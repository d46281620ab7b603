// Facts about Unicode code points, from the Unicode Character Database as ICU carries it, in
// a module of their own: the chart tool loads it only for the code-chart layout, so that the
// runs that need no Unicode data neither link ICU nor pay for loading it. The module hands
// out one table of plain functions that fill the caller's buffers, so that nothing of C++
// crosses between the tool and the module.
#pragma once

#include <cstdint>

namespace tovan {

// What a code point is, as a chart shows it.
enum class CharacterKind : std::uint8_t {
    unassigned,  // no character (general category Cn: unassigned codes and noncharacters)
    graphic,     // a character that prints as a glyph of its own
    mark,        // a combining mark that stands on another character (Mn, Me)
    invisible,   // a space or an invisible format character (Zs, Zl, Zp, Cf)
    control,     // a control code (Cc)
    privateUse,  // a private-use character (Co)
    surrogate,   // a surrogate code point (Cs)
};

// The text of a name: its length, and whether the name is made from the code point itself
// ("CJK UNIFIED IDEOGRAPH-4E00", "HANGUL SYLLABLE GA"), as a names list leaves out.
struct NameText {
    std::uint32_t length;  // 0 when the code point has no name (controls, private use, unassigned)
    bool derived;
};

struct UnicodeFacts {
    std::uint32_t interfaceVersion;
    const char* unicodeVersion;  // "15.0"
    CharacterKind (*kindOf)(std::uint32_t codePoint);
    // The name of `codePoint`, as ASCII, into `text` (`capacity` bytes, the last one the
    // terminating zero); cut short when it does not fit.
    NameText (*nameOf)(std::uint32_t codePoint, char* text, std::uint32_t capacity);
    // The number of the Unicode block that holds `codePoint`, 0 for a code point in none.
    std::uint32_t (*blockOf)(std::uint32_t codePoint);
    // The name of block `block` as the database spells it ("Latin Extended-B", "Latin-1
    // Supplement"), into `text` as nameOf fills it; returns its length, 0 for no block.
    std::uint32_t (*blockName)(std::uint32_t block, char* text, std::uint32_t capacity);
};

inline constexpr std::uint32_t unicodeFactsInterface = 1;
inline constexpr const char* unicodeFactsModule = "tovanunicode.so";
inline constexpr const char* unicodeFactsSymbol = "tovanUnicodeFacts";

}  // namespace tovan
