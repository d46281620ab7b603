// Builds small GSUB tables for the tests of the vertical forms: scripts with their language
// systems, features, and lookups whose subtables are single substitutions (a lookup of
// another type gets the same bytes, so that reading it as a single substitution would
// show), each with its coverage. The layout records where every part went, so that a case
// can break exactly the field it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "sfntbuilder.h"

namespace tovan::testing {

constexpr std::uint32_t tagValue(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

struct GlyphRange {
    std::uint16_t start;
    std::uint16_t end;
    std::uint16_t startIndex;
};

struct CoveragePlan {
    std::uint16_t format = 1;
    std::vector<std::uint16_t> glyphs;  // format 1
    std::vector<GlyphRange> ranges;     // format 2
};

inline CoveragePlan glyphList(std::vector<std::uint16_t> glyphs) { return {1, std::move(glyphs), {}}; }
inline CoveragePlan glyphRanges(std::vector<GlyphRange> ranges) { return {2, {}, std::move(ranges)}; }

// A single substitution subtable; `type` is the type an extension names for it.
struct SubtablePlan {
    CoveragePlan coverage;
    std::uint16_t format = 1;
    std::uint16_t delta = 0;                // format 1
    std::vector<std::uint16_t> substitutes;  // format 2
    std::uint16_t type = 1;
};

inline SubtablePlan byDelta(CoveragePlan coverage, std::uint16_t delta) { return {std::move(coverage), 1, delta, {}}; }
inline SubtablePlan bySubstitutes(CoveragePlan coverage, std::vector<std::uint16_t> substitutes) {
    return {std::move(coverage), 2, 0, std::move(substitutes)};
}

inline constexpr std::uint16_t extensionLookup = 7;

// Type 7 puts each subtable behind an extension that names the subtable's own type.
struct LookupPlan {
    std::vector<SubtablePlan> subtables;
    std::uint16_t type = 1;
};

struct FeaturePlan {
    std::vector<std::uint16_t> lookups;
    std::uint32_t tag = tagValue("vert");
};

struct LanguagePlan {
    std::vector<std::uint16_t> features;
    std::uint32_t tag = tagValue("JAN ");
    std::uint16_t required = 0xFFFF;
};

struct ScriptPlan {
    std::optional<LanguagePlan> defaultLanguage;
    std::vector<LanguagePlan> languages;
    std::uint32_t tag = tagValue("hani");
};

struct GsubPlan {
    std::vector<ScriptPlan> scripts;
    std::vector<FeaturePlan> features;
    std::vector<LookupPlan> lookups;
};

// One script whose default language system lists one vert feature with every lookup.
inline GsubPlan vertFeature(std::vector<LookupPlan> lookups) {
    GsubPlan plan;
    FeaturePlan feature;
    for (std::size_t i = 0; i < lookups.size(); ++i) feature.lookups.push_back(static_cast<std::uint16_t>(i));
    plan.features.push_back(feature);
    plan.scripts.push_back(ScriptPlan{LanguagePlan{{0}}, {}});
    plan.lookups = std::move(lookups);
    return plan;
}

// Where each part of a built table lies, from the start of the table.
struct GsubLayout {
    Bytes bytes;
    std::size_t scriptList = 0, featureList = 0, lookupList = 0;
    std::vector<std::size_t> scripts, languageSystems, features, lookups;
    std::vector<std::vector<std::size_t>> extensions;  // per lookup, of a type 7 lookup
    std::vector<std::vector<std::size_t>> subtables;   // per lookup: the single substitutions
    std::vector<std::vector<std::size_t>> coverages;
};

namespace gsubdetail {

inline void putOffset(Bytes& bytes, std::size_t field, std::size_t base) {
    poke16(bytes, field, static_cast<std::uint16_t>(bytes.size() - base));
}

inline void putLanguage(GsubLayout& l, const LanguagePlan& language) {
    Bytes& b = l.bytes;
    l.languageSystems.push_back(b.size());
    put16(b, 0);
    put16(b, language.required);
    put16(b, static_cast<std::uint16_t>(language.features.size()));
    for (std::uint16_t f : language.features) put16(b, f);
}

inline void putCoverage(GsubLayout& l, const CoveragePlan& coverage) {
    Bytes& b = l.bytes;
    l.coverages.back().push_back(b.size());
    put16(b, coverage.format);
    put16(b, static_cast<std::uint16_t>(coverage.format == 1 ? coverage.glyphs.size() : coverage.ranges.size()));
    for (std::uint16_t g : coverage.glyphs) put16(b, g);
    for (const GlyphRange& r : coverage.ranges) {
        put16(b, r.start);
        put16(b, r.end);
        put16(b, r.startIndex);
    }
}

inline void putSubtable(GsubLayout& l, const SubtablePlan& subtable) {
    Bytes& b = l.bytes;
    const std::size_t at = b.size();
    l.subtables.back().push_back(at);
    put16(b, subtable.format);
    put16(b, 0);  // coverage, below
    if (subtable.format == 1) {
        put16(b, subtable.delta);
    } else {
        put16(b, static_cast<std::uint16_t>(subtable.substitutes.size()));
        for (std::uint16_t g : subtable.substitutes) put16(b, g);
    }
    putOffset(b, at + 2, at);
    putCoverage(l, subtable.coverage);
}

}  // namespace gsubdetail

inline GsubLayout buildGsub(const GsubPlan& plan) {
    using namespace gsubdetail;
    GsubLayout l;
    Bytes& b = l.bytes;
    put16(b, 1);
    put16(b, 0);
    put16(b, 0);
    put16(b, 0);
    put16(b, 0);

    l.scriptList = b.size();
    putOffset(b, 4, 0);
    put16(b, static_cast<std::uint16_t>(plan.scripts.size()));
    for (const ScriptPlan& s : plan.scripts) {
        put32(b, s.tag);
        put16(b, 0);
    }
    for (std::size_t i = 0; i < plan.scripts.size(); ++i) {
        const ScriptPlan& s = plan.scripts[i];
        const std::size_t script = b.size();
        l.scripts.push_back(script);
        putOffset(b, l.scriptList + 2 + 6 * i + 4, l.scriptList);
        put16(b, 0);
        put16(b, static_cast<std::uint16_t>(s.languages.size()));
        for (const LanguagePlan& language : s.languages) {
            put32(b, language.tag);
            put16(b, 0);
        }
        if (s.defaultLanguage) {
            putOffset(b, script, script);
            putLanguage(l, *s.defaultLanguage);
        }
        for (std::size_t j = 0; j < s.languages.size(); ++j) {
            putOffset(b, script + 4 + 6 * j + 4, script);
            putLanguage(l, s.languages[j]);
        }
    }

    l.featureList = b.size();
    putOffset(b, 6, 0);
    put16(b, static_cast<std::uint16_t>(plan.features.size()));
    for (const FeaturePlan& f : plan.features) {
        put32(b, f.tag);
        put16(b, 0);
    }
    for (std::size_t i = 0; i < plan.features.size(); ++i) {
        l.features.push_back(b.size());
        putOffset(b, l.featureList + 2 + 6 * i + 4, l.featureList);
        put16(b, 0);
        put16(b, static_cast<std::uint16_t>(plan.features[i].lookups.size()));
        for (std::uint16_t lookup : plan.features[i].lookups) put16(b, lookup);
    }

    l.lookupList = b.size();
    putOffset(b, 8, 0);
    put16(b, static_cast<std::uint16_t>(plan.lookups.size()));
    for (std::size_t i = 0; i < plan.lookups.size(); ++i) put16(b, 0);
    for (std::size_t i = 0; i < plan.lookups.size(); ++i) {
        const LookupPlan& lookup = plan.lookups[i];
        const std::size_t at = b.size();
        l.lookups.push_back(at);
        l.extensions.emplace_back();
        l.subtables.emplace_back();
        l.coverages.emplace_back();
        putOffset(b, l.lookupList + 2 + 2 * i, l.lookupList);
        put16(b, lookup.type);
        put16(b, 0);
        put16(b, static_cast<std::uint16_t>(lookup.subtables.size()));
        for (std::size_t j = 0; j < lookup.subtables.size(); ++j) put16(b, 0);
        if (lookup.type == extensionLookup) {
            for (std::size_t j = 0; j < lookup.subtables.size(); ++j) {
                l.extensions.back().push_back(b.size());
                putOffset(b, at + 6 + 2 * j, at);
                put16(b, 1);
                put16(b, lookup.subtables[j].type);
                put32(b, 0);
            }
        }
        for (std::size_t j = 0; j < lookup.subtables.size(); ++j) {
            if (lookup.type == extensionLookup) {
                const std::size_t extension = l.extensions.back()[j];
                poke32(b, extension + 4, static_cast<std::uint32_t>(b.size() - extension));
            } else {
                putOffset(b, at + 6 + 2 * j, at);
            }
            putSubtable(l, lookup.subtables[j]);
        }
    }
    return l;
}

// Where the vertical forms of verticalChainFont come from.
enum class FormsFrom { gsub, mort };

// Glyph 0, then glyphs 1 to count - 1 of `outlineBytes` each (long loca offsets) whose
// vertical forms chain, 1 -> 2 -> ... -> count - 1: from one GSUB single substitution with
// delta 1, or from mort pairs. 'A' maps to glyph 1, so its character brings the whole chain.
inline SfntBuilder verticalChainFont(std::uint16_t count, std::size_t outlineBytes, FormsFrom forms) {
    std::vector<Bytes> outlines{simpleOutline(10)};
    for (std::uint16_t g = 1; g < count; ++g) outlines.push_back(simpleOutline(outlineBytes, static_cast<std::uint8_t>(g)));
    SfntBuilder font = minimalFont();
    setGlyphs(font, outlines, 1);
    const auto last = static_cast<std::uint16_t>(count - 1);
    if (forms == FormsFrom::gsub) {
        const SubtablePlan chain = byDelta(glyphRanges({{1, static_cast<std::uint16_t>(last - 1), 0}}), 1);
        font.set("GSUB", buildGsub(vertFeature({LookupPlan{{chain}}})).bytes);
    } else {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs;
        for (std::uint16_t g = 1; g < last; ++g) pairs.emplace_back(g, static_cast<std::uint16_t>(g + 1));
        font.set("mort", mortTable(pairs));
    }
    return font;
}

}  // namespace tovan::testing
