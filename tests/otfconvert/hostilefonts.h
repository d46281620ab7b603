// Bitmap fonts written for the tests and the benchmarks alike, which need no test framework:
// a compressed copy of a file, and a small font whose outlines are hostile in size.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace tovan::testing {

// `path` gzip-compressed into `path`.gz; returns the new name.
inline std::string gzipCopy(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string compressed = path + ".gz";
    gzFile out = gzopen(compressed.c_str(), "wb9");
    gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(out);
    return compressed;
}

// A hostile bitmap font: `glyphs` glyphs, each the same 44 x 44 checkerboard, at codes from
// 0x20 (past the surrogates). Its 968 inked pixels of a glyph meet only at their corners, so
// each is a contour of its own: some 10 KB of outlines a glyph from 242 bytes of bitmap, and
// gzip-compressed the font is small. 65,000 of them (126 million pixels) make 480 KB compressed.
inline std::string checkerboardBdf(int glyphs) {
    constexpr int size = 44;
    std::string bitmap;
    for (int r = 0; r < size; ++r) {
        char hex[16];
        std::uint64_t bits = 0;
        for (int c = 0; c < size; ++c) bits = bits << 1 | ((r + c) % 2 == 0 ? 1u : 0u);
        std::snprintf(hex, sizeof hex, "%012llX\n", static_cast<unsigned long long>(bits << 4));
        bitmap += hex;
    }
    std::string text = "STARTFONT 2.1\nFONT -test-checkerboard-medium-r-normal--44-440-75-75-c-440-ISO10646-1\n"
                       "SIZE 44 75 75\nFONTBOUNDINGBOX 44 44 0 -4\nSTARTPROPERTIES 5\nFAMILY_NAME \"Checkerboard\"\n"
                       "FONT_ASCENT 40\nFONT_DESCENT 4\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
                       "ENDPROPERTIES\nCHARS " + std::to_string(glyphs) + "\n";
    for (int i = 0; i < glyphs; ++i) {
        const int code = 0x20 + i < 0xD800 ? 0x20 + i : 0xE000 + i - (0xD800 - 0x20);
        text += "STARTCHAR g" + std::to_string(i) + "\nENCODING " + std::to_string(code) +
                "\nSWIDTH 1000 0\nDWIDTH 44 0\nBBX 44 44 0 -4\nBITMAP\n" + bitmap + "ENDCHAR\n";
    }
    return text + "ENDFONT\n";
}

}  // namespace tovan::testing
