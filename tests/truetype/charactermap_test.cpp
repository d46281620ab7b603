// A registered font's character map as its caller sees it: the glyph of each code, and a
// caller's subtable put in place of the font's, checked as the font's own is and then used
// by every download and the width query exactly as a font's own subtable of that mapping.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/capture.h"
#include "truetype/cmap.h"
#include "libraryfixture.h"

namespace tovan::testing {
namespace {

using CallerCharacterMap = LibraryTest;

TEST_F(CallerCharacterMap, GivesTheGlyphOfEachCodeAndRefusesWhatARangeQueryRefuses) {
    MemoryFont font(minimalFont());
    const std::uint8_t handle = registered(font);
    std::array<std::uint16_t, 5> glyphs{9, 9, 9, 9, 9};
    ASSERT_TRUE(tovanttlib_GetGlyphs(handle, 0x40, 0x44, glyphs.data()));
    EXPECT_EQ(glyphs, (std::array<std::uint16_t, 5>{0, 1, 2, 3, 0}));

    EXPECT_FALSE(tovanttlib_GetGlyphs(handle, 0x45, 0x44, glyphs.data()));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidCharRange);
    EXPECT_FALSE(tovanttlib_GetGlyphs(handle, 0x40, 0x44, nullptr));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidWidthsPtr);
    EXPECT_FALSE(tovanttlib_GetGlyphs(static_cast<std::uint8_t>(handle + 1), 0x40, 0x44, glyphs.data()));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontHandle);
}

// Code 0xB0A1 to glyph 2, 0x41 to glyph 1, and the closing segment.
const Bytes twoByteSubtable = format4({{0x41, 0x41, static_cast<std::uint16_t>(1 - 0x41), 0},
                                       {0xB0A1, 0xB0A1, static_cast<std::uint16_t>(2 - 0xB0A1), 0},
                                       {0xFFFF, 0xFFFF, 1, 0}});

TEST_F(CallerCharacterMap, RefusesEachSubtableTheFontsOwnWouldFailWithAndKeepsTheFontsMap) {
    const auto withField = [](std::size_t at, std::uint16_t value) {
        Bytes subtable = twoByteSubtable;
        poke16(subtable, at, value);
        return subtable;
    };
    Bytes truncated = twoByteSubtable;
    truncated.pop_back();
    const struct {
        const char* name;
        Bytes subtable;
    } cases[] = {
        {"format 6", withField(0, 6)},
        {"length field of 25", withField(2, 25)},
        {"length field beyond the bytes given", truncated},
        {"language 1", withField(4, 1)},
        {"odd segCountX2", withField(6, 5)},
        {"more segments than the bytes hold", withField(6, 40)},
        {"a segment ending before it starts", withField(14 + 2 + 6, 0xB0A2)},
        {"segments covering all 65,536 codes", format4({{0, 0xFFFF, 0, 0}})},
        {"fewer bytes than the subtable's header", Bytes{0, 4, 0}},
    };
    MemoryFont font(minimalFont());
    const std::uint8_t handle = registered(font);
    for (const auto& c : cases) {
        EXPECT_FALSE(tovanttlib_SetCharacterMap(handle, c.subtable.data(), static_cast<std::uint32_t>(c.subtable.size()), 579))
            << c.name;
        EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont) << c.name;
        EXPECT_EQ(recordOf(handle)->cmapInfo.mapping, 590u) << c.name;
        EXPECT_EQ(codeToGlyph(0x42, cmapViewOf(recordOf(handle)->cmapInfo), 3), 2) << c.name;
    }
    EXPECT_FALSE(tovanttlib_SetCharacterMap(handle, nullptr, 100, 579));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont);
    EXPECT_FALSE(tovanttlib_SetCharacterMap(static_cast<std::uint8_t>(handle + 1), twoByteSubtable.data(),
                                            static_cast<std::uint32_t>(twoByteSubtable.size()), 579));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontHandle);
}

// Everything the library writes and answers for a font: the header with its characters, the
// characters of every code, and the widths of every code across and down, with vertical forms.
std::string downloadsOf(std::uint8_t handle) {
    CapturedStream stream;
    EXPECT_TRUE(tovanttlib_DownloadFont(stream, handle, "Caller"));
    const Bytes bytes = stream.written();
    std::string all(bytes.begin(), bytes.end());
    std::vector<std::uint16_t> widths(0x10000);
    for (std::uint8_t flags = 0; flags < 4; ++flags) {
        EXPECT_TRUE(tovanttlib_GetWidths(handle, 1000.0f, flags & 1, flags & 2, 0, 0xFFFF, widths.data()));
        all.append(reinterpret_cast<const char*>(widths.data()), widths.size() * 2);
    }
    return all;
}

SfntBuilder verticalFont(const Bytes& cmap) {
    SfntBuilder font = minimalFont();
    addVertical(font);
    poke16(font.data("vmtx"), 4, 777);  // glyph 1 stands taller than it is wide
    poke16(font.data("hmtx"), 4, 555);
    font.set("cmap", cmap);
    return font;
}

TEST_F(CallerCharacterMap, AFontGivenASubtableDownloadsAsAFontOfItsOwnSubtableInThatMapping) {
    const struct {
        std::uint32_t mapping;
        std::uint16_t encoding;  // of the font whose own subtable is in the mapping
    } cases[] = {{619, 2}, {643, 3}, {596, 4}, {616, 5}, {590, 1}, {579, 3}, {680, 5}};
    for (const auto& c : cases) {
        MemoryFont own(verticalFont(cmapTable({{3, c.encoding, twoByteSubtable}})));
        const std::string expected = downloadsOf(registered(own));

        MemoryFont unicode(verticalFont(unicodeCmap()));
        const std::uint8_t handle = registered(unicode);
        ASSERT_TRUE(tovanttlib_SetCharacterMap(handle, twoByteSubtable.data(),
                                               static_cast<std::uint32_t>(twoByteSubtable.size()), c.mapping))
            << c.mapping;
        std::string converted = downloadsOf(handle);
        // GB 2312 and UHC have no encoding of their own: their fonts differ from those of
        // the PRC and Wansung encodings only in the number the descriptor carries.
        const std::size_t descriptorMapping = converted.find(std::string("\x00\x00", 2) + char(c.mapping >> 8) +
                                                             char(c.mapping & 0xFF) + "\x01\x00\x00\x03");
        ASSERT_NE(descriptorMapping, std::string::npos) << c.mapping << ": the descriptor with 3 codes";
        if (c.mapping == 579 || c.mapping == 680) {
            const std::uint32_t ownMapping = c.mapping == 579 ? 643 : 616;
            converted[descriptorMapping + 2] = static_cast<char>(ownMapping >> 8);
            converted[descriptorMapping + 3] = static_cast<char>(ownMapping & 0xFF);
        }
        EXPECT_EQ(converted, expected) << c.mapping;
        tovanttlib_RemoveFont(handle);
    }
}

}  // namespace
}  // namespace tovan::testing
