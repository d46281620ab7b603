// Decoding of downloaded fonts: headers and character records that the TrueType library
// wrote for small built fonts, read back field by field; each way a header or record
// can break, found at its first byte; and font data out of its begin and end operators.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fontjob.h"
#include "jobreader/jobreader.h"
#include "truetype/downloads.h"

namespace tovan::testing {
namespace {

// The glyf bytes of glyph g in a built font with 16-bit loca entries.
Bytes glyphBytes(SfntBuilder& font, std::uint16_t g) {
    // Short loca entries hold half the byte offset, hence the doubling. A glyph ends where the
    // next entry begins, so two equal entries mean an empty glyph.
    const Bytes& loca = font.data("loca");
    const std::size_t start = 2u * peek16(loca.data(), 2u * g), end = 2u * peek16(loca.data(), 2u * g + 2);
    const Bytes& glyf = font.data("glyf");
    return Bytes(glyf.begin() + static_cast<std::ptrdiff_t>(start), glyf.begin() + static_cast<std::ptrdiff_t>(end));
}

Bytes padded(Bytes table) {
    // Rounds the size up to a multiple of four and fills with zeros: 5 bytes become 8, while 8
    // stay 8.
    table.resize((table.size() + 3) & ~std::size_t{3}, 0);
    return table;
}

TEST(FontHeaderDecoding, TheHeaderGivesBackTheFontsTablesAndSegments) {
    const struct {
        const char* name;
        bool vertical;
        std::uint16_t encoding;
        std::uint16_t mapping;
        std::size_t gcWords, horizontalRanges;
        std::vector<DefaultCharacterRange> defaultRanges;  // the default character is 0xFFFF
    } cases[] = {
        {"Unicode", false, 1, 590, 3, 5, {}},
        {"ShiftJIS with vertical pairs", true, 2, 619, 6, 1, {{0x00, 0xFF, 0xA5}}},
        {"Big5", false, 4, 596, 3, 1, {}},
    };
    // The GC segment has three words, format, default character and range count, plus three for
    // each range. This is why the font with one default range expects 6 words and the others 3.
    for (const auto& c : cases) {
        SfntBuilder source = outlineFont(c.vertical, c.encoding);
        MemoryFont font(source);
        TrueTypeSession library;
        const Bytes job = library.download(font, "Sample", 0x20, 0x43);
        ASSERT_FALSE(job.empty()) << c.name;
        const FontCollector fonts = collectFonts(job);
        // ASSERT stops the test here because the next line takes a reference to the first font.
        // That reference points into the collector, which therefore has to stay alive as a named
        // variable.
        ASSERT_EQ(fonts.fonts().size(), 1u) << c.name;
        const DownloadedFont& f = fonts.fonts()[0];
        EXPECT_EQ(f.name, "Sample");
        ASSERT_TRUE(f.hasHeader) << c.name;
        const FontHeader& h = f.header;
        EXPECT_EQ(h.descriptor.mapping, c.mapping) << c.name;
        EXPECT_EQ(h.descriptor.codeCount, 5) << c.name;  // 0x20, 0x41-0x43, 0xFFFF
        std::string tags;
        // Collecting the tags into one string checks their order as well as their presence.
        for (const HeaderTable& t : h.tables) tags += std::string(t.name()) + " ";
        EXPECT_EQ(tags, "cvt  gdir head maxp prep ") << c.name;
        EXPECT_EQ(h.numTables, 5);
        // gdir is left out of this loop because its directory entry has no body to compare.
        for (const char* tag : {"cvt ", "head", "maxp", "prep"}) {
            const auto body = h.tableBytes(*h.findTable(tag));
            // Table bodies are stored padded to four bytes, so the source table is padded the same
            // way before the comparison.
            EXPECT_EQ(Bytes(body.begin(), body.end()), padded(source.data(tag))) << c.name << " " << tag;
        }
        EXPECT_EQ(h.gcWords.size(), c.gcWords) << c.name;
        EXPECT_EQ(h.defaultCharacters.format, 0) << c.name;
        EXPECT_EQ(h.defaultCharacters.character, 0xFFFF) << c.name;
        ASSERT_EQ(h.defaultCharacters.ranges.size(), c.defaultRanges.size()) << c.name;
        for (std::size_t i = 0; i < c.defaultRanges.size(); ++i) {
            EXPECT_EQ(h.defaultCharacters.ranges[i].first, c.defaultRanges[i].first) << c.name;
            EXPECT_EQ(h.defaultCharacters.ranges[i].last, c.defaultRanges[i].last) << c.name;
            EXPECT_EQ(h.defaultCharacters.ranges[i].character, c.defaultRanges[i].character) << c.name;
        }
        EXPECT_EQ(h.horizontalRanges.size(), c.horizontalRanges) << c.name;
        EXPECT_EQ(h.typoDescender, -410) << c.name;
        EXPECT_EQ(h.hasVerticalPairs, c.vertical) << c.name;
        // The pair says that glyph 1, the A, is replaced by glyph 5 in vertical text. The same
        // glyph 5 appears among the characters sent in the record test below.
        if (c.vertical) {
            ASSERT_EQ(h.verticalPairs.size(), 1u);
            EXPECT_EQ(h.verticalPairs[0].glyph, 1);
            EXPECT_EQ(h.verticalPairs[0].substitute, 5);
        }
        std::string segments;
        for (const HeaderSegment& s : h.segments) segments += std::string(s.name()) + " ";
        // The VT segment is present only when the font has vertical pairs, and it comes right
        // before the terminating segment.
        EXPECT_EQ(segments, c.vertical ? "GT GC VE VR VT end " : "GT GC VE VR end ") << c.name;
        // The parts cover the header from its first byte to its last, in order.
        std::size_t covered = 0;
        // Each part must start exactly where the one before it ended, so a gap and an overlap both
        // fail here. The check after the loop catches bytes left over at the end.
        for (const HeaderPart& p : h.parts) {
            EXPECT_EQ(p.start, covered) << c.name;
            covered = p.start + p.length;
        }
        EXPECT_EQ(covered, h.bytes.size()) << c.name;
    }
}

TEST(CharacterDecoding, RecordsGiveTheGlyphsMetricsOutlineAndComponents) {
    // A font without vertical metrics sends class 1 records. One with them sends class 2, which
    // adds a top side bearing.
    for (const bool vertical : {false, true}) {
        SfntBuilder source = outlineFont(vertical);
        MemoryFont font(source);
        TrueTypeSession library;
        const Bytes job = library.download(font, "Sample", 0x20, 0x43);
        const FontCollector fonts = collectFonts(job);
        ASSERT_EQ(fonts.fonts().size(), 1u);
        const DownloadedFont& f = fonts.fonts()[0];
        // Glyph 0 with the header; then space, A, B, C. C's components went out as A and B
        // already; in the vertical font A brings its vertical form, glyph 5.
        std::vector<std::pair<std::uint16_t, std::uint16_t>> sent;
        // Pairs of code and glyph index in the order they were sent; the order is part of what is
        // compared.
        for (const DownloadedCharacter& c : f.characters) sent.emplace_back(c.code, c.record.glyphIndex);
        const std::vector<std::pair<std::uint16_t, std::uint16_t>> expected =
            vertical ? std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0xFFFF, 0}, {0x20, 4}, {0x41, 1}, {0xFFFF, 5}, {0x42, 2}, {0x43, 3}}
                     : std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0xFFFF, 0}, {0x20, 4}, {0x41, 1}, {0x42, 2}, {0x43, 3}};
        EXPECT_EQ(sent, expected) << vertical;
        // Glyph 0 and the vertical form go out under 0xFFFF and count as glyphs but not as coded
        // characters. The coded count therefore stays 4 while the glyph count grows from 5 to 6.
        EXPECT_EQ(f.codedCharacterCount, 4u);
        EXPECT_EQ(f.glyphCount(), vertical ? 6u : 5u);
        for (const DownloadedCharacter& c : f.characters) {
            const CharacterRecord& r = c.record;
            const std::uint16_t g = r.glyphIndex;
            EXPECT_EQ(r.recordClass, vertical ? 2 : 1);
            // The expected metrics depend on the glyph index, so a record carrying another glyph's
            // values shows up. Glyph 5 must have the advance 1005, the left bearing 15 and the top
            // bearing -25.
            EXPECT_EQ(r.advanceWidth, 1000 + g);
            EXPECT_EQ(r.leftSideBearing, 10 + g);
            EXPECT_EQ(r.topSideBearing.has_value(), vertical);
            if (vertical) {
                EXPECT_EQ(*r.topSideBearing, -20 - g);
            }
            EXPECT_EQ(Bytes(r.outline.begin(), r.outline.end()), glyphBytes(source, g)) << "glyph " << g;
        }
        // The last character is C in both fonts. It is built from glyphs 1 and 2, the A and the B.
        const CharacterRecord& composite = f.characters.back().record;
        ASSERT_TRUE(composite.composite());
        EXPECT_EQ(composite.componentCount, 2);
        const auto components = glyphComponents(composite);
        ASSERT_EQ(components.size(), 2u);
        EXPECT_EQ(components[0].glyphIndex, 1);
        EXPECT_EQ(components[1].glyphIndex, 2);
        // Index 2 is A in both fonts, because the extra vertical glyph is sent only after it.
        const CharacterRecord& square = f.characters[2].record;
        EXPECT_EQ(square.contourCount, 1);
        EXPECT_EQ(square.pointCount, 4);
        EXPECT_EQ(square.xMax, 700);
        EXPECT_TRUE(f.characters[1].record.outline.empty());  // the space
    }
}

// A valid header as the library writes it, joined, for breaking.
Bytes validHeader(bool vertical) {
    // Asking for the single code 0x41 keeps the download small. The header bytes are returned as a
    // copy, since the collector that holds them ends with this function.
    MemoryFont font(outlineFont(vertical));
    TrueTypeSession library;
    const FontCollector fonts = collectFonts(library.download(font, "Sample", 0x41, 0x41));
    return fonts.fonts().at(0).header.bytes;
}

TEST(FontHeaderDecoding, BrokenHeadersAreFoundAtTheirFirstFaultyByte) {
    const Bytes good = validHeader(true);
    FontHeader decoded;
    // The intact header must decode first, because the length of its GT segment is needed to find
    // the segments behind it.
    ASSERT_FALSE(decodeFontHeader(good, decoded));
    // The descriptor takes 8 bytes, and each segment starts with 6: two for the name and four for
    // the length. GT data therefore begins at 14, and its table directory at 26, after a 12-byte
    // sfnt header.
    const std::size_t gt = 8, gtData = gt + 6, directory = gtData + 12;
    const std::size_t gc = gt + 6 + decoded.segments[0].length;
    // These distances hold for this header only: 12 is a GC segment with three words, 28 the whole
    // VE segment, and 10 a VR segment with four data bytes.
    const std::size_t ve = gc + 12, vr = ve + 28, vt = vr + 10;
    // The terminating segment has no data, so it is just the last 6 bytes.
    const std::size_t end = good.size() - 6;
    // The offset is where the faulty field or group of fields starts, which need not be the byte
    // that was changed. A bad searchRange at gtData + 6 is reported at gtData + 4, and a gdir
    // length at + 12 is reported at the entry's offset field, + 8.
    const struct {
        const char* name;
        std::function<void(Bytes&)> breakIt;
        std::size_t offset;
    } cases[] = {
        {"descriptor cut off", [](Bytes& b) { b.resize(7); }, 0},
        {"descriptor format", [](Bytes& b) { b[4] = 2; }, 4},
        {"GT missing", [&](Bytes& b) { b[gt] = 'X'; }, gt},
        {"GT longer than the header", [&](Bytes& b) { poke32(b, gt + 2, 0x00FFFFFF); }, gt + 2},
        {"sfnt version", [&](Bytes& b) { b[gtData] = 0x4F; }, gtData},
        {"searchRange", [&](Bytes& b) { poke16(b, gtData + 6, 0x50); }, gtData + 4},
        {"tags out of order", [&](Bytes& b) { b[directory + 16] = 'a'; }, directory + 16},
        {"gdir with a body", [&](Bytes& b) { poke32(b, directory + 16 + 12, 4); }, directory + 16 + 8},
        {"table past GT", [&](Bytes& b) { poke32(b, directory + 8, 0x7FFFFFF0); }, directory + 8},
        {"table over the directory", [&](Bytes& b) { poke32(b, directory + 8, 12); }, directory + 8},
        {"GC where VE must be", [&](Bytes& b) { b[ve] = 'G', b[ve + 1] = 'C'; }, ve},
        {"GC length", [&](Bytes& b) { poke32(b, gc + 2, 4); }, gc + 2},
        {"VR length", [&](Bytes& b) { poke32(b, vr + 2, 2); }, vr + 2},
        {"VT without its closing FF FF FF FF", [&](Bytes& b) { b[end - 1] = 0; }, end - 4},
        {"VT length not a multiple of 4", [&](Bytes& b) { poke32(b, vt + 2, 6); }, vt + 2},
        {"terminating segment with data", [&](Bytes& b) { poke32(b, end + 2, 1), b.push_back(0); }, end + 2},
        {"bytes after the terminating segment", [](Bytes& b) { b.push_back(0); }, good.size()},
        {"no terminating segment", [&](Bytes& b) { b.resize(end); }, end},
    };
    for (const auto& c : cases) {
        // Each case changes its own copy, so one break cannot hide or cause the next.
        Bytes broken = good;
        c.breakIt(broken);
        FontHeader header;
        const JobError e = decodeFontHeader(broken, header);
        EXPECT_EQ(e.fault, JobFault::badFontHeader) << c.name;
        EXPECT_EQ(e.offset, c.offset) << c.name << ": " << describe(e);
    }
}

// The "GC" segment read as its words say, whatever they hold: a range count past what the
// segment holds gives the ranges it holds.
TEST(FontHeaderDecoding, TheGCSegmentGivesTheDefaultCharacterAndEachRangesCharacter) {
    // Encoding 2 is chosen because its GC segment already has one range. Its six words can be
    // overwritten in place without changing any length.
    MemoryFont font(outlineFont(false, 2));
    TrueTypeSession library;
    const Bytes good = collectFonts(library.download(font, "Sample", 0x41, 0x41)).fonts().at(0).header.bytes;
    FontHeader decoded;
    ASSERT_FALSE(decodeFontHeader(good, decoded));
    // Skips the 8-byte descriptor, the GT header and data, and the 6-byte GC header.
    const std::size_t gcData = 8 + 6 + decoded.segments[0].length + 6;
    const struct {
        const char* name;
        std::vector<std::uint16_t> words;  // format, default character, range count, ranges
        std::uint16_t defaultCharacter;
        std::size_t ranges;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> printed;  // code, character
    } cases[] = {
        {"as the download writes it", {0, 0xFFFF, 1, 0x00, 0xFF, 0xA5}, 0xFFFF, 1,
         {{0x00, 0xA5}, {0x30, 0xA5}, {0xFF, 0xA5}, {0x100, 0xFFFF}, {0xFFFF, 0xFFFF}}},
        {"other values", {0, 0x43, 1, 0x30, 0x39, 0x42}, 0x43, 1, {{0x2F, 0x43}, {0x30, 0x42}, {0x39, 0x42}, {0x3A, 0x43}}},
        {"a count past the segment", {0, 0xFFFF, 3, 0x10, 0x10, 0x20}, 0xFFFF, 1, {{0x10, 0x20}, {0x11, 0xFFFF}}},
        {"no range counted", {0, 0xFFFF, 0, 0x00, 0xFF, 0xA5}, 0xFFFF, 0, {{0x30, 0xFFFF}}},
    };
    for (const auto& c : cases) {
        Bytes header = good;
        for (std::size_t i = 0; i < c.words.size(); ++i) poke16(header, gcData + 2 * i, c.words[i]);
        FontHeader h;
        // Every variant still has to decode without a fault, including the one whose count
        // promises more ranges than there is room for.
        ASSERT_FALSE(decodeFontHeader(header, h)) << c.name;
        EXPECT_EQ(h.defaultCharacters.format, 0) << c.name;
        EXPECT_EQ(h.defaultCharacters.character, c.defaultCharacter) << c.name;
        EXPECT_EQ(h.defaultCharacters.ranges.size(), c.ranges) << c.name;
        // The codes sit on both sides of each range end and show that both ends belong to the
        // range. For 0x30 to 0x39, the codes 0x2F and 0x3A get the default character.
        for (const auto& [code, character] : c.printed) {
            EXPECT_EQ(h.defaultCharacters.characterFor(code), character) << c.name << ", code " << code;
        }
    }
}

TEST(FontHeaderDecoding, APieceLongerOrShorterThanItsLengthAttributeIsFoundInTheJob) {
    CapturedStream s;
    // The attribute promises 5 bytes, but the data length and the data below give 4. The tokens
    // themselves are well formed, so the operator can be read and only headerPieceOf finds the
    // mismatch.
    writeFontHeaderData(s, 5);
    writeDataLength(s, 4);
    const Bytes four{1, 2, 3, 4};
    writeRawBytes(s, four.data(), 4);
    const Bytes job = s.written();
    const ReadResult read = readAllOperators(job, ReadMode::tokens);
    ASSERT_EQ(read.operators.size(), 1u);
    HeaderPiece piece;
    const JobError e = headerPieceOf(read.operators[0], piece);
    EXPECT_EQ(e.fault, JobFault::badFontHeader);
    // The fault is placed at the operator's data in the job, not at an offset within the header.
    EXPECT_EQ(e.offset, read.operators[0].dataOffset);
}

TEST(FontHeaderDecoding, AFaultInAJoinedHeaderIsPlacedInThePieceThatHoldsIt) {
    const Bytes good = validHeader(false);
    Bytes broken = good;
    broken[4] = 7;
    // Two pieces: 8 bytes at job offset 100, the rest at job offset 500.
    const std::vector<HeaderPiece> pieces = {{std::span(broken).first(8), 100}, {std::span(broken).subspan(8), 500}};
    FontHeader header;
    // Byte 4 of the joined header lies in the first piece, so it is reported at 100 + 4.
    EXPECT_EQ(decodeFontHeader(pieces, header).offset, 104u);
    broken = good;
    broken[8] = 'X';
    // The pieces are views into the broken header, so a new list is made after its contents were
    // replaced.
    const std::vector<HeaderPiece> later = {{std::span(broken).first(8), 100}, {std::span(broken).subspan(8), 500}};
    // Byte 8 is the first byte of the second piece, so the fault belongs to job offset 500 and not
    // to 108, just past the first.
    EXPECT_EQ(decodeFontHeader(later, header).offset, 500u);
}

TEST(CharacterDecoding, BrokenRecordsAreFoundAtTheirFirstFaultyByte) {
    const Bytes square = contourOutline({{100, 0}, {100, 600}, {700, 600}, {700, 0}});
    const Bytes composite = placedComposite({{1, 0, 0}, {2, 800, 50}});
    // Builds a record of a format byte, the class, a 16-bit length, the metric words and the
    // outline. The length counts itself and the words, 2 + 3 * 2 = 8 for class 1 and 2 + 4 * 2 =
    // 10 for class 2. Outlines thus start at byte 10 or 12.
    const auto record = [](std::uint8_t recordClass, const Bytes& outline) {
        Bytes r{1, recordClass};
        put16(r, static_cast<std::uint16_t>(outline.size() + (recordClass == 1 ? 8 : 10)));
        for (int i = 0; i < (recordClass == 1 ? 3 : 4); ++i) put16(r, 7);
        r.insert(r.end(), outline.begin(), outline.end());
        return r;
    };
    // Offsets within an outline are added to its start. The contour ends follow a 10-byte glyph
    // header, giving 10 + 10 = 20. The second component follows the header and one 8-byte
    // component, giving 12 + 18.
    const struct {
        const char* name;
        Bytes record;
        std::size_t offset;  // npos: no fault
    } cases[] = {
        {"class 1", record(1, square), std::string::npos},
        {"class 2", record(2, square), std::string::npos},
        {"no outline", record(2, {}), std::string::npos},
        {"composite", record(1, composite), std::string::npos},
        {"cut header", Bytes{1, 1, 0, 8, 0, 0}, 0},
        {"class 2 header cut", Bytes{1, 2, 0, 8, 0, 0, 0, 0, 0, 0}, 0},
        {"format byte", [&] { Bytes r = record(1, square); r[0] = 0; return r; }(), 0},
        {"class 3", [&] { Bytes r = record(1, square); r[1] = 3; return r; }(), 1},
        {"length field", [&] { Bytes r = record(1, square); r[3] += 1; return r; }(), 2},
        {"outline shorter than a glyph header", record(1, Bytes(square.begin(), square.begin() + 6)), 10},
        {"contour ends cut off", record(1, Bytes(square.begin(), square.begin() + 11)), 20},
        {"component cut off", record(2, Bytes(composite.begin(), composite.end() - 3)), 12 + 18},
        {"more components promised",
         [&] {
             // The second component starts at byte 18, and byte 19 is the low half of its flags.
             // The outline keeps its size, so the length field stays right and the fault lies at
             // byte 26, where a third component would begin.
             Bytes outline = composite;
             outline[19] |= 0x20;  // the last record says more follow
             return record(1, outline);
         }(),
         10 + 26},
    };
    for (const auto& c : cases) {
        CharacterRecord r;
        const JobError e = decodeCharacterRecord(c.record, r);
        if (c.offset == std::string::npos) {
            // JobError converts to true when it holds a fault, so a good record must give false.
            EXPECT_FALSE(e) << c.name << ": " << describe(e);
            continue;
        }
        EXPECT_EQ(e.fault, JobFault::badCharacterRecord) << c.name;
        EXPECT_EQ(e.offset, c.offset) << c.name << ": " << describe(e);
    }
}

// The rebuilt font holds each glyph as the first character sent with it, and each code as
// the last character sent under it; those sent under 0xFFFF belong to no code.
TEST(FontCollecting, EachGlyphIsItsFirstCharacterAndEachCodeItsLast) {
    const Bytes square = contourOutline({{100, 0}, {100, 600}, {700, 600}, {700, 0}});
    Bytes otherBearing = class1Record(1, square);
    // The second record for glyph 1 differs only in its left side bearing, which tells later which
    // of the two was kept.
    poke16(otherBearing, 4, 500);
    const Bytes job = cat({beginCharactersBytes("F"), characterOperator('A', class1Record(1, square)),
                           characterOperator('B', otherBearing), characterOperator('A', class1Record(2, square)),
                           characterOperator(0xFFFF, class1Record(3, square)), endCharactersBytes});
    const FontCollector fonts = collectFonts(job);
    ASSERT_EQ(fonts.fonts().size(), 1u);
    const DownloadedFont& font = fonts.fonts()[0];
    // All four characters stay in the list, even those that a later one replaces for the same code
    // or an earlier one outranks for the same glyph.
    ASSERT_EQ(font.characters.size(), 4u);
    const std::vector<const DownloadedCharacter*> glyphs = glyphCharacters(font, 5);
    // The pointers lead into font.characters, so this compares which record was chosen, not just
    // equal contents. Glyphs 0 and 4 were never sent and stay null.
    EXPECT_EQ(glyphs, (std::vector<const DownloadedCharacter*>{nullptr, &font.characters[0], &font.characters[2],
                                                                 &font.characters[3], nullptr}));
    EXPECT_EQ(glyphs[1]->record.leftSideBearing, 11);
    EXPECT_EQ(glyphCharacters(font, 2).size(), 2u);  // glyphs from the count on are left out
    const std::map<std::uint16_t, const DownloadedCharacter*> codes = codeCharacters(font);
    // B points to the second record although glyph 1 is represented by the first, so the two
    // tables can hold different records for one glyph. The character under 0xFFFF has no entry.
    EXPECT_EQ(codes, (std::map<std::uint16_t, const DownloadedCharacter*>{{'A', &font.characters[2]},
                                                                           {'B', &font.characters[1]}}));
}

TEST(PlaneFontNames, EveryPlaneNameGivesItsPlaneBackAndNoOtherNameIsAPlanes) {
    // Plane 0 is part of the loop: its name has no suffix, and a name without a suffix gives 0
    // back.
    for (unsigned plane = 0; plane <= lastPlane; ++plane) {
        const std::string name = planeFontName("Math", static_cast<std::uint8_t>(plane));
        EXPECT_EQ(planeOfFontName(name), plane) << name;
        EXPECT_EQ(planeOfFontName(planeFontName("M", static_cast<std::uint8_t>(plane))), plane);
    }
    EXPECT_EQ(planeFontName("Math", 0), "Math");
    EXPECT_EQ(planeFontName("Math", 1), "Math U+1xxxx");
    EXPECT_EQ(planeFontName("Math", 15), "Math U+Fxxxx");
    // The plane is written in upper-case hex without leading zeros, so 15 is F and 16 takes two
    // digits.
    EXPECT_EQ(planeFontName("Math", 16), "Math U+10xxxx");
    for (const char* name : {"Math", "U+1xxxx", " U+1xxxx", "Math U+0xxxx", "Math U+01xxxx", "Math U+11xxxx",
                             "Math U+1Fxxxx", "Math U+fxxxx", "Math U+1XXXX", "Math U+1xxx", "MathU+1xxxx",
                             "Math U+xxxx", "Math u+1xxxx", "Math U+100xxxx", "Courier         "}) {
        // The result 0 also stands for a name with no valid plane suffix. The rejected forms
        // include an empty base name, a leading zero, a plane above 16, the wrong letter case, a
        // wrong number of x's and a missing space.
        EXPECT_EQ(planeOfFontName(name), 0) << name;
    }
}

TEST(FontCollecting, FontDataOutsideItsBeginAndEndIsADownloadOrderFault) {
    const UByte name[] = {'F'};
    const struct {
        const char* name;
        std::function<void(Stream*)> write;
    } cases[] = {
        {"character before beginCharacters", [](Stream* s) { writeCharacterData(s, 0x41, 0); }},
        {"header data before beginFontHeader", [](Stream* s) { writeFontHeaderData(s, 0); }},
        {"endCharacters alone", [](Stream* s) { endCharacters(s); }},
        {"header left open", [&](Stream* s) { beginFontHeader(s, name, 1, 0); }},
        {"characters left open", [&](Stream* s) { beginCharacters(s, name, 1); }},
        {"characters inside a header", [&](Stream* s) { beginFontHeader(s, name, 1, 0), beginCharacters(s, name, 1); }},
    };
    for (const auto& c : cases) {
        CapturedStream s;
        c.write(s);
        FontCollector collector;
        // Reading the tokens succeeds in every case, because each operator is well formed by
        // itself; only their order is wrong.
        EXPECT_FALSE(readJob(s.written(), collector, ReadMode::tokens)) << c.name;
        // The order fault is asked for through finish(), since a header or character block left
        // open can only be known once the job has ended.
        EXPECT_EQ(collector.finish().fault, JobFault::badDownloadOrder) << c.name;
    }
}

}  // namespace
}  // namespace tovan::testing
