// Real fonts against FreeType: DejaVu Sans registers with mapping 590 and its header
// values, and every code 0 to 0xFFFF maps to the glyph that FreeType's lookup in the
// font's (3, 1) character map gives; the characters downloaded from DejaVu Sans and from
// a font with vertical metrics and pairs carry the font's own outlines and metrics, and so
// do those of every face of two font collections; and the width query answers with
// FreeType's advances for every code of both fonts. Above U+FFFF, the codes of every plane
// of fonts with plane-1 and plane-2 codes are FreeType's of the (3, 10) character map, in
// the plane calls, the blocks, the plane fonts' characters and their widths.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_ADVANCES_H

#include <fstream>
#include <map>
#include <iterator>

#include <set>
#include <vector>

#include "support/freetype.h"
#include "truetype/cmap.h"
#include "truetype/horizontal.h"
#include "downloads.h"
#include "libraryfixture.h"

namespace tovan::testing {
namespace {

constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* gbsn00lp = "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf";
// Collections: AR PL UMing holds four faces with vertical metrics; of the three faces of
// WenQuanYi Zen Hei the second has none.
constexpr const char* uming = "/usr/share/fonts/truetype/arphic/uming.ttc";
constexpr const char* zenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
// Fonts with codes above U+FFFF: IPA Gothic maps plane 2, Droid Sans Fallback a few of plane 1.
constexpr const char* ipaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* droidFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

Bytes readFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

using RealFont = LibraryTest;

// DejaVu Sans lists a (3, 1) format 4 subtable before a (3, 10) format 12 one; the first
// Windows record decides, so the font registers as Unicode. Its OS/2 table is version 1.
TEST_F(RealFont, DejaVuSansMapsEveryCodeAsFreeTypeDoes) {
    MemoryFont font(readFile(dejaVuSans));
    ASSERT_FALSE(font.bytes.empty()) << dejaVuSans;
    FreeTypeFace face(dejaVuSans);
    ASSERT_NE(face.get(), nullptr);
    ASSERT_TRUE(selectCharmap(face.get(), 3, 1));

    FontInfo info{};
    ASSERT_TRUE(font.registerFont(info)) << "error " << tovanttlib_GetLastError();
    EXPECT_EQ(info.mapping, 590u);
    const FontRecord* record = findFontRecord(info.fontHandle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->lastGlyph, face.get()->num_glyphs - 1);
    EXPECT_EQ(record->unitsPerEm, face.get()->units_per_EM);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    EXPECT_EQ(record->typoDescender, os2->sTypoDescender);
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_HHEA));
    ASSERT_NE(hhea, nullptr);
    EXPECT_EQ(record->numberOfHMetrics, hhea->number_Of_HMetrics);
    EXPECT_EQ(record->vertSubst.pairs, nullptr);
    EXPECT_EQ(record->numOfLongVerMetrics, 0);

    std::vector<std::uint8_t> mappedCodes(codeBitSetBytes);
    ASSERT_TRUE(tovanttlib_GetMappedCodes(info.fontHandle, mappedCodes.data()));
    int mapped = 0;
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        const auto expected = static_cast<std::uint16_t>(FT_Get_Char_Index(face.get(), code));
        const std::uint16_t glyph =
            codeToGlyph(static_cast<std::uint16_t>(code), cmapViewOf(record->cmapInfo), record->lastGlyph);
        ASSERT_EQ(glyph, expected) << "code " << code;
        ASSERT_EQ(testBit(mappedCodes, static_cast<std::uint16_t>(code)), expected != 0) << "code " << code;
        mapped += glyph != 0;
    }
    EXPECT_GT(mapped, 3000);
}

// The side bearing of a glyph in an hmtx or vmtx table with `longCount` long entries.
std::int16_t bearingIn(const Bytes& table, std::uint16_t glyph, std::uint16_t longCount) {
    const std::size_t at = glyph < longCount ? 4u * glyph + 2 : 4u * longCount + 2u * (glyph - longCount);
    return static_cast<std::int16_t>(peek16(table.data(), at));
}

// Every character of a full-range download of face `faceIndex`: its record carries the
// glyph's own outline bytes from glyf, FreeType's unscaled advance, the side bearings of
// hmtx (and vmtx), and every code FreeType maps gets exactly one character with FreeType's
// glyph; a mapped glyph's vertical form, when the font has vertical pairs, goes with it.
void checkDownloadAgainstFreeType(const Bytes& bytes, const char* path, std::uint32_t faceIndex, bool vertical) {
    MemoryFont font(bytes);
    ASSERT_FALSE(font.bytes.empty()) << path;
    FreeTypeFace face(path, faceIndex);
    ASSERT_NE(face.get(), nullptr) << path;
    FT_Face f = face.get();
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(f, FT_SFNT_HEAD));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    const auto* vhea = static_cast<const TT_VertHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_VHEA));
    ASSERT_EQ(vhea != nullptr, vertical) << path << " face " << faceIndex;
    const Bytes glyf = sfntTable(f, TTAG_glyf), loca = sfntTable(f, TTAG_loca), hmtx = sfntTable(f, TTAG_hmtx),
                vmtx = sfntTable(f, TTAG_vmtx);
    const auto outlineOf = [&](std::uint16_t g) {
        const std::size_t start = head->Index_To_Loc_Format == 0 ? 2u * peek16(loca.data(), 2u * g)
                                                                 : std::size_t{peek16(loca.data(), 4u * g)} << 16 | peek16(loca.data(), 4u * g + 2);
        const std::size_t end = head->Index_To_Loc_Format == 0 ? 2u * peek16(loca.data(), 2u * g + 2)
                                                               : std::size_t{peek16(loca.data(), 4u * g + 4)} << 16 | peek16(loca.data(), 4u * g + 6);
        return end > start ? Bytes(glyf.begin() + static_cast<std::ptrdiff_t>(start), glyf.begin() + static_cast<std::ptrdiff_t>(end))
                           : Bytes{};
    };

    FontInfo info{};
    ASSERT_TRUE(font.registerFace(faceIndex, info)) << path << " error " << tovanttlib_GetLastError();
    const FontRecord* record = findFontRecord(info.fontHandle);
    CapturedStream s;
    ASSERT_TRUE(tovanttlib_DownloadHeader(s, info.fontHandle, "Real"));
    ASSERT_TRUE(tovanttlib_DownloadCharacter(s, info.fontHandle, "Real", 0, 0xFFFF)) << tovanttlib_GetLastError();
    EXPECT_EQ(s.get()->errorCode, EStreamNoError);

    std::map<std::uint16_t, std::uint16_t> glyphByCode;
    std::set<std::uint16_t> glyphsSent;
    for (const SentCharacter& c : charactersIn(s.written())) {
        const std::size_t headerBytes = vertical ? 12 : 10;
        ASSERT_GE(c.record.size(), headerBytes);
        ASSERT_EQ(c.record[1], vertical ? 2 : 1);
        const Bytes outline(c.record.begin() + static_cast<std::ptrdiff_t>(headerBytes), c.record.end());
        ASSERT_EQ(outline, outlineOf(c.glyph)) << path << " glyph " << c.glyph;
        FT_Fixed advance = 0;
        ASSERT_EQ(FT_Get_Advance(f, c.glyph, FT_LOAD_NO_SCALE, &advance), 0);
        EXPECT_EQ(peek16(c.record.data(), 6), advance) << path << " glyph " << c.glyph;
        EXPECT_EQ(static_cast<std::int16_t>(peek16(c.record.data(), 4)),
                  bearingIn(hmtx, c.glyph, hhea->number_Of_HMetrics)) << path << " glyph " << c.glyph;
        if (vertical) {
            EXPECT_EQ(static_cast<std::int16_t>(peek16(c.record.data(), 8)), bearingIn(vmtx, c.glyph, vhea->number_Of_VMetrics))
                << path << " glyph " << c.glyph;
        }
        glyphsSent.insert(c.glyph);
        if (c.code != 0xFFFF) {
            EXPECT_TRUE(glyphByCode.emplace(c.code, c.glyph).second) << "code " << c.code << " twice";
        }
    }
    for (std::uint32_t code = 0; code < 0xFFFF; ++code) {
        const auto expected = static_cast<std::uint16_t>(FT_Get_Char_Index(f, code));
        const auto it = glyphByCode.find(static_cast<std::uint16_t>(code));
        ASSERT_EQ(it == glyphByCode.end() ? 0 : it->second, expected) << path << " code " << code;
        // The lookup of one code (the search of the font's ascending segments) agrees too.
        ASSERT_EQ(codeToGlyph(static_cast<std::uint16_t>(code), cmapViewOf(record->cmapInfo), record->lastGlyph), expected)
            << path << " code " << code;
        if (record->vertSubst.pairs != nullptr && expected != 0) {
            const std::uint16_t substitute =
                getVerticalGlyph(record->vertSubst.pairCount, record->vertSubst.pairs, expected);
            EXPECT_TRUE(glyphsSent.count(substitute)) << path << " code " << code;
        }
    }
    EXPECT_GT(glyphByCode.size(), 3000u);
}

TEST_F(RealFont, DejaVuSansCharactersCarryTheFontsOutlinesAndMetrics) {
    checkDownloadAgainstFreeType(readFile(dejaVuSans), dejaVuSans, 0, false);
}

TEST_F(RealFont, VerticalFontCharactersAreClassTwoWithTheFontsVerticalBearings) {
    MemoryFont font(readFile(gbsn00lp));
    EXPECT_NE(recordOf(registered(font))->vertSubst.pairs, nullptr);
    checkDownloadAgainstFreeType(font.bytes, gbsn00lp, 0, true);
}

// An installed collection, read once for all its faces, and its face count as FreeType
// reads it; no bytes when it is not installed.
struct InstalledCollection {
    Bytes bytes;
    std::uint32_t faceCount = 0;

    explicit InstalledCollection(const char* file) : bytes(readFile(file)) {
        FreeTypeFace face(file);
        if (face.get() != nullptr) faceCount = static_cast<std::uint32_t>(face.get()->num_faces);
    }
};

void checkEveryFaceAgainstFreeType(const char* path) {
    const InstalledCollection collection(path);
    if (collection.bytes.empty()) GTEST_SKIP() << path << " is not installed";
    MemoryFont file(collection.bytes);
    std::uint32_t count = 0;
    ASSERT_TRUE(file.faceCount(count)) << path;
    EXPECT_EQ(count, collection.faceCount) << path;
    EXPECT_GE(count, 3u) << path;
    for (std::uint32_t index = 0; index < count; ++index) {
        FreeTypeFace face(path, index);
        ASSERT_NE(face.get(), nullptr) << path << " face " << index;
        checkDownloadAgainstFreeType(collection.bytes, path, index, FT_HAS_VERTICAL(face.get()));
    }
}

TEST_F(RealFont, EveryFaceOfUMingCarriesItsOwnOutlinesAndMetrics) { checkEveryFaceAgainstFreeType(uming); }
TEST_F(RealFont, EveryFaceOfZenHeiCarriesItsOwnOutlinesAndMetrics) { checkEveryFaceAgainstFreeType(zenHei); }

// The vertical pairs of the header are the mort table's own, closed by FF FF FF FF.
TEST_F(RealFont, VerticalFontHeaderCarriesItsPairs) {
    MemoryFont font(readFile(gbsn00lp));
    const std::uint8_t handle = registered(font);
    FreeTypeFace face(gbsn00lp);
    const Bytes mort = sfntTable(face.get(), FT_MAKE_TAG('m', 'o', 'r', 't'));
    ASSERT_GT(mort.size(), 76u);
    const std::size_t pairBytes = 4u * peek16(mort.data(), 68);
    CapturedStream s;
    ASSERT_TRUE(tovanttlib_DownloadHeader(s, handle, "V"));
    std::vector<Bytes> pieces;
    for (const ReadOperator& op : readTokens(s.written()).operators) {
        if (op.code == 0x50) pieces.push_back(op.data);
    }
    Bytes expected(mort.begin() + 76, mort.begin() + 76 + static_cast<std::ptrdiff_t>(pairBytes));
    expected.insert(expected.end(), 4, 0xFF);
    const auto vt = std::find(pieces.begin(), pieces.end(),
                              Bytes{'V', 'T', static_cast<std::uint8_t>(expected.size() >> 24), static_cast<std::uint8_t>(expected.size() >> 16),
                                    static_cast<std::uint8_t>(expected.size() >> 8), static_cast<std::uint8_t>(expected.size())});
    ASSERT_NE(vt, pieces.end());
    EXPECT_EQ(*(vt + 1), expected);
}

// The whole-font walk over the segments and the range download's code-by-code lookup
// send the same characters in the same order.
void checkWholeFontEqualsHeaderAndFullRange(MemoryFont& font, std::uint32_t faceIndex) {
    FontInfo info{};
    ASSERT_TRUE(font.registerFace(faceIndex, info)) << "face " << faceIndex << " error " << tovanttlib_GetLastError();
    const FontRecord* record = findFontRecord(info.fontHandle);
    CapturedStream whole;
    ASSERT_TRUE(tovanttlib_DownloadFont(whole, info.fontHandle, "D"));
    clearBits(record->glyphsSent, record->lastGlyph);
    CapturedStream parts;
    ASSERT_TRUE(tovanttlib_DownloadHeader(parts, info.fontHandle, "D"));
    ASSERT_TRUE(tovanttlib_DownloadCharacter(parts, info.fontHandle, "D", 0, 0xFFFF));
    EXPECT_EQ(whole.written(), parts.written()) << "face " << faceIndex << ": " << firstDifference(whole.written(), parts.written());
    ASSERT_TRUE(tovanttlib_RemoveFont(info.fontHandle));
}

TEST_F(RealFont, WholeFontEqualsHeaderAndFullRange) {
    MemoryFont font(readFile(dejaVuSans));
    checkWholeFontEqualsHeaderAndFullRange(font, 0);
}

void checkWholeFontOfEveryFace(const char* path) {
    const InstalledCollection collection(path);
    if (collection.bytes.empty()) GTEST_SKIP() << path << " is not installed";
    MemoryFont file(collection.bytes);
    for (std::uint32_t index = 0; index < collection.faceCount; ++index) checkWholeFontEqualsHeaderAndFullRange(file, index);
}

TEST_F(RealFont, WholeFontOfEachUMingFaceEqualsHeaderAndFullRange) { checkWholeFontOfEveryFace(uming); }
TEST_F(RealFont, WholeFontOfEachZenHeiFaceEqualsHeaderAndFullRange) { checkWholeFontOfEveryFace(zenHei); }

// Every code's width at a size of one em is its glyph's unscaled advance as FreeType reads
// it; with the vertical flag, in a font with vertical metrics, the codes that the mapping
// sets upright take FreeType's vertical advance instead.
void checkWidthsAgainstFreeType(const char* path) {
    MemoryFont font(readFile(path));
    ASSERT_FALSE(font.bytes.empty()) << path;
    FreeTypeFace face(path);
    ASSERT_NE(face.get(), nullptr) << path;
    FT_Face f = face.get();
    ASSERT_TRUE(selectCharmap(face.get(), 3, 1)) << path;
    const bool vertical = FT_HAS_VERTICAL(f);

    FontInfo info{};
    ASSERT_TRUE(font.registerFont(info)) << path << " error " << tovanttlib_GetLastError();
    ASSERT_EQ(info.mapping, unicodeMapping) << path;
    const auto oneEm = static_cast<float>(f->units_per_EM);
    std::vector<std::uint16_t> across(0x10000), down(0x10000);
    ASSERT_TRUE(tovanttlib_GetWidths(info.fontHandle, oneEm, 0, 0, 0, 0xFFFF, across.data())) << path;
    ASSERT_TRUE(tovanttlib_GetWidths(info.fontHandle, oneEm, 1, 0, 0, 0xFFFF, down.data())) << path;

    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        const FT_UInt glyph = FT_Get_Char_Index(f, code);
        FT_Fixed advance = 0, advanceHeight = 0;
        ASSERT_EQ(FT_Get_Advance(f, glyph, FT_LOAD_NO_SCALE, &advance), 0);
        ASSERT_EQ(across[code], advance) << path << " code " << code;
        const bool upright = vertical && !keepsHorizontal(info.mapping, static_cast<std::uint16_t>(code));
        if (upright) {
            ASSERT_EQ(FT_Get_Advance(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_VERTICAL_LAYOUT, &advanceHeight), 0);
        }
        ASSERT_EQ(down[code], upright ? advanceHeight : advance) << path << " code " << code;
    }
}

TEST_F(RealFont, DejaVuSansWidthsAreFreeTypesAdvances) { checkWidthsAgainstFreeType(dejaVuSans); }

// Its upright codes happen to be as tall as they are wide (the half-width glyphs, 512 by
// 1024 units, are reached only from codes kept horizontal), so the built fonts of the width
// tests are what tells the two tables apart.
TEST_F(RealFont, VerticalFontWidthsAreFreeTypesAdvancesAcrossAndDown) {
    FreeTypeFace face(gbsn00lp);
    ASSERT_NE(face.get(), nullptr);
    ASSERT_TRUE(FT_HAS_VERTICAL(face.get()));
    checkWidthsAgainstFreeType(gbsn00lp);
}

// Every code above U+FFFF that the library gives, and its glyph, against FreeType's lookup in
// the face's (3, 10) character map: the plane's codes, the blocks, the plane fonts'
// characters and the widths of every code of each plane the face maps.
void checkCodePointsAgainstFreeType(const char* path, std::uint32_t faceIndex, std::uint8_t expectedPlanes) {
    MemoryFont font(readFile(path));
    if (font.bytes.empty()) GTEST_SKIP() << path << " is not installed";
    FreeTypeFace face(path, faceIndex);
    ASSERT_NE(face.get(), nullptr) << path;
    FT_Face f = face.get();
    std::set<std::uint32_t> bmpBlocks;
    ASSERT_TRUE(selectCharmap(f, 3, 1)) << path;
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        if (FT_Get_Char_Index(f, code) != 0) bmpBlocks.insert(code >> 8);
    }
    ASSERT_TRUE(selectCharmap(f, 3, 10)) << path;
    std::map<std::uint32_t, std::uint16_t> expected;  // above U+FFFF
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(f, &glyph); glyph != 0; code = FT_Get_Next_Char(f, code, &glyph)) {
        if (code > 0xFFFF) expected.emplace(static_cast<std::uint32_t>(code), static_cast<std::uint16_t>(glyph));
    }

    FontInfo info{};
    ASSERT_TRUE(font.registerFace(faceIndex, info)) << path << " error " << tovanttlib_GetLastError();
    FullRepertoire status{};
    ASSERT_TRUE(tovanttlib_GetFullRepertoire(info.fontHandle, &status));
    ASSERT_EQ(status, fullRepertoireRead) << path;

    std::set<std::uint32_t> blocks = bmpBlocks;
    std::uint8_t planesSeen = 0;
    for (const auto& [code, g] : expected) {
        blocks.insert(code >> 8);
        planesSeen |= static_cast<std::uint8_t>(1u << (code >> 16));
    }
    EXPECT_EQ(planesSeen, expectedPlanes) << path;
    Bytes blockBits(blockBitSetBytes);
    ASSERT_TRUE(tovanttlib_GetMappedBlocks(info.fontHandle, blockBits.data()));
    std::set<std::uint32_t> mappedBlocks;
    for (std::uint32_t block = 0; block < blockCount; ++block) {
        if (blockBits[block / 8] & (1u << (block % 8))) mappedBlocks.insert(block);
    }
    EXPECT_EQ(mappedBlocks, blocks) << path;

    const auto oneEm = static_cast<float>(f->units_per_EM);
    const bool vertical = FT_HAS_VERTICAL(f);
    for (std::uint8_t plane = 1; plane <= 16; ++plane) {
        const std::uint32_t first = std::uint32_t{plane} << 16, last = first | 0xFFFF;
        std::map<std::uint32_t, std::uint16_t> inPlane(expected.lower_bound(first), expected.upper_bound(last));
        Bytes codeBits(codeBitSetBytes);
        ASSERT_TRUE(tovanttlib_GetPlaneCodes(info.fontHandle, plane, codeBits.data()));
        std::size_t count = 0;
        for (std::uint32_t low = 0; low <= 0xFFFF; ++low) {
            const bool mapped = testBit(codeBits, static_cast<std::uint16_t>(low));
            ASSERT_EQ(mapped, inPlane.count(first | low) == 1) << path << " code " << std::hex << (first | low);
            count += mapped;
        }
        EXPECT_EQ(count, inPlane.size());
        if (inPlane.empty()) continue;

        CapturedStream s;
        ASSERT_TRUE(tovanttlib_DownloadPlaneHeader(s, info.fontHandle, "Plane", plane));
        ASSERT_TRUE(tovanttlib_DownloadCodePoints(s, info.fontHandle, "Plane", first, last)) << tovanttlib_GetLastError();
        std::map<std::uint32_t, std::uint16_t> sent;
        for (const SentCharacter& c : charactersIn(s.written())) {
            if (c.code != 0xFFFF) {
                EXPECT_TRUE(sent.emplace(first | c.code, c.glyph).second) << "code " << c.code << " twice";
            }
        }
        EXPECT_EQ(sent, inPlane) << path << " plane " << int(plane);

        std::vector<std::uint16_t> across(0x10000), down(0x10000);
        ASSERT_TRUE(tovanttlib_GetCodePointWidths(info.fontHandle, oneEm, 0, 0, first, last, across.data()));
        ASSERT_TRUE(tovanttlib_GetCodePointWidths(info.fontHandle, oneEm, 1, 0, first, last, down.data()));
        const auto horizontal = horizontalCodes(unicodeMapping, plane);
        for (std::uint32_t low = 0; low <= 0xFFFF; ++low) {
            const auto found = inPlane.find(first | low);
            const FT_UInt g = found == inPlane.end() ? 0 : found->second;
            FT_Fixed advance = 0, advanceHeight = 0;
            ASSERT_EQ(FT_Get_Advance(f, g, FT_LOAD_NO_SCALE, &advance), 0);
            ASSERT_EQ(across[low], advance) << path << " code " << std::hex << (first | low);
            const bool upright = vertical && !inRanges(horizontal, static_cast<std::uint16_t>(low));
            if (upright) {
                ASSERT_EQ(FT_Get_Advance(f, g, FT_LOAD_NO_SCALE | FT_LOAD_VERTICAL_LAYOUT, &advanceHeight), 0);
            }
            ASSERT_EQ(down[low], upright ? advanceHeight : advance) << path << " code " << std::hex << (first | low);
        }
    }
}

TEST_F(RealFont, DejaVuSansCodesAboveTheBmpAreFreeTypes) { checkCodePointsAgainstFreeType(dejaVuSans, 0, 0x02); }
TEST_F(RealFont, IpaGothicCodesAboveTheBmpAreFreeTypes) { checkCodePointsAgainstFreeType(ipaGothic, 0, 0x04); }
TEST_F(RealFont, DroidFallbackCodesAboveTheBmpAreFreeTypes) { checkCodePointsAgainstFreeType(droidFallback, 0, 0x02); }
TEST_F(RealFont, UMingCodesAboveTheBmpAreFreeTypes) { checkCodePointsAgainstFreeType(uming, 0, 0x04); }
TEST_F(RealFont, ZenHeiCodesAboveTheBmpAreFreeTypes) { checkCodePointsAgainstFreeType(zenHei, 0, 0x06); }

}  // namespace
}  // namespace tovan::testing
