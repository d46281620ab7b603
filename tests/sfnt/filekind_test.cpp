// A font file's kind told from its first bytes, and a face's outlines from its directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sfnt/filekind.h"

namespace tovan {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(FontFileKind, EachSignatureNamesItsKindAndAnythingElseIsNoFont) {
    // The two "%!PS-Adobe" cases differ only from the eleventh byte on, so a Type 1 font cannot be
    // told by a shorter match. In a .pfb the text is judged from byte 6, after the segment header;
    // the header alone is not enough. No bytes at all are empty, while a cut signature is unknown.
    const struct {
        const char* name;
        Bytes start;
        FontFileKind kind;
    } cases[] = {
        {"TrueType", {0, 1, 0, 0, 0, 4}, FontFileKind::sfnt},
        {"Apple TrueType", bytesOf("true\0\4"), FontFileKind::sfnt},
        {"OpenType of PostScript outlines", bytesOf("OTTO"), FontFileKind::sfnt},
        {"collection", bytesOf("ttcf\0\1\0\0"), FontFileKind::collection},
        {"WOFF", bytesOf("wOFF\0\1\0\0"), FontFileKind::woff},
        {"WOFF2", bytesOf("wOF2OTTO"), FontFileKind::woff2},
        {"Type 1 text", bytesOf("%!PS-AdobeFont-1.0: NimbusSans-Regular 1.00"), FontFileKind::type1},
        {"Type 1 text, the other opening", bytesOf("%!FontType1-1.0: Symbol"), FontFileKind::type1},
        {"Type 1 segments (.pfb)", Bytes{0x80, 1, 0x10, 0, 0, 0, '%', '!', 'F', 'o', 'n', 't', 'T', 'y', 'p', 'e', '1'},
         FontFileKind::type1},
        {"a .pfb header before other text", Bytes{0x80, 1, 0x10, 0, 0, 0, '%', '!', 'P', 'S'}, FontFileKind::unknown},
        {"PCF", Bytes{1, 'f', 'c', 'p', 0}, FontFileKind::pcf},
        {"BDF", bytesOf("STARTFONT 2.1\n"), FontFileKind::bdf},
        {"gzip-compressed", Bytes{0x1F, 0x8B, 8, 0}, FontFileKind::gzip},
        {"PostScript that is no font", bytesOf("%!PS-Adobe-3.0\n"), FontFileKind::unknown},
        {"text", bytesOf("hello\n"), FontFileKind::unknown},
        {"three bytes of a signature", bytesOf("OTT"), FontFileKind::unknown},
        {"nothing", {}, FontFileKind::empty},
    };
    for (const auto& c : cases) EXPECT_EQ(fontFileKindOf(ByteView(c.start)), c.kind) << c.name;
}

TEST(FontFileKind, AWebFontsFlavorIsTheSfntVersionItWraps) {
    // The flavor is the four bytes after the signature, read as one big-endian number; with only
    // the signature there is none to give.
    EXPECT_EQ(webFontFlavor(ByteView(bytesOf("wOF2OTTO"))), postScriptSfntVersion);
    EXPECT_EQ(webFontFlavor(ByteView(bytesOf("wOFFttcf"))), collectionTag);
    EXPECT_EQ(webFontFlavor(ByteView(bytesOf("wOFF"))), std::nullopt);
    EXPECT_EQ(webFontFlavor(ByteView(bytesOf("OTTO\0\0\0\0"))), std::nullopt);
}

// A directory of the given version and tags (the records' other fields are 0).
Bytes directoryOf(std::uint32_t version, const std::vector<const char*>& tags) {
    Bytes bytes;
    const auto put = [&](std::uint64_t value, int width) {
        // The records' padding is written as a zero 12 bytes wide, and shifting a 64-bit value by
        // 64 or more is undefined, so bytes from the eighth up are set to 0 without a shift.
        for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(i < 8 ? value >> (8 * i) : 0));
    };
    put(version, 4);
    put(static_cast<std::uint32_t>(tags.size()), 2);
    // The three search fields stay 0 whatever the count, and the directory is still expected to
    // read: they do not decide whether it is accepted.
    put(0, 6);
    for (const char* tag : tags) {
        // Each letter passes through an unsigned byte so that a negative char could not spread its
        // sign over the other letters: "glyf" becomes 0x676C7966. A tag needs all four characters,
        // so CFF is given with its trailing space.
        put(std::uint32_t(std::uint8_t(tag[0])) << 24 | std::uint32_t(std::uint8_t(tag[1])) << 16 |
                std::uint32_t(std::uint8_t(tag[2])) << 8 | std::uint8_t(tag[3]),
            4);
        // Checksum, offset and length, which complete the 16-byte record. As they are all 0, the
        // outlines can be told only from the version and from which tags are present.
        put(0, 12);
    }
    return bytes;
}

TEST(FaceOutlines, TheTablesOfAFaceSayWhatOutlinesItHas) {
    // The mixed cases fix the order of precedence: CFF2 wins over glyf, glyf over monochrome
    // bitmaps, and those over colour ones. PostScript outlines follow from either sign alone, a
    // CFF table under the TrueType version or the OTTO version without such a table.
    const struct {
        const char* name;
        Bytes directory;
        FaceOutlines outlines;
    } cases[] = {
        {"glyf", directoryOf(trueTypeSfntVersion, {"cmap", "glyf", "head"}), FaceOutlines::trueType},
        {"CFF", directoryOf(trueTypeSfntVersion, {"CFF ", "cmap"}), FaceOutlines::postScript},
        {"CFF2 beside glyf", directoryOf(trueTypeSfntVersion, {"CFF2", "glyf"}), FaceOutlines::postScript},
        {"OTTO alone", directoryOf(postScriptSfntVersion, {"cmap"}), FaceOutlines::postScript},
        {"glyf beside bitmaps", directoryOf(trueTypeSfntVersion, {"EBDT", "EBLC", "glyf"}), FaceOutlines::trueType},
        {"monochrome or grey bitmaps", directoryOf(trueTypeSfntVersion, {"EBDT", "EBLC", "cmap"}), FaceOutlines::bitmapsOnly},
        {"Apple's bitmaps", directoryOf(trueTypeSfntVersion, {"bdat", "bloc"}), FaceOutlines::bitmapsOnly},
        {"colour bitmaps", directoryOf(trueTypeSfntVersion, {"CBDT", "CBLC", "cmap"}), FaceOutlines::colourBitmapsOnly},
        {"sbix", directoryOf(trueTypeSfntVersion, {"sbix"}), FaceOutlines::colourBitmapsOnly},
        {"colour bitmaps beside monochrome ones", directoryOf(trueTypeSfntVersion, {"CBDT", "EBDT"}), FaceOutlines::bitmapsOnly},
        {"nothing to draw", directoryOf(trueTypeSfntVersion, {"cmap", "head"}), FaceOutlines::none},
    };
    for (const auto& c : cases) {
        const auto directory = TableDirectory::read(ByteView(c.directory));
        // Stops the test before an empty result is dereferenced below, so the cases after a
        // failing one do not run.
        ASSERT_TRUE(directory) << c.name;
        EXPECT_EQ(faceOutlinesOf(*directory), c.outlines) << c.name;
    }
}

}  // namespace
}  // namespace tovan
