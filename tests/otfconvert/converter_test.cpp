// The converted font's file, checked on small built fonts: which tables are kept byte for
// byte, dropped or written anew, the checksums, maxp, head and loca; lines kept as lines;
// and the glyphs the conversion must refuse, named.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "cffbuilder.h"
#include "glyphimages.h"
#include "jobreader/fontjob.h"
#include "otfconvert/otfconvert.h"

namespace tovan::testing {
namespace {

std::uint32_t peek32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t(peek16(bytes.data(), at)) << 16 | peek16(bytes.data(), at + 2);
}
std::int16_t peekSigned(const Bytes& bytes, std::size_t at) { return static_cast<std::int16_t>(peek16(bytes.data(), at)); }

struct TableOf {
    std::uint32_t checksum;
    Bytes bytes;
};

// The tables of an sfnt by tag, as its directory gives them.
std::map<std::string, TableOf> tablesOf(const Bytes& font) {
    std::map<std::string, TableOf> tables;
    for (std::uint16_t i = 0; i < peek16(font.data(), 4); ++i) {
        const std::size_t entry = 12 + 16u * i;
        const std::string tag(font.begin() + static_cast<std::ptrdiff_t>(entry), font.begin() + static_cast<std::ptrdiff_t>(entry) + 4);
        const std::uint32_t offset = peek32(font, entry + 8), length = peek32(font, entry + 12);
        tables[tag] = {peek32(font, entry + 4), Bytes(font.begin() + offset, font.begin() + offset + length)};
    }
    return tables;
}

std::uint32_t checksumOf(Bytes bytes) {
    bytes.resize((bytes.size() + 3) & ~std::size_t{3}, 0);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4) sum += peek32(bytes, i);
    return sum;
}

// A glyph's record in the converted glyf table.
Bytes glyphRecord(std::map<std::string, TableOf>& tables, std::uint16_t glyph) {
    const bool longOffsets = peek16(tables["head"].bytes.data(), 50) == 1;
    const Bytes& loca = tables["loca"].bytes;
    const std::uint32_t start = longOffsets ? peek32(loca, 4u * glyph) : 2u * peek16(loca.data(), 2u * glyph);
    const std::uint32_t end = longOffsets ? peek32(loca, 4u * glyph + 4) : 2u * peek16(loca.data(), 2u * glyph + 2);
    const Bytes& glyf = tables["glyf"].bytes;
    return Bytes(glyf.begin() + start, glyf.begin() + end);
}

ConvertedFont converted(const Bytes& source, ConversionFailure* why = nullptr) {
    ConvertedFont font;
    ConversionFailure failure;
    EXPECT_TRUE(convertFontBytes(source, 0, font, failure)) << conversionErrorText(failure.error) << " " << failure.glyph;
    if (why != nullptr) *why = failure;
    return font;
}

ConversionFailure refusal(const Bytes& source, std::uint32_t face = 0) {
    ConvertedFont font;
    ConversionFailure failure;
    EXPECT_FALSE(convertFontBytes(source, face, font, failure));
    EXPECT_TRUE(font.bytes.empty());
    return failure;
}

std::vector<Bytes> sampleGlyphs() {
    return {
        Charstring().end(),                                                                          // .notdef, empty
        Charstring().moveTo(100, 0).lineTo(400, 0).lineTo(0, 700).lineTo(-400, 0).end(),             // a box
        Charstring().moveTo(300, 0).curveTo(166, 0, 250, 134, 250, 300).curveTo(0, 166, -84, 300, -250, 300)
            .curveTo(-166, 0, -250, -134, -250, -300).curveTo(0, -166, 84, -300, 250, -300).end(),  // a ring's outside
        Charstring().moveTo(0, 0).curveTo(10, 10, 590, 590, 100, 100).lineTo(-100, 0).end(),       // a straight cubic
        // A dome 200 high: a quadratic raised to a cubic, so one segment whose control point is 400 high.
        Charstring().moveTo(0, 0).curveTo(133, 267, 134, 0, 133, -267).end(),
    };
}

TEST(ConvertedFile, KeepsDropsAndRebuildsTheRightTablesWithTheirChecksums) {
    const SfntBuilder builder = postScriptFont(sampleGlyphs(), true);
    const Bytes source = builder.build();
    const ConvertedFont font = converted(source);
    EXPECT_EQ(font.glyphCount, 5u);
    const Bytes bytes(font.bytes.begin(), font.bytes.end());
    auto tables = tablesOf(bytes);
    auto original = tablesOf(source);

    std::vector<std::string> tags;
    for (const auto& [tag, table] : tables) tags.push_back(tag);
    EXPECT_EQ(tags, (std::vector<std::string>{"GSUB", "OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp",
                                              "post", "vhea", "vmtx"}));
    for (const char* kept : {"GSUB", "OS/2", "cmap", "hhea", "post", "vhea"}) {
        EXPECT_EQ(tables[kept].bytes, original[kept].bytes) << kept;
    }
    EXPECT_EQ(peek32(bytes, 0), 0x00010000u);
    for (const auto& [tag, table] : tables) {
        Bytes summed = table.bytes;
        if (tag == "head") poke32(summed, 8, 0);
        EXPECT_EQ(table.checksum, checksumOf(summed)) << tag;
    }
    EXPECT_EQ(checksumOf(bytes), 0xB1B0AFBAu);

    // maxp 1.0 with the largest glyph's points and contours; head with the font's box and
    // short offsets; otherwise head as it was.
    const Bytes& maxp = tables["maxp"].bytes;
    ASSERT_EQ(maxp.size(), 32u);
    EXPECT_EQ(peek32(maxp, 0), 0x00010000u);
    EXPECT_EQ(peek16(maxp.data(), 4), 5);
    std::size_t maxPoints = 0, maxContours = 0;
    std::int16_t box[4] = {32767, 32767, -32768, -32768};
    for (std::uint16_t g = 0; g < 5; ++g) {
        const Bytes record = glyphRecord(tables, g);
        if (record.empty()) continue;
        const std::size_t contours = peek16(record.data(), 0);
        maxContours = std::max(maxContours, contours);
        maxPoints = std::max<std::size_t>(maxPoints, peek16(record.data(), 10 + 2 * (contours - 1)) + 1u);
        box[0] = std::min(box[0], peekSigned(record, 2));
        box[1] = std::min(box[1], peekSigned(record, 4));
        box[2] = std::max(box[2], peekSigned(record, 6));
        box[3] = std::max(box[3], peekSigned(record, 8));
    }
    EXPECT_EQ(peek16(maxp.data(), 6), maxPoints);
    EXPECT_EQ(peek16(maxp.data(), 8), maxContours);
    Bytes head = tables["head"].bytes;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(peekSigned(head, 36 + 2 * i), box[i]) << "box field " << i;
    EXPECT_EQ(peek16(head.data(), 50), 0);  // short loca
    EXPECT_EQ(peek16(head.data(), 52), 0);
    Bytes headWithoutChanges = head;
    for (std::size_t at : {8, 10, 36, 38, 40, 42}) poke16(headWithoutChanges, at, peek16(original["head"].bytes.data(), at));
    EXPECT_EQ(headWithoutChanges, original["head"].bytes);

    // The empty glyph has no record.
    EXPECT_TRUE(glyphRecord(tables, 0).empty());

    // Each glyph's left side bearing is its xMin; advances are kept.
    for (std::uint16_t g = 1; g < 5; ++g) {
        EXPECT_EQ(peekSigned(tables["hmtx"].bytes, 4u * g + 2), peekSigned(glyphRecord(tables, g), 2)) << g;
        EXPECT_EQ(peek16(tables["hmtx"].bytes.data(), 4u * g), 600);
    }
    // The top side bearing (50 in the source) moves with the top: the dome's curve reaches
    // 200, its converted points 400, so its vertical origin stays at 250. The box's top, a
    // corner, does not move.
    const Bytes dome = glyphRecord(tables, 4);
    EXPECT_EQ(peekSigned(dome, 8), 401);  // (3 (267 + 267) − 0) / 4, rounded
    EXPECT_EQ(peekSigned(tables["vmtx"].bytes, 4u * 4 + 2), 250 - 401);
    EXPECT_EQ(peekSigned(tables["vmtx"].bytes, 4u * 1 + 2), 50);
    EXPECT_EQ(peek16(tables["vmtx"].bytes.data(), 4u * 4), 600);

    // FreeType reads it, and the TrueType library registers and downloads it.
    FreeTypeFace face(font.bytes.view().bytes());
    ASSERT_NE(face.get(), nullptr);
    EXPECT_EQ(face.get()->num_glyphs, 5);
    // The straight cubic became a line: its three points are all on the curve.
    ASSERT_EQ(FT_Load_Glyph(face.get(), 3, FT_LOAD_NO_SCALE), 0);
    const FT_Outline& line = face.get()->glyph->outline;
    ASSERT_EQ(line.n_points, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(line.tags[i] & 3, FT_CURVE_TAG_ON) << i;
    TrueTypeSession library;
    MemoryFont memory(bytes);
    EXPECT_FALSE(library.download(memory, "Built", 0x41, 0x43).empty());
}

TEST(ConvertedFile, AGlyfTableBeyondShortOffsetsGetsLongOnes) {
    // Five glyphs of 8,000 points, 32,000 bytes each.
    std::vector<Bytes> glyphs{Charstring().end()};
    for (int g = 0; g < 5; ++g) {
        Charstring zigzag;
        zigzag.moveTo(0, 0);
        for (int i = 0; i < 4000; ++i) zigzag.lineTo(300, 300).lineTo(-300, -299);
        glyphs.push_back(zigzag.end());
    }
    const ConvertedFont font = converted(postScriptFont(glyphs).build());
    auto tables = tablesOf(Bytes(font.bytes.begin(), font.bytes.end()));
    EXPECT_GT(tables["glyf"].bytes.size(), 0x1FFFEu);
    EXPECT_EQ(peek16(tables["head"].bytes.data(), 50), 1);
    EXPECT_EQ(tables["loca"].bytes.size(), 4u * 7);
    FreeTypeFace face(font.bytes.view().bytes());
    ASSERT_NE(face.get(), nullptr);
    ASSERT_EQ(FT_Load_Glyph(face.get(), 4, FT_LOAD_NO_SCALE), 0);
    EXPECT_GT(face.get()->glyph->outline.n_points, 7000);
}

TEST(ConvertedFile, RefusalsNameTheirReasonAndTheGlyph) {
    // FreeType keeps a charstring's coordinates in 16 bits: 30,000 + 5,000 comes out as
    // -30,536, every point within 16 bits, but 60,536 units from the one before it, which
    // no TrueType step reaches. The refusal says so, rather than blaming a coordinate.
    std::vector<Bytes> apart = sampleGlyphs();
    apart.push_back(Charstring().moveTo(30000, 0).lineTo(5000, 0).lineTo(0, 100).end());
    const ConversionFailure step = refusal(postScriptFont(apart).build());
    EXPECT_EQ(step.error, ConversionError::pointsTooFarApart);
    EXPECT_EQ(step.glyph, 5u);
    EXPECT_TRUE(conversionErrorNamesGlyph(step.error));
    EXPECT_STREQ(conversionErrorText(step.error), "has two neighbouring points more than 32767 units apart");

    // 22,000 points, three bytes each: more than a download's 65,523 bytes.
    Charstring huge;
    huge.moveTo(0, 0);
    for (int i = 0; i < 5500; ++i) huge.lineTo(300, 0).lineTo(0, 300).lineTo(-300, 0).lineTo(0, -299);
    const ConversionFailure large = refusal(postScriptFont({Charstring().end(), huge.end()}).build());
    EXPECT_EQ(large.error, ConversionError::glyphTooLarge);
    EXPECT_EQ(large.glyph, 1u);

    EXPECT_EQ(refusal(minimalFont().build()).error, ConversionError::notPostScript);
    EXPECT_EQ(refusal(Bytes(100, 7)).error, ConversionError::unreadableFont);
    EXPECT_EQ(refusal(postScriptFont(sampleGlyphs()).build(), 1).error, ConversionError::unreadableFont);
    EXPECT_FALSE(conversionErrorNamesGlyph(ConversionError::unreadableFont));
}

}  // namespace
}  // namespace tovan::testing
