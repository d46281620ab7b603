// A small Type 1 font written by the tests, in the .pfa form: the clear-text dictionary with
// the font matrix, the font info and the encoding a case needs, then the private dictionary
// and the charstrings, eexec-encrypted and in hexadecimal. Each glyph is one box (or
// nothing), under the name and at the code the case gives it.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tovan::testing {

struct Type1Glyph {
    std::string name;
    int code = -1;  // in the font's own encoding; -1 when not encoded
    int advance = 500;
    int x = 0, y = 0, width = 0, height = 0;  // the box; none when width or height is 0
};

struct Type1Font {
    std::string fontName = "TestType";
    std::string fontMatrix = "0.001 0 0 0.001 0 0";
    std::string italicAngle = "0";
    std::vector<Type1Glyph> glyphs;  // after .notdef, which every font has first

    std::string pfa() const;
    void write(const std::string& path) const { std::ofstream(path, std::ios::binary) << pfa(); }
};

namespace type1detail {

// A charstring number in its shortest form.
inline void putNumber(std::string& out, int v) {
    if (v >= -107 && v <= 107) {
        out += static_cast<char>(v + 139);
    } else if (v >= 108 && v <= 1131) {
        out += static_cast<char>((v - 108) / 256 + 247);
        out += static_cast<char>((v - 108) % 256);
    } else if (v >= -1131 && v <= -108) {
        out += static_cast<char>((-v - 108) / 256 + 251);
        out += static_cast<char>((-v - 108) % 256);
    } else {
        out += static_cast<char>(255);
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(static_cast<std::uint32_t>(v) >> shift);
    }
}

// Type 1's encryption of `plain` with the key `r`, after `skip` leading zero bytes.
inline std::string encrypted(const std::string& plain, std::uint16_t r, std::size_t skip) {
    std::string out;
    const std::string text = std::string(skip, '\0') + plain;
    for (const char p : text) {
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(p) ^ (r >> 8));
        r = static_cast<std::uint16_t>((c + r) * 52845u + 22719u);
        out += static_cast<char>(c);
    }
    return out;
}

inline std::string charstring(const Type1Glyph& g) {
    enum : char { hsbw = 13, rlineto = 5, rmoveto = 21, closepath = 9, endchar = 14 };
    std::string s;
    putNumber(s, 0);
    putNumber(s, g.advance);
    s += hsbw;
    if (g.width != 0 && g.height != 0) {
        const int steps[][2] = {{g.x, g.y}, {g.width, 0}, {0, g.height}, {-g.width, 0}};
        for (int i = 0; i < 4; ++i) {
            putNumber(s, steps[i][0]);
            putNumber(s, steps[i][1]);
            s += i == 0 ? rmoveto : rlineto;
        }
        s += closepath;
    }
    s += endchar;
    return encrypted(s, 4330, 4);
}

}  // namespace type1detail

inline std::string Type1Font::pfa() const {
    using namespace type1detail;
    std::string text = "%!PS-AdobeFont-1.0: " + fontName + " 001.000\n";
    text += "12 dict begin\n/FontInfo 8 dict dup begin\n/version (001.000) readonly def\n";
    text += "/FullName (" + fontName + ") readonly def\n/FamilyName (" + fontName + ") readonly def\n";
    text += "/Weight (Regular) readonly def\n/ItalicAngle " + italicAngle + " def\n/isFixedPitch false def\n";
    text += "/UnderlinePosition -100 def\n/UnderlineThickness 50 def\nend readonly def\n";
    text += "/FontName /" + fontName + " def\n/PaintType 0 def\n/FontType 1 def\n";
    text += "/FontMatrix [" + fontMatrix + "] readonly def\n/FontBBox {0 -200 1000 800} readonly def\n";
    text += "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n";
    for (const Type1Glyph& g : glyphs) {
        if (g.code >= 0) text += "dup " + std::to_string(g.code) + " /" + g.name + " put\n";
    }
    text += "readonly def\ncurrentdict end\ncurrentfile eexec\n";

    std::string secret = "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
                         "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n"
                         "/BlueValues [] def\n/MinFeature{16 16}def\n/password 5839 def\n";
    secret += "2 index /CharStrings " + std::to_string(glyphs.size() + 1) + " dict dup begin\n";
    const auto addGlyph = [&](const Type1Glyph& g) {
        const std::string bytes = charstring(g);
        secret += "/" + g.name + " " + std::to_string(bytes.size()) + " RD " + bytes + " ND\n";
    };
    addGlyph({".notdef", -1, 250});
    for (const Type1Glyph& g : glyphs) addGlyph(g);
    secret += "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile closefile\n";

    const std::string cipher = encrypted(secret, 55665, 4);
    constexpr char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(cipher[i]);
        text += hex[c >> 4];
        text += hex[c & 15];
        if (i % 32 == 31) text += '\n';
    }
    text += '\n';
    for (int line = 0; line < 8; ++line) text += std::string(64, '0') + "\n";
    text += "cleartomark\n";
    return text;
}

}  // namespace tovan::testing
