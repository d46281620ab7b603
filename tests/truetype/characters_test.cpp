// Character download: class 1 and class 2 records byte for byte, empty and longest
// outlines, metrics past the last long entry, composite walks (repeats, nesting, record
// layouts, the depth limits), vertical substitutes, the header characters, and the
// refusals of broken outlines, components, substitutes and metrics.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "truetype/characters.h"
#include "downloads.h"
#include "gsubbuilder.h"
#include "libraryfixture.h"

namespace tovan::testing {
namespace {

using CodeGlyph = std::pair<std::uint16_t, std::uint16_t>;
using Sent = std::vector<CodeGlyph>;

// Gives each test a registered font and direct access to its record, so that sendGlyph can be
// called on one glyph and the stream's bytes compared with hand-built records. A test that runs
// several cases removes the font at the end of each pass, because the MemoryFont it was registered
// from goes out of scope there.
class Characters : public LibraryTest {
protected:
    // Registers the font (kept alive by the test) and gives its record.
    FontRecord& record(MemoryFont& font) { return *findFontRecord(registered(font)); }
};

// A glyph's index is its position in `outlines`, and an empty entry makes a glyph with no outline.
// `locaFormat` 1 selects four-byte loca entries: the tests use it where they overwrite single
// entries, where an outline has an odd length, and where the outlines outgrow the short format,
// which stores offsets halved.
SfntBuilder fontWith(const std::vector<Bytes>& outlines, std::uint16_t locaFormat = 0) {
    SfntBuilder font = minimalFont();
    setGlyphs(font, outlines, locaFormat);
    return font;
}

// The length field counts everything after the record's first two bytes. With a 100-byte outline a
// class 1 record has 10 header bytes, so 110 - 2 = 108 = 0x6C; class 2 adds the two-byte top side
// bearing, so 112 - 2 = 110 = 0x6E.
TEST_F(Characters, RecordClassFollowsTheVerticalMetrics) {
    const Bytes outline = simpleOutline(100, 7);
    struct Case {
        const char* name;
        bool vertical;
        Bytes expected;
    };
    const Case cases[] = {
        // size 110: 01 01, length 0x6C, lsb 11, advance 1001, glyph 1
        {"no vmtx: class 1", false, characterOperator(0x41, cat({{1, 1, 0x00, 0x6C, 0x00, 0x0B, 0x03, 0xE9, 0x00, 0x01}, outline}))},
        // size 112: 01 02, length 0x6E, lsb 11, advance 1001, tsb -21, glyph 1
        {"vhea and vmtx: class 2", true,
         characterOperator(0x41, cat({{1, 2, 0x00, 0x6E, 0x00, 0x0B, 0x03, 0xE9, 0xFF, 0xEB, 0x00, 0x01}, outline}))},
    };
    for (const Case& c : cases) {
        SfntBuilder builder = fontWith({simpleOutline(10), outline});
        // Two glyphs, both with a long entry. Having these tables is the only difference between
        // the two cases, so it alone decides the class.
        if (c.vertical) setVerticalMetrics(builder, 2, 2);
        MemoryFont font(builder);
        FontRecord& r = record(font);
        CapturedStream s;
        ASSERT_TRUE(sendGlyph(s, r, 0x41, 1, 0)) << c.name;
        EXPECT_EQ(s.written(), c.expected) << c.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(r.fontHandle));
    }
}

// Glyph 1 has no outline but does have a substitute, glyph 2, in the mort table. The code still
// gets its character, a header with the metrics, and the substitution step is not reached.
TEST_F(Characters, EmptyGlyphIsAHeaderAloneAndBringsNoSubstitute) {
    for (const bool vertical : {false, true}) {
        SfntBuilder builder = fontWith({simpleOutline(10), {}, simpleOutline(20)});
        builder.set("mort", mortTable({{1, 2}}));
        if (vertical) setVerticalMetrics(builder, 3, 3);
        MemoryFont font(builder);
        FontRecord& r = record(font);
        CapturedStream s;
        ASSERT_TRUE(sendGlyph(s, r, 0x20, 1, 0));
        EXPECT_EQ(s.written(), characterOperator(0x20, vertical ? class2Record(1, {}) : class1Record(1, {})));
        // A clear bit shows that glyph 2 was not marked as sent either, so a later request for it
        // as a component or form would still send it.
        EXPECT_FALSE(testBit(glyphBits(r), 2));
        ASSERT_TRUE(tovanttlib_RemoveFont(r.fontHandle));
    }
}

TEST_F(Characters, ReversedLocaEntriesGiveAnEmptyRecord) {
    SfntBuilder builder = fontWith({simpleOutline(10), simpleOutline(20)}, 1);
    // Entry 1 of the four-byte loca is at offset 4. With two 10-byte outlines the entries are 0,
    // 10 and 20; this makes glyph 1 run from 30 to 20. The end below the start must count as
    // length zero, since an unsigned subtraction would wrap to a huge length.
    poke32(builder.data("loca"), 4, 30);  // glyph 1 starts after it ends
    MemoryFont font(builder);
    CapturedStream s;
    ASSERT_TRUE(sendGlyph(s, record(font), 0x41, 1, 0));
    EXPECT_EQ(s.written(), characterOperator(0x41, class1Record(1, {})));
}

// 65523 plus the 12 header bytes of a class 2 record is 65535, the largest 16-bit count. The fonts
// here are class 1, with 10 header bytes, and meet the same limit.
TEST_F(Characters, OutlineOf65523BytesIsSentAndOneMoreIsRefused) {
    {
        const Bytes longest = simpleOutline(65523);
        MemoryFont font(fontWith({simpleOutline(10), longest}, 1));
        CapturedStream s;
        ASSERT_TRUE(sendGlyph(s, record(font), 0x41, 1, 0));
        EXPECT_EQ(s.written(), characterOperator(0x41, class1Record(1, longest)));
    }
    MemoryFont font(fontWith({simpleOutline(10), simpleOutline(65524)}, 1));
    CapturedStream s;
    EXPECT_FALSE(sendGlyph(s, record(font), 0x41, 1, 0));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont);
    // The size is checked before the first byte goes out, so a refusal leaves no half-written
    // character in the stream.
    EXPECT_TRUE(s.written().empty());
}

TEST_F(Characters, GlyphsPastTheLastLongMetricShareItsAdvance) {
    SfntBuilder builder = fontWith({simpleOutline(10), simpleOutline(10), simpleOutline(10), simpleOutline(10)});
    // Two long entries of four bytes serve glyphs 0 and 1; glyphs 2 and 3 have only a two-byte
    // bearing after them. Glyph 3's bearing is therefore at 2 x 4 + (3 - 2) x 2 = 10. The vertical
    // table has one long entry, which puts glyph 2's bearing at 4 + 2 = 6 and gives it glyph 0's
    // advance, 2000.
    builder.set("hhea", metricsHeader(2)).set("hmtx", metricsTable(distinctMetrics(4), 2));
    builder.set("vhea", metricsHeader(1)).set("vmtx", metricsTable(distinctMetrics(4, true), 1));
    MemoryFont font(builder);
    FontRecord& r = record(font);
    std::uint16_t advance = 0;
    std::int16_t bearing = 0;
    ASSERT_TRUE(getGlyphMetrics(font.seek, font.read, &font, 3, r.numberOfHMetrics, r.tables.hmtx.offset, advance, bearing));
    EXPECT_EQ(advance, 1001);  // glyph 1's, the last long entry
    EXPECT_EQ(bearing, 13);
    ASSERT_TRUE(getGlyphMetrics(font.seek, font.read, &font, 1, r.numberOfHMetrics, r.tables.hmtx.offset, advance, bearing));
    EXPECT_EQ(advance, 1001);
    EXPECT_EQ(bearing, 11);
    ASSERT_TRUE(getGlyphMetrics(font.seek, font.read, &font, 2, r.numOfLongVerMetrics, r.tables.vmtx.offset, advance, bearing));
    EXPECT_EQ(advance, 2000);
    EXPECT_EQ(bearing, -22);

    CapturedStream s;
    ASSERT_TRUE(sendGlyph(s, r, 0x43, 3, 0));
    // Both tables are used past their long entries: left bearing 13, advance 1001 (0x03E9) shared
    // from glyph 1, top bearing -23 (0xFFE9). The length is 12 + 10 - 2 = 20.
    EXPECT_EQ(s.written(), characterOperator(0x43, cat({{1, 2, 0, 20, 0, 13, 0x03, 0xE9, 0xFF, 0xE9, 0, 3}, simpleOutline(10)})));
}

TEST_F(Characters, ComponentsAreSentOnceEachAcrossComposites) {
    // 2 uses glyph 1 twice; 3 uses it again.
    MemoryFont font(fontWith({simpleOutline(10), simpleOutline(12), compositeOutline({{1}, {1}}), compositeOutline({{1}})}));
    // The same record serves all three calls: its glyph bits are what remembers, from one call to
    // the next, that glyph 1 has gone out.
    FontRecord& r = record(font);
    CapturedStream s;
    ASSERT_TRUE(sendGlyph(s, r, 0x41, 2, 0));
    ASSERT_TRUE(sendGlyph(s, r, 0x42, 3, 0));
    ASSERT_TRUE(sendGlyph(s, r, 0x43, 2, 0));  // asked for by its code: sent again, its component is not
    EXPECT_EQ(codesAndGlyphs(s.written()), (Sent{{0x41, 2}, {0xFFFF, 1}, {0x42, 3}, {0x43, 2}}));
    const auto characters = charactersIn(s.written());
    EXPECT_EQ(characters[0].record, class1Record(2, compositeOutline({{1}, {1}})));
    EXPECT_EQ(characters[1].record, class1Record(1, simpleOutline(12)));
}

TEST_F(Characters, ComponentsGoDepthFirstInRecordOrder) {
    // 5 = {6, 1}; 6 = {2, 3}; depth 2 is allowed.
    SfntBuilder builder = fontWith({simpleOutline(10), simpleOutline(10), simpleOutline(10), simpleOutline(10),
                                    simpleOutline(10), compositeOutline({{6}, {1}}), compositeOutline({{2}, {3}})});
    // Offset 30 of maxp is maxComponentDepth. Glyph 5 is at depth 0, glyphs 6 and 1 at depth 1,
    // glyphs 2 and 3 at depth 2, so the limit must be 2. A breadth-first walk would send 6, 1, 2,
    // 3 instead of the 6, 2, 3, 1 expected below.
    poke16(builder.data("maxp"), 30, 2);
    MemoryFont font(builder);
    CapturedStream s;
    ASSERT_TRUE(sendGlyph(s, record(font), 0x41, 5, 0));
    EXPECT_EQ(codesAndGlyphs(s.written()), (Sent{{0x41, 5}, {0xFFFF, 6}, {0xFFFF, 2}, {0xFFFF, 3}, {0xFFFF, 1}}));
}

TEST_F(Characters, EachComponentRecordLayoutIsSteppedOver) {
    // A component record is four bytes of flags and glyph index, then two bytes of arguments or
    // four as words, then 0, 2, 4 or 8 bytes of transform: from 6 bytes for flags 0 to 16 for
    // words with a two-by-two. The last layout sets all three transform flags, where the walk must
    // take the same one as the builder to find the next record.
    const std::uint16_t layouts[] = {0,           argsAreWords,          oneScale,   xyScale, twoByTwo,
                                     argsAreWords | oneScale, argsAreWords | xyScale, argsAreWords | twoByTwo,
                                     twoByTwo | xyScale | oneScale};
    for (const std::uint16_t flags : layouts) {
        // The components are in the order 3, 1, 2, so the expected output can only come from
        // reading each record at its right place, not from counting through the glyphs.
        MemoryFont font(fontWith({simpleOutline(10), simpleOutline(10), simpleOutline(10), simpleOutline(10),
                                  compositeOutline({{3, flags}, {1, flags}, {2, flags}})}));
        FontRecord& r = record(font);
        CapturedStream s;
        ASSERT_TRUE(sendGlyph(s, r, 0x41, 4, 0)) << "flags " << flags;
        EXPECT_EQ(codesAndGlyphs(s.written()), (Sent{{0x41, 4}, {0xFFFF, 3}, {0xFFFF, 1}, {0xFFFF, 2}})) << "flags " << flags;
        ASSERT_TRUE(tovanttlib_RemoveFont(r.fontHandle));
    }
}

TEST_F(Characters, ComponentDepthStopsAtTheFontsMaximum) {
    // maxComponentDepth 1: 3 = {1, 2} is fine; 4 = {5}, 5 = {1} reaches depth 2.
    const std::vector<Bytes> outlines = {simpleOutline(10), simpleOutline(10), simpleOutline(10), compositeOutline({{1}, {2}}),
                                         compositeOutline({{5}}), compositeOutline({{1}})};
    {
        MemoryFont font(fontWith(outlines));
        CapturedStream s;
        ASSERT_TRUE(sendGlyph(s, record(font), 0x41, 3, 0));
        EXPECT_EQ(codesAndGlyphs(s.written()), (Sent{{0x41, 3}, {0xFFFF, 1}, {0xFFFF, 2}}));
    }
    MemoryFont font(fontWith(outlines));
    FontRecord& r = record(font);
    CapturedStream s;
    EXPECT_FALSE(sendGlyph(s, r, 0x42, 4, 0));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont);
    // A composite is written before its components are walked, so glyphs 4 and 5 are already in
    // the stream when glyph 1, at depth 2, is refused.
    EXPECT_EQ(codesAndGlyphs(s.written()), (Sent{{0x42, 4}, {0xFFFF, 5}}));
    // A bit set too early would make later composites skip glyph 1 and refer to a character that
    // was never sent.
    EXPECT_FALSE(testBit(glyphBits(r), 1)) << "the refused component is not marked as sent";
}

// A font may declare any depth; a chain of composites far deeper than any real font is
// refused at the nesting limit instead of exhausting the call stack.
TEST_F(Characters, DeepCompositeChainsStopAtTheNestingLimit) {
    constexpr std::uint16_t chain = 20000;
    std::vector<Bytes> outlines{simpleOutline(10)};
    // Each glyph g from 1 to 19999 has g + 1 as its only component, and the last is a simple
    // outline. At 16 bytes or more each, the composites pass the 131,070 bytes a short loca can
    // address, hence the long format.
    for (std::uint16_t g = 1; g < chain; ++g) outlines.push_back(compositeOutline({{static_cast<std::uint16_t>(g + 1)}}));
    outlines.push_back(simpleOutline(10));
    SfntBuilder builder = fontWith(outlines, 1);
    // The largest depth maxp can declare, so that the font's own maximum does not end the walk
    // first.
    poke16(builder.data("maxp"), 30, 0xFFFF);
    MemoryFont font(builder);
    CapturedStream s;
    EXPECT_FALSE(sendGlyph(s, record(font), 0x41, 1, 0));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont);
    // Depth 0 and the depths 1 to componentNestingLimit are each sent once; the component one
    // level deeper is refused.
    EXPECT_EQ(codesAndGlyphs(s.written()).size(), componentNestingLimit + 1u);
}

TEST_F(Characters, VerticalSubstituteFollowsAtDepthZeroOnly) {
    // 1 -> 3 (3 = {2}); 4 = {1}: as a component, 1 brings no substitute.
    SfntBuilder builder = fontWith({simpleOutline(10), simpleOutline(10), simpleOutline(14), compositeOutline({{2}}),
                                    compositeOutline({{1}})});
    builder.set("mort", mortTable({{1, 3}}));
    setVerticalMetrics(builder, 5, 5);
    {
        MemoryFont font(builder);
        FontRecord& r = record(font);
        CapturedStream s;
        ASSERT_TRUE(sendGlyph(s, r, 0x3001, 1, 0));
        ASSERT_TRUE(sendGlyph(s, r, 0x3002, 1, 0));  // the substitute went already
        // The first request sends glyph 1, its form 3 and that form's component 2. The second
        // sends glyph 1 again because a code asked for it, but finds glyph 3 marked as sent.
        EXPECT_EQ(codesAndGlyphs(s.written()), (Sent{{0x3001, 1}, {0xFFFF, 3}, {0xFFFF, 2}, {0x3002, 1}}));
        EXPECT_EQ(charactersIn(s.written())[2].record, class2Record(2, simpleOutline(14)));
    }
    // A newly registered font has no glyphs marked, so glyph 3 is absent here because of the depth
    // and not because it went out before.
    MemoryFont font(builder);
    CapturedStream s;
    ASSERT_TRUE(sendGlyph(s, record(font), 0x41, 4, 0));
    EXPECT_EQ(codesAndGlyphs(s.written()), (Sent{{0x41, 4}, {0xFFFF, 1}}));
}

// Each form of the chain is sent once, in chain order, as before; and the outline of a form is
// given back before the next form is sent, so the download holds one outline at its peak.
TEST_F(Characters, AChainOfVerticalFormsIsSentHoldingOneOutlineAtATime) {
    constexpr std::uint16_t count = 300;
    constexpr std::size_t outlineBytes = 1000;
    for (const FormsFrom forms : {FormsFrom::gsub, FormsFrom::mort}) {
        const char* name = forms == FormsFrom::gsub ? "forms from GSUB" : "forms from mort";
        MemoryFont font(verticalChainFont(count, outlineBytes, forms));
        FontRecord& r = record(font);
        // Glyphs 1 to 299 form the chain, 1 to 2 up to 298 to 299, which makes 298 pairs; glyph 0
        // takes no part.
        ASSERT_EQ(r.vertSubst.pairCount, count - 2) << name;
        CapturedStream s;
        // The baseline is taken after registration, so that what the record itself holds is not
        // counted. Keeping every outline until the chain ended would peak at 299 x 1000 bytes
        // above it instead of 1000.
        const std::size_t held = Ledger::liveBytes;
        Ledger::resetPeak();
        ASSERT_TRUE(sendGlyph(s, r, 0x41, 1, 0)) << name;
        EXPECT_EQ(Ledger::peakBytes - held, outlineBytes) << name;
        EXPECT_EQ(Ledger::liveBytes, held) << name;

        Bytes expected = characterOperator(0x41, class1Record(1, simpleOutline(outlineBytes, 1)));
        for (std::uint16_t g = 2; g < count; ++g) {
            // The fill value differs from one glyph to the next, so a form sent with its
            // neighbour's outline would show. It wraps at 256, but the glyph index in the record
            // still tells glyph 257 from glyph 1.
            const Bytes form = characterOperator(0xFFFF, class1Record(g, simpleOutline(outlineBytes, static_cast<std::uint8_t>(g))));
            expected.insert(expected.end(), form.begin(), form.end());
        }
        EXPECT_EQ(s.written(), expected) << name << ": " << firstDifference(s.written(), expected);
        ASSERT_TRUE(tovanttlib_RemoveFont(r.fontHandle));
    }
}

// Each form sent is itself looked up for a further form. In the cycle the walk comes back to glyph
// 1, which is already marked, and stops with success; an empty form is sent as a bare header and
// its own pair, 3 to 4, is not followed.
TEST_F(Characters, AChainOfFormsEndsAtAFormSentBeforeAtAnEmptyGlyphOrAtAFault) {
    const struct {
        const char* name;
        std::vector<Bytes> outlines;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs;
        bool sent;
        Sent expected;
    } cases[] = {
        {"a cycle ends where it began", {simpleOutline(10), simpleOutline(10), simpleOutline(12), simpleOutline(14)},
         {{1, 2}, {2, 3}, {3, 1}}, true, {{0x41, 1}, {0xFFFF, 2}, {0xFFFF, 3}}},
        {"an empty form is sent and ends it", {simpleOutline(10), simpleOutline(10), simpleOutline(12), {}, simpleOutline(14)},
         {{1, 2}, {2, 3}, {3, 4}}, true, {{0x41, 1}, {0xFFFF, 2}, {0xFFFF, 3}}},
        {"a form past the last glyph fails after the forms before it",
         {simpleOutline(10), simpleOutline(10), simpleOutline(12)}, {{1, 2}, {2, 9}}, false, {{0x41, 1}, {0xFFFF, 2}}},
    };
    for (const auto& c : cases) {
        SfntBuilder builder = fontWith(c.outlines);
        builder.set("mort", mortTable(c.pairs));
        MemoryFont font(builder);
        FontRecord& r = record(font);
        CapturedStream s;
        EXPECT_EQ(sendGlyph(s, r, 0x41, 1, 0), c.sent) << c.name;
        if (!c.sent) {
            EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont) << c.name;
        }
        // Checked for the failing case too: the forms sent before the fault stay in the stream.
        EXPECT_EQ(codesAndGlyphs(s.written()), c.expected) << c.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(r.fontHandle));
    }
}

TEST_F(Characters, HeaderCharactersAreGlyphZeroAndForShiftJisTheYen) {
    // Format 4 adds the segment's delta to the code modulo 65536: 2 - 0xA5 is stored as 0xFF5D,
    // and 0xA5 + 0xFF5D = 0x10002 gives glyph 2. The 0xFFFF segment with delta 1 gives glyph 0 and
    // closes the table.
    const Bytes mapsYen = format4({{0xA5, 0xA5, static_cast<std::uint16_t>(2 - 0xA5), 0}, {0xFFFF, 0xFFFF, 1, 0}});
    // Code 0xA5 lies in no segment, so it maps to glyph 0. For ShiftJIS the yen is sent all the
    // same, and glyph 0 goes out twice, once as 0xFFFF and once under 0xA5.
    const Bytes mapsNothingAtYen = format4({{0x41, 0x41, static_cast<std::uint16_t>(1 - 0x41), 0}, {0xFFFF, 0xFFFF, 1, 0}});
    struct Case {
        const char* name;
        std::uint16_t encoding;
        Bytes subtable;
        Sent expected;
    };
    const Case cases[] = {
        {"Unicode", 1, mapsYen, {{0xFFFF, 0}}},
        {"Big5", 4, mapsYen, {{0xFFFF, 0}}},
        {"ShiftJIS", 2, mapsYen, {{0xFFFF, 0}, {0xA5, 2}}},
        {"ShiftJIS without a yen glyph", 2, mapsNothingAtYen, {{0xFFFF, 0}, {0xA5, 0}}},
    };
    for (const Case& c : cases) {
        SfntBuilder builder = fontWith({simpleOutline(10), simpleOutline(10), simpleOutline(10)});
        builder.set("cmap", cmapTable({{3, c.encoding, c.subtable}}));
        MemoryFont font(builder);
        FontRecord& r = record(font);
        CapturedStream s;
        ASSERT_TRUE(sendHeaderCharacters(s, r, "Yen")) << c.name;
        // The characters share one opening operator, 0x52, and one closing operator, 0x54, however
        // many there are.
        const Bytes codes = operatorCodes(s.written());
        EXPECT_EQ(codes.front(), 0x52) << c.name;
        EXPECT_EQ(codes.back(), 0x54) << c.name;
        EXPECT_EQ(codesAndGlyphs(s.written()), c.expected) << c.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(r.fontHandle));
    }
}

// `change` breaks a fresh minimal font before it is registered, and `glyph` is then sent with code
// 0x41 at depth 0.
struct BrokenCase {
    const char* name;
    std::function<void(SfntBuilder&)> change;
    std::uint16_t glyph;
    Sent writtenBefore;  // characters complete before the refusal
};

// Each is refused with EInvalidFont; nothing is read outside the outline buffer (the
// ledger gives blocks of exactly the size asked for) or outside the font's tables.
TEST_F(Characters, BrokenOutlinesComponentsSubstitutesAndMetricsAreRefused) {
    // The expected output shows where each fault is found. Bad outline positions and metrics stop
    // the glyph before anything is written; bad components and substitutes are met only after the
    // glyph itself has gone out.
    const BrokenCase cases[] = {
        {"component index above the last glyph",
         [](SfntBuilder& f) { setGlyphs(f, {simpleOutline(10), compositeOutline({{1}, {7}})}); }, 1, {{0x41, 1}}},
        {"component record cut off in its arguments",
         [](SfntBuilder& f) {
             Bytes composite = compositeOutline({{0, argsAreWords}});
             // With word arguments the outline is 10 + 4 + 4 = 18 bytes; two fewer leave the flags
             // and glyph index whole but only half of the arguments.
             composite.resize(composite.size() - 2);
             setGlyphs(f, {simpleOutline(10), composite});
         },
         1, {{0x41, 1}}},
        {"more components promised past the end",
         [](SfntBuilder& f) {
             Bytes composite = compositeOutline({{0}});
             // Offset 10, just after the glyph header, is the flags word of the only component.
             // Glyph 0 is sent, then the walk wants another record where the outline has no room
             // for one.
             poke16(composite, 10, moreComponents);
             setGlyphs(f, {simpleOutline(10), composite});
         },
         1, {{0x41, 1}, {0xFFFF, 0}}},
        {"composite too short for its first record",
         [](SfntBuilder& f) { setGlyphs(f, {simpleOutline(10), Bytes{0xFF, 0xFF, 0, 0}}); }, 1, {{0x41, 1}}},
        {"vertical substitute above the last glyph",
         [](SfntBuilder& f) {
             setGlyphs(f, {simpleOutline(10), simpleOutline(10)});
             f.set("mort", mortTable({{1, 9}}));
         },
         1, {{0x41, 1}}},
        {"outline ending past the glyf table",
         [](SfntBuilder& f) {
             setGlyphs(f, {simpleOutline(10), simpleOutline(10)}, 1);
             // Entry 2 is the end of glyph 1. The two outlines fill 20 bytes, so an end of 24
             // reaches four bytes past them.
             poke32(f.data("loca"), 8, 24);
         },
         1, {}},
        {"outline starting past the glyf table",
         [](SfntBuilder& f) {
             setGlyphs(f, {simpleOutline(10), simpleOutline(10)}, 1);
             // The two entries are 15 bytes apart, a believable length, so only comparing the
             // position with the table's size can refuse it.
             poke32(f.data("loca"), 4, 0x7FFFFFF0);
             poke32(f.data("loca"), 8, 0x7FFFFFFF);
         },
         1, {}},
        {"no long horizontal metrics",
         [](SfntBuilder& f) {
             setGlyphs(f, {simpleOutline(10), simpleOutline(10)});
             // Without a long entry there is no last advance for the glyphs to share, and a count
             // less one would go below zero.
             f.set("hhea", metricsHeader(0));
         },
         1, {}},
        {"no long vertical metrics",
         [](SfntBuilder& f) {
             setGlyphs(f, {simpleOutline(10), simpleOutline(10)});
             setVerticalMetrics(f, 2, 0);
         },
         1, {}},
    };
    for (const BrokenCase& c : cases) {
        // A new builder for each case keeps one case's damage out of the next.
        SfntBuilder builder = minimalFont();
        c.change(builder);
        MemoryFont font(builder);
        FontRecord& r = record(font);
        CapturedStream s;
        EXPECT_FALSE(sendGlyph(s, r, 0x41, c.glyph, 0)) << c.name;
        EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont) << c.name;
        EXPECT_EQ(codesAndGlyphs(s.written()), c.writtenBefore) << c.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(r.fontHandle));
    }
}

}  // namespace
}  // namespace tovan::testing
