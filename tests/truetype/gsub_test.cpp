// The vertical forms of a GSUB table: which lookups apply (those of the vert features that
// a language system lists, in lookup-list order), what single substitutions of both formats
// make of a glyph alone, through extensions and chained lookups; the pairs a font keeps;
// every broken structure on that path leaving the font registered without pairs, faults
// elsewhere in the table changing nothing; and the limit of the pair list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/capture.h"
#include "gsubbuilder.h"
#include "libraryfixture.h"

namespace tovan::testing {
namespace {

using Pairs = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// The glyph numbers run from 0 to 19, and the cases lean on that bound: a form of 19 is kept, one
// of 20 is dropped. Changing the count changes what several cases expect.
constexpr std::uint16_t glyphs = 20;

// The table bytes go in as given, so a damaged table reaches the reader just as the test left it.
// Tests that need forms above 19 pass a larger glyph count.
SfntBuilder fontWithGsub(const Bytes& gsub, std::uint16_t numGlyphs = glyphs) {
    SfntBuilder font = minimalFont(numGlyphs);
    font.set("GSUB", gsub);
    return font;
}

// The pairs a registered font keeps; the buffer must be sorted by glyph, each glyph once,
// and known to be, with the end marker after the last pair.
Pairs pairsOf(const FontRecord& record) {
    // The checks here are EXPECT, since the ASSERT macros of GoogleTest can't be used in a
    // function that returns a value. A failed check still fails the calling test, and the pairs
    // read so far are returned.
    const VerticalSubstitution& v = record.vertSubst;
    Pairs pairs;
    // No list at all is the one accepted shape of "no pairs": the pointer is null and both counts
    // are zero.
    if (v.pairs == nullptr) {
        EXPECT_EQ(v.pairCount, 0);
        EXPECT_EQ(v.pairBytes, 0);
        return pairs;
    }
    // A pair takes four bytes, two for the glyph and two for its form, and the end marker takes
    // four more: two pairs make 12 bytes.
    EXPECT_EQ(v.pairBytes, 4 * v.pairCount + 4);
    EXPECT_EQ(v.order, PairOrder::byGlyph);
    for (std::size_t i = 0; i < v.pairCount; ++i) pairs.emplace_back(peek16(v.pairs, 4 * i), peek16(v.pairs, 4 * i + 2));
    EXPECT_EQ(Bytes(v.pairs + 4 * v.pairCount, v.pairs + v.pairBytes), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // Strictly less proves both rules at once: an equal neighbour would be a glyph listed twice, a
    // smaller one a break in the order.
    for (std::size_t i = 1; i < pairs.size(); ++i) EXPECT_LT(pairs[i - 1].first, pairs[i].first);
    return pairs;
}

using GsubForms = LibraryTest;

// Registers the font, which must succeed, and gives its pairs.
Pairs registeredPairs(const SfntBuilder& builder) {
    // The pairs are copied into a vector before the function returns, so callers hold nothing that
    // depends on this local font.
    MemoryFont font(builder);
    FontInfo info{};
    EXPECT_TRUE(font.registerFont(info)) << "error " << tovanttlib_GetLastError();
    const FontRecord* record = findFontRecord(info.fontHandle);
    // A missing record gives the same empty result as a font without pairs, but a failed
    // registration has already been marked as a failure above, so a test that expects no pairs
    // can't pass because of it.
    return record ? pairsOf(*record) : Pairs{};
}

// Wraps one subtable in a lookup of type 1, the default of LookupPlan. Cases that need several
// subtables or another type spell out the LookupPlan themselves.
LookupPlan single(SubtablePlan subtable) { return LookupPlan{{std::move(subtable)}}; }

// The expected pairs must be written in ascending glyph order, because pairsOf returns them in
// buffer order and the vectors are compared element by element.
struct FormsCase {
    const char* name;
    GsubPlan plan;
    Pairs expected;
};

// Builds the table of cases. The plans that need editing after construction are made first,
// several of them as altered copies of twoScripts, so that each differs from its neighbour in one
// respect.
std::vector<FormsCase> formsCases() {
    GsubPlan twoScripts;
    twoScripts.lookups = {single(byDelta(glyphList({1}), 1)), single(byDelta(glyphList({3}), 1))};
    twoScripts.features = {FeaturePlan{{0}}, FeaturePlan{{1}}};
    // The two features are reached by different routes: feature 0 through the default language
    // system of hani, feature 1 through a listed language system of kana, which has no default.
    // Both routes must be followed to get 1 -> 2 and 3 -> 4.
    twoScripts.scripts = {ScriptPlan{LanguagePlan{{0}}, {}, tagValue("hani")},
                          ScriptPlan{std::nullopt, {LanguagePlan{{1}}}, tagValue("kana")}};

    // The feature lists the lookups backwards: they apply in lookup-list order all the same.
    GsubPlan listedBackwards = vertFeature({single(byDelta(glyphList({1}), 1)), single(byDelta(glyphList({2}), 1))});
    // In lookup-list order glyph 1 becomes 2 and then 3. In the order written here lookup 1 would
    // miss glyph 1 and lookup 0 would leave it at 2, so the pair {1, 3} tells the two orders
    // apart.
    listedBackwards.features[0].lookups = {1, 0};

    // Without kana, feature 1 is still in the feature list with its vert tag, but no language
    // system names it, so glyph 3 must get no pair.
    GsubPlan unlisted = twoScripts;
    unlisted.scripts.pop_back();

    // Here kana still lists feature 1 and only its tag differs, so the tag alone must keep 3 -> 4
    // out.
    GsubPlan otherTag = twoScripts;
    otherTag.features[1].tag = tagValue("vrt2");

    // Starts from the plan where feature 1 is unreachable and names it only in the required field
    // of the default language system. The pair 3 -> 4 must come back, which shows that this field
    // is read besides the feature index list.
    GsubPlan required = unlisted;
    required.scripts[0].defaultLanguage->required = 1;

    // The lookup says type 4 but holds the bytes of a single substitution. If the type were
    // ignored, 1 -> 2 would turn up among the pairs.
    LookupPlan ligatures{{byDelta(glyphList({1}), 1)}, 4};
    SubtablePlan alternates = byDelta(glyphList({2}), 1);
    // The type inside the extension is 3, so the reader must look at the inner type and not take
    // every extension for a single substitution; otherwise 2 -> 3 would show.
    alternates.type = 3;
    LookupPlan extendedAlternates{{alternates}, extensionLookup};

    // Deltas add modulo 65536: 12 + 65530 = 65542, which wraps to 6. In a range the coverage index
    // is startIndex + glyph - start, so {2, 3, 1} gives glyph 2 index 1 and the substitute 12. A
    // first subtable that covers a glyph with delta 0 still ends the search in that lookup, so
    // glyph 3 gets no pair. The glyph count is applied after the last lookup: 3 goes to 33, past
    // the count, and returns to 4.
    return {
        {"format 1 with coverage format 1", vertFeature({single(byDelta(glyphList({1, 3}), 5))}), {{1, 6}, {3, 8}}},
        {"a negative delta", vertFeature({single(byDelta(glyphList({10}), static_cast<std::uint16_t>(-3)))}), {{10, 7}}},
        {"a delta that wraps past 65535", vertFeature({single(byDelta(glyphList({12}), 65530))}), {{12, 6}}},
        {"format 1 with coverage format 2", vertFeature({single(byDelta(glyphRanges({{2, 4, 0}}), 10))}),
         {{2, 12}, {3, 13}, {4, 14}}},
        {"format 2 with coverage format 2",
         vertFeature({single(bySubstitutes(glyphRanges({{4, 6, 0}, {9, 9, 3}}), {14, 15, 16, 17}))}),
         {{4, 14}, {5, 15}, {6, 16}, {9, 17}}},
        {"format 2 with coverage format 1", vertFeature({single(bySubstitutes(glyphList({2, 7}), {11, 12}))}),
         {{2, 11}, {7, 12}}},
        {"a range's start index chooses the substitute", vertFeature({single(bySubstitutes(glyphRanges({{2, 3, 1}}), {11, 12, 13}))}),
         {{2, 12}, {3, 13}}},
        {"a coverage index past the substitutes substitutes nothing",
         vertFeature({single(bySubstitutes(glyphList({1, 2, 3}), {11, 12}))}), {{1, 11}, {2, 12}}},
        {"an extension lookup", vertFeature({LookupPlan{{byDelta(glyphList({1}), 4)}, extensionLookup}}), {{1, 5}}},
        {"an extension lookup of format 2 subtables",
         vertFeature({LookupPlan{{bySubstitutes(glyphRanges({{3, 4, 0}}), {8, 9})}, extensionLookup}}), {{3, 8}, {4, 9}}},
        {"two lookups chained", vertFeature({single(byDelta(glyphList({1}), 4)), single(byDelta(glyphList({5}), 2))}),
         {{1, 7}, {5, 7}}},
        {"a glyph mapped back to itself has no pair",
         vertFeature({single(byDelta(glyphList({1}), 1)), single(byDelta(glyphList({2}), static_cast<std::uint16_t>(-1)))}),
         {{2, 1}}},
        {"lookups apply in lookup-list order", listedBackwards, {{1, 3}, {2, 3}}},
        {"the first subtable covering a glyph wins",
         vertFeature({LookupPlan{{byDelta(glyphList({3}), 0), byDelta(glyphList({3, 4}), 10)}}}), {{4, 14}}},
        {"two vert features of different scripts", twoScripts, {{1, 2}, {3, 4}}},
        {"a vert feature no language system lists", unlisted, {{1, 2}}},
        {"a feature of another tag", otherTag, {{1, 2}}},
        {"a required feature", required, {{1, 2}, {3, 4}}},
        {"lookups of other types are passed over",
         vertFeature({ligatures, extendedAlternates, single(byDelta(glyphList({4}), 1))}), {{4, 5}}},
        {"forms and glyphs past the glyph count are dropped",
         vertFeature({single(byDelta(glyphList({1, 2, 3}), 17)), single(byDelta(glyphList({25}), static_cast<std::uint16_t>(-20)))}),
         {{1, 18}, {2, 19}}},
        {"a form past the glyph count that a later lookup brings back",
         vertFeature({single(byDelta(glyphList({3}), 30)), single(byDelta(glyphList({33}), static_cast<std::uint16_t>(-29)))}),
         {{3, 4}}},
        {"no vert feature", [] {
             // The lookup and the language system stay valid and only the tag changes, so the
             // empty result comes from the tag.
             GsubPlan plan = vertFeature({single(byDelta(glyphList({1}), 1))});
             plan.features[0].tag = tagValue("ccmp");
             return plan;
         }(), {}},
        {"every substitution gives the glyph itself", vertFeature({single(byDelta(glyphList({1, 2}), 0))}), {}},
    };
}

// Each plan goes through the whole path, from built table to registered font to the stored list.
// The trace names the case, since a failed comparison doesn't stop the loop.
TEST_F(GsubForms, PairsAreWhatTheVertLookupsMakeOfEachGlyphAlone) {
    for (const FormsCase& c : formsCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registeredPairs(fontWithGsub(buildGsub(c.plan).bytes)), c.expected);
    }
}

TEST_F(GsubForms, AFontWithAMortTableKeepsItsPairs) {
    // GSUB alone would give 1 -> 6 and 2 -> 7. The mort pairs differ from these for both glyphs,
    // so a list taken or mixed in from GSUB would be noticed.
    SfntBuilder font = fontWithGsub(buildGsub(vertFeature({single(byDelta(glyphList({1, 2}), 5))})).bytes);
    font.set("mort", mortTable({{1, 3}, {2, 3}}));
    EXPECT_EQ(registeredPairs(font), (Pairs{{1, 3}, {2, 3}}));
}

// A table with every part on the path: two scripts, one with a language system, a vert
// feature with a plain lookup, an extension lookup and a ligature lookup, and a ccmp
// feature with a lookup of its own.
GsubPlan fullPlan() {
    GsubPlan plan;
    plan.scripts = {ScriptPlan{LanguagePlan{{0}}, {}, tagValue("hani")},
                    ScriptPlan{std::nullopt, {LanguagePlan{{0, 1}}}, tagValue("kana")}};
    // Feature 0 lists lookups 0, 1 and 3, and lookup 2 belongs to ccmp alone. The fault tests
    // address parts by these indices, so reordering scripts, features or lookups changes which
    // field each case breaks.
    plan.features = {FeaturePlan{{0, 1, 3}}, FeaturePlan{{2}, tagValue("ccmp")}};
    plan.lookups = {single(byDelta(glyphList({1, 2}), 10)),
                    LookupPlan{{bySubstitutes(glyphRanges({{3, 4, 0}}), {13, 14})}, extensionLookup},
                    single(byDelta(glyphList({5}), 10)), LookupPlan{{byDelta(glyphList({6}), 1)}, 4}};
    return plan;
}

// Glyphs 5 and 6 are missing on purpose: 5 is covered only by the ccmp lookup and 6 only by the
// ligature lookup. Either one appearing would mean a lookup was applied that should not be.
const Pairs fullPairs{{1, 11}, {2, 12}, {3, 13}, {4, 14}};

// One named edit of a built table. The layout tells the edit where a part starts, and the fixed
// number added to it selects the field within that part.
struct Change {
    const char* name;
    std::function<void(GsubLayout&, TableEntry&)> apply;
};

// Each case breaks a single field that the reader needs to reach the vert lookups, and expects the
// whole list to be given up, even where other lookups are intact.
TEST_F(GsubForms, AnyFaultOnThePathGivesNoPairsAndTheFontRegisters) {
    // The count 0x7FFF and the offset 0xFFF0 reach far beyond this small table. Indices are broken
    // by the smallest step instead: feature 2 where the list holds 0 and 1, lookup 4 where it
    // holds 0 to 3. The backwards range gets start 5 with its end left at 4. The shortened length,
    // five bytes into a coverage, cuts the start glyph of its first range in half.
    const Change faults[] = {
        {"major version 2", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, 0, 2); }},
        {"script count past the table", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.scriptList, 0x7FFF); }},
        {"script offset past the table", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.scriptList + 6, 0xFFF0); }},
        {"language count past the table", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.scripts[1] + 2, 0x7FFF); }},
        {"language system offset past the table",
         [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.scripts[1] + 8, 0xFFF0); }},
        {"default language system past the table", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.scripts[0], 0xFFF0); }},
        {"feature index count past the table",
         [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.languageSystems[1] + 4, 0x7FFF); }},
        {"feature index past the feature list",
         [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.languageSystems[1] + 8, 2); }},
        {"required feature past the feature list",
         [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.languageSystems[0] + 2, 2); }},
        {"feature count past the table", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.featureList, 0x7FFF); }},
        {"feature offset past the table", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.featureList + 6, 0xFFF0); }},
        {"lookup index count past the table", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.features[0] + 2, 0x7FFF); }},
        {"lookup index past the lookup list", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.features[0] + 6, 4); }},
        {"lookup count past the table", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.lookupList, 0x7FFF); }},
        {"lookup offset past the table", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.lookupList + 4, 0xFFF0); }},
        {"subtable count past the table", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.lookups[0] + 4, 0x7FFF); }},
        {"subtable offset past the table", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.lookups[0] + 6, 0xFFF0); }},
        {"subtable count of a ligature lookup past the table",
         [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.lookups[3] + 4, 0x7FFF); }},
        {"coverage offset past the table",
         [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.subtables[0][0] + 2, 0xFFF0); }},
        {"glyph count past the table", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.coverages[0][0] + 2, 0x7FFF); }},
        {"range count past the table", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.coverages[1][0] + 2, 0x7FFF); }},
        {"a range that runs backwards", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.coverages[1][0] + 4, 5); }},
        {"substitute count past the table",
         [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.subtables[1][0] + 4, 0x7FFF); }},
        {"extension offset past the table",
         [](GsubLayout& l, TableEntry&) { poke32(l.bytes, l.extensions[1][0] + 4, 0x10000); }},
        {"an extension of an extension", [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.extensions[1][0] + 2, 7); }},
        {"the table's length ends inside a coverage",
         [](GsubLayout& l, TableEntry& e) { e.length = static_cast<std::uint32_t>(l.coverages[1][0] + 5); }},
        {"the table ends past 4 GB", [](GsubLayout&, TableEntry& e) { e.offset = 0xFFFFFFF0; }},
    };
    const GsubLayout base = buildGsub(fullPlan());
    // The control for the loop below: the undamaged table gives all its pairs, so an empty list
    // there is due to the fault and not to the plan.
    EXPECT_EQ(registeredPairs(fontWithGsub(base.bytes)), fullPairs);
    for (const Change& c : faults) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the faults from adding up.
        GsubLayout layout = base;
        TableEntry entry{"GSUB", {}, {}, {}};
        c.apply(layout, entry);
        SfntBuilder font = fontWithGsub(layout.bytes);
        // The entry is changed after the table is set in the font, so a case can make the offset
        // or length disagree with the bytes that are really there.
        font.entry("GSUB").offset = entry.offset;
        font.entry("GSUB").length = entry.length;
        EXPECT_EQ(registeredPairs(font), Pairs{});
        // Losing the pairs is not reported as an error: the caller sees a successful registration
        // and an error code of 0.
        EXPECT_EQ(tovanttlib_GetLastError(), 0);
    }
}

// The counterpart of the test above: damage in parts that the vert lookups don't need must not
// cost the font its pairs, so a reader that validated the whole table would fail here.
TEST_F(GsubForms, FaultsOffThePathChangeNothing) {
    // The ligature lookup marks the border between the two tests. Its subtable count is on the
    // path and breaks the list when it runs past the table, but its subtable offsets and coverage
    // are not followed, so damage there has no effect.
    const Change elsewhere[] = {
        {"a ccmp feature listing a lookup past the lookup list",
         [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.features[1] + 4, 99); }},
        {"a lookup no vert feature lists, with its subtable past the table",
         [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.lookups[2] + 6, 0xFFF0); }},
        {"a ligature lookup of vert with its subtable past the table",
         [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.lookups[3] + 6, 0xFFF0); }},
        {"a ligature lookup's coverage of another shape",
         [](GsubLayout& l, TableEntry&) { poke16(l.bytes, l.coverages[3][0], 2); }},
        {"bytes after the last part", [](GsubLayout& l, TableEntry&) { l.bytes.resize(l.bytes.size() + 64, 0xEE); }},
    };
    for (const Change& c : elsewhere) {
        SCOPED_TRACE(c.name);
        GsubLayout layout = buildGsub(fullPlan());
        // These cases edit only the bytes; the entry is there because Change::apply takes one.
        TableEntry entry{"GSUB", {}, {}, {}};
        c.apply(layout, entry);
        EXPECT_EQ(registeredPairs(fontWithGsub(layout.bytes)), fullPairs);
    }
}

TEST_F(GsubForms, TheListHoldsAt16382Pairs) {
    // Above the highest form used here, 16383 + 1 = 16384, so no pair is dropped for lying past
    // the glyph count and the list limit alone decides.
    constexpr std::uint16_t manyGlyphs = 16400;
    // Maps each glyph from 1 to last onto the next one, which gives exactly last pairs from a
    // single range.
    const auto shifted = [](std::uint16_t last) {
        return buildGsub(vertFeature({single(byDelta(glyphRanges({{1, last, 0}}), 1))})).bytes;
    };
    MemoryFont full(fontWithGsub(shifted(16382), manyGlyphs));
    FontInfo info{};
    // This must be an ASSERT, because the next line dereferences the record without a check.
    ASSERT_TRUE(full.registerFont(info)) << tovanttlib_GetLastError();
    const VerticalSubstitution& v = findFontRecord(info.fontHandle)->vertSubst;
    EXPECT_EQ(v.pairCount, 16382);
    // 16382 pairs take 4 * 16382 + 4 = 65532 bytes. One more pair would make 65536, which no
    // longer fits in 16 bits.
    EXPECT_EQ(v.pairBytes, 65532);

    MemoryFont tooMany(fontWithGsub(shifted(16383), manyGlyphs));
    // Unlike a broken table, a list that is too long makes the registration itself fail.
    EXPECT_FALSE(tooMany.registerFont(info));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont);

    // Coverages that list 20,000 glyphs for 10,000 distinct ones fit.
    const Bytes twice =
        buildGsub(vertFeature({LookupPlan{{byDelta(glyphRanges({{1, 10000, 0}}), 1), byDelta(glyphRanges({{1, 10000, 0}}), 2)}}}))
            .bytes;
    const Pairs pairs = registeredPairs(fontWithGsub(twice, manyGlyphs));
    // Stops before back() is called on a list that might be empty.
    ASSERT_EQ(pairs.size(), 10000u);
    // The form is 10001 and not 10002 because the first subtable covering a glyph wins, so the
    // second one adds nothing.
    EXPECT_EQ(pairs.back(), (std::pair<std::uint16_t, std::uint16_t>{10000, 10001}));
}

// 1,000 lookups, each turning each of 10,000 glyphs into the next, would ask for some 10^8
// steps of work from a table of 24 KB: the reading stops at its budget and the font keeps
// no pairs.
TEST_F(GsubForms, ATableThatAsksForFarMoreWorkThanItsSizeGivesNoPairs) {
    constexpr std::uint16_t manyGlyphs = 16400;
    // Carried out in full, this would end in a valid list: glyph 0 would reach 1000, and no glyph
    // would pass 10000, which the range doesn't cover. That is 10,000 pairs, below both the pair
    // limit and the glyph count, so neither of those can explain an empty result.
    std::vector<LookupPlan> lookups(1000, single(byDelta(glyphRanges({{0, 9999, 0}}), 1)));
    EXPECT_EQ(registeredPairs(fontWithGsub(buildGsub(vertFeature(lookups)).bytes, manyGlyphs)), Pairs{});
    EXPECT_EQ(tovanttlib_GetLastError(), 0);
}

// The download of a font with forms from GSUB: the header's VT segment carries the pair
// list, and a glyph's form follows it as a character of its own.
TEST_F(GsubForms, TheDownloadsUseThePairsAsTheyUseAMortTablesPairs) {
    SfntBuilder builder = minimalFont(glyphs);
    std::vector<Bytes> outlines;
    for (std::uint8_t g = 0; g < glyphs; ++g) outlines.push_back(simpleOutline(12, g));
    setGlyphs(builder, outlines);
    // Gives the pairs 1 -> 11 and 3 -> 13, whose bytes are looked for in the download below.
    builder.set("GSUB", buildGsub(vertFeature({single(byDelta(glyphList({1, 3}), 10))})).bytes);
    MemoryFont font(builder);
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    ASSERT_TRUE(tovanttlib_DownloadHeader(s, handle, "Gsub"));
    const Bytes written = s.written();
    // The first piece is the letters VT and a four-byte size of 12, that is two pairs of four
    // bytes and the end marker. The second is those 12 bytes, high byte first.
    for (const Bytes& piece : {Bytes{0x56, 0x54, 0, 0, 0, 12}, Bytes{0, 1, 0, 11, 0, 3, 0, 13, 0xFF, 0xFF, 0xFF, 0xFF}}) {
        EXPECT_NE(std::search(written.begin(), written.end(), piece.begin(), piece.end()), written.end());
    }
    std::uint16_t widths[1] = {};
    ASSERT_TRUE(tovanttlib_GetWidths(handle, 2048, 0, 1, 'A', 'A', widths));  // 'A' is glyph 1
    // The width expected is that of glyph 11, the form of glyph 1, and not that of glyph 1 itself.
    EXPECT_EQ(widths[0], 1000 + 11);
}

}  // namespace
}  // namespace tovan::testing
