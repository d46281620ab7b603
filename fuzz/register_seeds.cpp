// Writes the seed fonts of the registration fuzz target into a folder: small fonts whose
// vertical forms come from a GSUB table with every part a 'vert' feature is read through
// (scripts and language systems, single substitutions of both formats, both coverage
// formats, an extension, chained lookups, a lookup of another type), and one with a mort
// table.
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
    };
    for (const auto& [name, font] : seeds) {
        const Bytes bytes = font.build();
        std::ofstream(std::string(argv[1]) + "/" + name + ".ttf", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
