// UTF-16 name text to UTF-8, each surrogate pair read through the bounded reader.
#include "sfnt/nametext.h"

#include <cstdint>

namespace tovan {

// Walks the text one 16-bit unit at a time, joins a high and a low surrogate into one code point,
// and appends each code point as one to four UTF-8 bytes.
std::string utf8FromUtf16(ByteView text) {
    std::string result;
    for (std::size_t at = 0; text.has(at, 2); at += 2) {
        std::uint32_t code = *text.u16(at);
        if (code >= 0xD800 && code < 0xDC00 && text.has(at + 2, 2)) {
            const std::uint32_t low = *text.u16(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which is written as F0 9F 98
                // 80.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                // The second unit is skipped only when it completed a pair; otherwise the next
                // round reads it as a character of its own.
                at += 2;
            }
        }
        if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;  // a lone surrogate
        if (code < 0x80) {
            result += static_cast<char>(code);
        } else if (code < 0x800) {
            result += static_cast<char>(0xC0 | code >> 6);
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            result += static_cast<char>(0xE0 | code >> 12);
            result += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | code >> 18);
            result += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            result += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return result;
}

}  // namespace tovan
