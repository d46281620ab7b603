// Writes the seed fonts of the registration fuzz target into a folder: small fonts whose
// vertical forms come from a GSUB table with every part a 'vert' feature is read through
// (scripts and language systems, single substitutions of both formats, both coverage
// formats, an extension, chained lookups, a lookup of another type), one with a mort
// table, and fonts with a full-repertoire subtable (format 12) beside the format 4 one:
// one well-formed over planes 0, 1, 2 and 16, and small hostile ones (groups overlapping,
// past U+10FFFF, past the glyphs, a huge group count, a subtable cut short).
//   ./build-fuzz/fuzz/register_seeds fuzz/seeds/register
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "truetype/gsubbuilder.h"

using namespace tovan::testing;

namespace {

LookupPlan single(SubtablePlan subtable) { return LookupPlan{{std::move(subtable)}}; }

SfntBuilder withGsub(const GsubPlan& plan) {
    SfntBuilder font = minimalFont(20);
    font.set("GSUB", buildGsub(plan).bytes);
    return font;
}

// Twenty glyphs with outlines (glyph 2 a composite of glyph 1), so that downloads reach
// them; a (3, 1) and a (3, 10) subtable.
SfntBuilder withRepertoire(Bytes format12Subtable) {
    SfntBuilder font = minimalFont(20);
    std::vector<Bytes> outlines;
    for (std::uint8_t g = 0; g < 20; ++g) outlines.push_back(g == 2 ? compositeOutline({{1}}) : simpleOutline(10 + g % 4, g));
    setGlyphs(font, outlines);
    font.set("cmap", cmapTable({{3, 1, basicSubtable()}, {3, 10, std::move(format12Subtable)}}));
    return font;
}

Bytes cutShort(Bytes subtable, std::size_t bytes) {
    subtable.resize(subtable.size() - bytes);
    return subtable;
}

Bytes withGroupCount(Bytes subtable, std::uint32_t count) {
    poke32(subtable, 12, count);
    return subtable;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: register_seeds FOLDER\n");
        return 1;
    }
    GsubPlan scripts;
    scripts.scripts = {ScriptPlan{LanguagePlan{{0}}, {}, tagValue("hani")},
                       ScriptPlan{std::nullopt, {LanguagePlan{{0, 1}, tagValue("JAN "), 1}}, tagValue("kana")}};
    scripts.features = {FeaturePlan{{0, 1, 3}}, FeaturePlan{{2}, tagValue("ccmp")}};
    scripts.lookups = {single(byDelta(glyphList({1, 2}), 10)),
                       LookupPlan{{bySubstitutes(glyphRanges({{3, 4, 0}}), {13, 14})}, extensionLookup},
                       single(byDelta(glyphList({5}), 10)), LookupPlan{{byDelta(glyphList({6}), 1)}, 4}};

    SfntBuilder mort = minimalFont(20);
    addVertical(mort, 20);

    const std::vector<std::pair<std::string, SfntBuilder>> seeds = {
        {"gsub-scripts", withGsub(scripts)},
        {"gsub-chained", withGsub(vertFeature({single(byDelta(glyphRanges({{1, 3, 0}}), 4)),
                                               single(bySubstitutes(glyphList({5, 6, 7}), {1, 2, 19}))}))},
        {"gsub-subtables", withGsub(vertFeature({LookupPlan{{byDelta(glyphList({3}), 0),
                                                             bySubstitutes(glyphRanges({{2, 9, 2}}), {4, 5, 6, 7, 8, 9, 10, 11, 12, 13})}}}))},
        {"gsub-extensions", withGsub(vertFeature({LookupPlan{{byDelta(glyphList({1}), 65535), byDelta(glyphList({2}), 1)},
                                                             extensionLookup}}))},
        {"mort", mort},
        {"format12", withRepertoire(format12({{0x41, 0x43, 1}, {0x1D400, 0x1D403, 1}, {0x20000, 0x20000, 2},
                                               {0x2F800, 0x2F801, 0}, {0x10FFFE, 0x10FFFF, 18}}))},
        {"format12-overlapping", withRepertoire(format12({{0x1D400, 0x1D403, 1}, {0x1D402, 0x1D402, 2}}))},
        {"format12-past-last-code", withRepertoire(format12({{0x10FFFF, 0x110001, 1}}))},
        {"format12-past-glyphs", withRepertoire(format12({{0x1D400, 0x1D4FF, 1}}))},
        {"format12-huge-count", withRepertoire(withGroupCount(format12({{0x1D400, 0x1D403, 1}}), 0x7FFFFFFF))},
        {"format12-cut-short", withRepertoire(cutShort(format12({{0x1D400, 0x1D403, 1}, {0x20000, 0x20001, 5}}), 8))},
    };
    for (const auto& [name, font] : seeds) {
        const Bytes bytes = font.build();
        std::ofstream(std::string(argv[1]) + "/" + name + ".ttf", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
