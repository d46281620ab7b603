// Bitmap fonts for the tests of their conversion, and the check of a converted one: a small
// BDF font written here (a glyph with a hole, glyphs whose pixels touch only diagonally, one
// that touches itself so, an empty one, one reaching below the baseline and left of its
// origin), the PCF form of it made with bdftopcf where that is installed, and gzip-compressed
// copies; and the pixels of every glyph of a converted font, drawn by FreeType at the
// strike's own size without hinting, compared with the source's bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "otfconvert/freetypeface.h"
#include "hostilefonts.h"
#include "sfnt/cmapwriter.h"
#include "sfnt/directory.h"
#include "sfnt/writer.h"

namespace tovan::testing {

// One glyph of the BDF fixture: its code, advance, box (width, height, x and y offset) and
// rows of pixels ('#' inked) from the top.
struct BdfGlyph {
    const char* name;
    int code;
    int advance;
    int width, height, xOffset, yOffset;
    std::vector<std::string> rows;
};

inline const std::vector<BdfGlyph>& fixtureGlyphs() {
    static const std::vector<BdfGlyph> glyphs = {
        {"space", 0x20, 6, 1, 1, 0, 0, {"."}},  // an empty bitmap
        {"O", 0x4F, 6, 5, 7, 0, 0, {".###.", "#...#", "#...#", "#.#.#", "#...#", "#...#", ".###."}},  // a hole, and a dot in it
        {"X", 0x58, 6, 5, 5, 0, 0, {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},  // only diagonal contacts
        {"checker", 0x23, 6, 4, 4, 0, 0, {"#.#.", ".#.#", "#.#.", ".#.#"}},
        // One region that touches itself at a corner, closing a hole off diagonally.
        {"c", 0x63, 6, 4, 4, 0, 0, {"###.", "#..#", "#..#", "####"}},
        {"g", 0x67, 5, 5, 6, -1, -2, {".####", "#...#", "#...#", ".####", "....#", "####."}},  // below and left
        {"bar", 0x7C, 3, 1, 10, 1, -2, {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#"}},
    };
    return glyphs;
}

// The fixture as BDF text, in the registry and encoding given, each glyph at its code plus `codeShift`.
inline std::string fixtureBdf(const std::string& registry = "ISO10646", const std::string& encoding = "1",
                              int codeShift = 0) {
    std::string text = "STARTFONT 2.1\nFONT -test-pixels-medium-r-normal--10-100-75-75-c-60-" + registry + "-" +
                       encoding + "\nSIZE 10 75 75\nFONTBOUNDINGBOX 6 10 -1 -2\nSTARTPROPERTIES 7\n" +
                       "FAMILY_NAME \"Pixels\"\nWEIGHT_NAME \"Medium\"\nPIXEL_SIZE 10\nFONT_ASCENT 8\nFONT_DESCENT 2\n" +
                       "CHARSET_REGISTRY \"" + registry + "\"\nCHARSET_ENCODING \"" + encoding + "\"\nENDPROPERTIES\n" +
                       "CHARS " + std::to_string(fixtureGlyphs().size()) + "\n";
    for (const BdfGlyph& g : fixtureGlyphs()) {
        text += "STARTCHAR " + std::string(g.name) + "\nENCODING " + std::to_string(g.code + codeShift) +
                "\nSWIDTH 600 0\nDWIDTH " + std::to_string(g.advance) + " 0\nBBX " + std::to_string(g.width) + " " +
                std::to_string(g.height) + " " + std::to_string(g.xOffset) + " " + std::to_string(g.yOffset) +
                "\nBITMAP\n";
        for (const std::string& row : g.rows) {
            unsigned value = 0;
            const std::size_t bytes = (row.size() + 7) / 8;
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (row[i] == '#') value |= 1u << (8 * bytes - 1 - i);
            }
            char hex[8];
            std::snprintf(hex, sizeof hex, "%0*X", static_cast<int>(2 * bytes), value);
            text += std::string(hex) + "\n";
        }
        text += "ENDCHAR\n";
    }
    return text + "ENDFONT\n";
}

inline void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

inline constexpr const char* bdftopcfPath = "/usr/bin/bdftopcf";

// The PCF form of the BDF font at `bdf`, made by bdftopcf; empty when it is not installed.
inline std::string pcfOf(const std::string& bdf) {
    if (!std::filesystem::exists(bdftopcfPath)) return {};
    const std::string pcf = bdf.substr(0, bdf.rfind('.')) + ".pcf";
    const std::string command = std::string(bdftopcfPath) + " -o '" + pcf + "' '" + bdf + "'";
    return std::system(command.c_str()) == 0 ? pcf : std::string();
}

// The sfnt font of bitmap strikes (strikes.ttf: glyph 1 "A", glyph 2 "x") with a Windows symbol
// map in place of its Unicode one, as symbol fonts have them: A at 0xF041 and x at 0xF078,
// and x also at 0x78, as old symbol fonts list their codes. Written to `path`; false when the
// fixture cannot be read.
inline bool writeSymbolStrikes(const std::string& path) {
    std::ifstream in(std::string(BITMAP_FIXTURES) + "/strikes.ttf", std::ios::binary);
    const std::vector<std::uint8_t> source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ByteView view(source);
    const auto directory = TableDirectory::read(view);
    if (!directory || !directory->find(tableTag("cmap"))) return false;
    ByteBuffer font;
    SfntWriter writer(font, directory->size());
    for (std::uint16_t i = 0; i < directory->size(); ++i) {
        const TableRecord record = directory->record(i);
        if (record.tag == tableTag("cmap")) continue;
        const auto body = view.slice(record.offset, record.length);
        if (!body) return false;
        writer.addTable(record.tag, *body);
    }
    const CodeGlyph codes[] = {{0x78, 2}, {0xF041, 1}, {0xF078, 2}};
    if (writeFontCmapTable(writer, codes, {}, true) != CmapWrite::written || !writer.finish()) return false;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(font.view().bytes().data()),
                                                 static_cast<std::streamsize>(font.size()));
    return true;
}

// The inked pixels of a glyph image, by x to the right and y up (the pixel above the
// baseline is row 0).
using Pixels = std::set<std::pair<int, int>>;

inline bool inkedPixel(const FT_Bitmap& bitmap, int row, int column) {
    const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (line[column / 8] & (0x80 >> (column % 8))) != 0;
    return line[column] * 2 >= (bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255);
}

inline Pixels pixelsOf(FT_GlyphSlot slot) {
    Pixels pixels;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (int r = 0; r < static_cast<int>(bitmap.rows); ++r) {
        for (int c = 0; c < static_cast<int>(bitmap.width); ++c) {
            if (inkedPixel(bitmap, r, c)) pixels.insert({slot->bitmap_left + c, slot->bitmap_top - 1 - r});
        }
    }
    return pixels;
}

// The glyphs to compare: every one, or those the source's Unicode map reaches (a font
// rebuilt from a job holds only the glyphs of the codes the job downloads).
enum class Compared { everyGlyph, mappedGlyphs };

// Every glyph of `converted`, drawn unhinted at the pixel size of the source's strike
// `strike`, is exactly the source's bitmap: each pixel either wholly inked or blank, the same
// pixels inked, the same advance. Every code of the source's Unicode map leads to the same glyph.
inline void expectSamePixels(FT_Face source, FT_Int strike, std::span<const std::uint8_t> converted,
                             Compared compared = Compared::everyGlyph) {
    ASSERT_EQ(FT_Select_Size(source, strike), 0);
    FreeTypeFace font(converted);
    ASSERT_TRUE(font) << "FreeType does not open the converted font";
    FT_Face copy = font.get();
    ASSERT_EQ(copy->num_glyphs, source->num_glyphs);
    const FT_UInt ppem = source->size->metrics.y_ppem;
    ASSERT_EQ(FT_Set_Pixel_Sizes(copy, 0, ppem), 0);
    EXPECT_EQ(copy->units_per_EM % ppem, 0) << "a pixel is not a whole number of units";
    std::set<FT_UInt> glyphs;
    if (compared == Compared::everyGlyph) {
        for (FT_UInt glyph = 0; glyph < static_cast<FT_UInt>(source->num_glyphs); ++glyph) glyphs.insert(glyph);
    } else if (FT_Select_Charmap(source, FT_ENCODING_UNICODE) == 0) {
        FT_UInt glyph = 0;
        for (FT_ULong code = FT_Get_First_Char(source, &glyph); glyph != 0; code = FT_Get_Next_Char(source, code, &glyph)) {
            if (code < 0xFFFF) glyphs.insert(glyph);
        }
    }
    int mismatches = 0;
    for (const FT_UInt glyph : glyphs) {
        if (mismatches >= 10) break;
        // A glyph the strike has no image of is empty, with no advance.
        const bool drawn = FT_Load_Glyph(source, glyph, FT_LOAD_DEFAULT) == 0;
        const Pixels expected = drawn ? pixelsOf(source->glyph) : Pixels();
        const FT_Pos advance = drawn ? source->glyph->advance.x : 0;
        ASSERT_EQ(FT_Load_Glyph(copy, glyph, FT_LOAD_NO_HINTING), 0) << "glyph " << glyph;
        EXPECT_EQ(copy->glyph->advance.x, (advance + 32) / 64 * 64) << "glyph " << glyph;
        ASSERT_EQ(FT_Render_Glyph(copy->glyph, FT_RENDER_MODE_NORMAL), 0);
        const FT_Bitmap& bitmap = copy->glyph->bitmap;
        bool whole = true;
        for (unsigned r = 0; r < bitmap.rows; ++r) {
            for (unsigned c = 0; c < bitmap.width; ++c) {
                const unsigned char value = bitmap.buffer[static_cast<std::ptrdiff_t>(r) * bitmap.pitch + c];
                whole = whole && (value == 0 || value == 255);
            }
        }
        const bool same = whole && pixelsOf(copy->glyph) == expected;
        EXPECT_TRUE(same) << "glyph " << glyph << ": " << (whole ? "other pixels" : "pixels partly covered");
        if (!same) ++mismatches;
    }
    if (FT_Select_Charmap(source, FT_ENCODING_UNICODE) != 0) return;
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(source, &glyph); glyph != 0; code = FT_Get_Next_Char(source, code, &glyph)) {
        if (code < 0xFFFF) {
            EXPECT_EQ(FT_Get_Char_Index(copy, code), glyph) << "code " << code;
        }
    }
}

}  // namespace tovan::testing
