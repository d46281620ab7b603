// Codes above U+FFFF through the conversions: a Type 1 font whose glyph names give code
// points above U+FFFF keeps them in a format 12 subtable beside its format 4 one (and a font
// without such codes gets the format 4 subtable alone, as before); a font with PostScript
// outlines keeps its own full-repertoire subtable. Each converted font registers with the
// download library with its codes in plane 1.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <string>
#include <vector>

#include "cffbuilder.h"
#include "otfconvert/otfconvert.h"
#include "otfconvert/type1.h"
#include "support/freetype.h"
#include "truetype/memoryledger.h"

namespace tovan::testing {
namespace {

// A Type 1 charstring of the given numbers and operators (lenIV -1: not encrypted).
struct Type1Charstring {
    Bytes bytes;
    Type1Charstring& number(int v) {
        if (v >= -107 && v <= 107) {
            bytes.push_back(static_cast<std::uint8_t>(v + 139));
        } else if (v >= 108 && v <= 1131) {
            bytes.push_back(static_cast<std::uint8_t>((v - 108) / 256 + 247));
            bytes.push_back(static_cast<std::uint8_t>((v - 108) % 256));
        } else {
            bytes.push_back(255);
            put32(bytes, static_cast<std::uint32_t>(v));
        }
        return *this;
    }
    Type1Charstring& op(std::initializer_list<int> numbers, std::uint8_t code) {
        for (const int n : numbers) number(n);
        bytes.push_back(code);
        return *this;
    }
};

// A square glyph 500 units wide (an empty one for .notdef).
Bytes squareCharstring(bool empty) {
    Type1Charstring c;
    c.op({0, 500}, 13);  // hsbw
    if (!empty) c.op({100, 0}, 21).op({300, 0}, 5).op({0, 500}, 5).op({-300, 0}, 5).op({}, 9);  // rmoveto, rlineto, closepath
    return c.op({}, 14).bytes;  // endchar
}

// A Type 1 font (as a .pfa: clear text, then the eexec-encrypted private part in hex) with
// a square under each of `names` and .notdef.
Bytes type1Font(const std::vector<std::string>& names) {
    std::string clear =
        "%!PS-AdobeFont-1.0: PlanesTest 001.000\n"
        "11 dict begin\n"
        "/FontInfo 2 dict dup begin /version (001.000) readonly def /FamilyName (Planes Test) readonly def end readonly def\n"
        "/FontName /PlanesTest def\n/Encoding StandardEncoding def\n/PaintType 0 def\n/FontType 1 def\n"
        "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/FontBBox {0 0 500 700} readonly def\n"
        "currentdict end\ncurrentfile eexec\n";
    std::string secret =
        "dup /Private 8 dict dup begin\n"
        "/RD {string currentfile exch readstring pop} executeonly def\n"
        "/ND {noaccess def} executeonly def\n/NP {noaccess put} executeonly def\n"
        "/lenIV -1 def\n/BlueValues [] def\n/MinFeature {16 16} def\n/password 5839 def\n"
        "2 index /CharStrings " + std::to_string(names.size() + 1) + " dict dup begin\n";
    const auto addGlyph = [&](const std::string& name, const Bytes& charstring) {
        secret += "/" + name + " " + std::to_string(charstring.size()) + " RD ";
        secret.append(charstring.begin(), charstring.end());
        secret += " ND\n";
    };
    addGlyph(".notdef", squareCharstring(true));
    for (const std::string& name : names) addGlyph(name, squareCharstring(false));
    secret += "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";

    // eexec: four leading bytes, each byte mixed with the running key.
    std::uint16_t key = 55665;
    std::string hex;
    const auto encrypt = [&](std::uint8_t plain) {
        const auto cipher = static_cast<std::uint8_t>(plain ^ (key >> 8));
        key = static_cast<std::uint16_t>((cipher + key) * 52845u + 22719u);
        static constexpr char digits[] = "0123456789abcdef";
        hex += digits[cipher >> 4];
        hex += digits[cipher & 15];
        if (hex.size() % 65 == 64) hex += '\n';
    };
    for (int i = 0; i < 4; ++i) encrypt(0);
    for (const char c : secret) encrypt(static_cast<std::uint8_t>(c));
    std::string text = clear + hex + "\n";
    for (int line = 0; line < 8; ++line) text += std::string(64, '0') + "\n";
    text += "cleartomark\n";
    return Bytes(text.begin(), text.end());
}

// The (platform, encoding) records of a font's character map, as FreeType lists them.
std::vector<std::pair<int, int>> charmapsOf(FT_Face face) {
    std::vector<std::pair<int, int>> records;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) records.emplace_back(face->charmaps[i]->platform_id, face->charmaps[i]->encoding_id);
    return records;
}

// Plane 1's codes as the download library reads them from the converted font.
std::vector<std::uint32_t> planeOneCodes(const ConvertedFont& font) {
    using Ledger = MemoryLedger<5>;
    std::vector<std::uint32_t> codes;
    MemoryFont file(Bytes(font.bytes.data(), font.bytes.data() + font.bytes.size()));
    FontInfo info{};
    FullRepertoire status = fullRepertoireMalformed;
    Bytes bits(codeBitSetBytes);
    EXPECT_TRUE(tovanttlib_Initialize(Ledger::alloc, Ledger::free));
    EXPECT_TRUE(file.registerFont(info)) << tovanttlib_GetLastError();
    EXPECT_TRUE(tovanttlib_GetFullRepertoire(info.fontHandle, &status));
    EXPECT_EQ(status, fullRepertoireRead);
    EXPECT_TRUE(tovanttlib_GetPlaneCodes(info.fontHandle, 1, bits.data()));
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        if (bits[code / 8] >> (code % 8) & 1) codes.push_back(0x10000 | code);
    }
    tovanttlib_Terminate();
    return codes;
}

TEST(ConvertedPlanes, AType1FontKeepsItsCodesAboveTheBmpBesideItsFormat4Map) {
    const Bytes source = type1Font({"A", "u1D400", "u1D401", "B"});
    ConvertedFont font;
    ConversionFailure failure;
    ASSERT_TRUE(convertType1Bytes(source, font, failure)) << conversionErrorText(failure.error);

    FreeTypeFace converted(std::span<const std::uint8_t>(font.bytes.data(), font.bytes.size()), 0);
    ASSERT_NE(converted.get(), nullptr);
    EXPECT_EQ(charmapsOf(converted.get()), (std::vector<std::pair<int, int>>{{3, 1}, {3, 10}}));
    FreeTypeFace original(std::span<const std::uint8_t>(source), 0);
    ASSERT_NE(original.get(), nullptr);
    ASSERT_EQ(FT_Select_Charmap(original.get(), FT_ENCODING_UNICODE), 0);
    for (const std::uint32_t code : {0x41u, 0x42u, 0x1D400u, 0x1D401u}) {
        const FT_UInt glyph = FT_Get_Char_Index(original.get(), code);
        ASSERT_NE(glyph, 0u) << std::hex << code;
        ASSERT_TRUE(selectCharmap(converted.get(), 3, 10));
        EXPECT_EQ(FT_Get_Char_Index(converted.get(), code), glyph) << std::hex << code;
        ASSERT_TRUE(selectCharmap(converted.get(), 3, 1));
        EXPECT_EQ(FT_Get_Char_Index(converted.get(), code), code <= 0xFFFF ? glyph : 0) << std::hex << code;
    }
    EXPECT_EQ(planeOneCodes(font), (std::vector<std::uint32_t>{0x1D400, 0x1D401}));
}

TEST(ConvertedPlanes, AType1FontOfSixteenBitCodesKeepsItsFormat4MapAlone) {
    ConvertedFont font;
    ConversionFailure failure;
    ASSERT_TRUE(convertType1Bytes(type1Font({"A", "B"}), font, failure)) << conversionErrorText(failure.error);
    FreeTypeFace converted(std::span<const std::uint8_t>(font.bytes.data(), font.bytes.size()), 0);
    ASSERT_NE(converted.get(), nullptr);
    EXPECT_EQ(charmapsOf(converted.get()), (std::vector<std::pair<int, int>>{{3, 1}}));
}

TEST(ConvertedPlanes, APostScriptFontKeepsItsFullRepertoireSubtable) {
    Charstring square;
    square.moveTo(100, 0).lineTo(300, 0).lineTo(0, 500).lineTo(-300, 0);
    SfntBuilder source = postScriptFont({Charstring().end(), square.end(), square.end()});
    source.set("cmap", cmapTable({{3, 1, format4({{0x41, 0x41, static_cast<std::uint16_t>(1 - 0x41), 0}, {0xFFFF, 0xFFFF, 1, 0}})},
                                  {3, 10, format12({{0x41, 0x41, 1}, {0x1D7CE, 0x1D7CE, 2}})}}));
    const Bytes bytes = source.build();
    ConvertedFont font;
    ConversionFailure failure;
    ASSERT_TRUE(convertFontBytes(bytes, 0, font, failure)) << conversionErrorText(failure.error);
    EXPECT_EQ(planeOneCodes(font), std::vector<std::uint32_t>{0x1D7CE});
}

}  // namespace
}  // namespace tovan::testing
