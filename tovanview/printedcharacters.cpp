// The characters a downloaded font prints, and the shift that puts each glyph where the
// printer puts it, from the font's character records and its "GC" segment.
#include "tovanview/printedcharacters.h"

namespace tovan {

namespace {

// A composite nests no deeper than this through the components whose metrics it takes.
constexpr int deepestMetricsComponent = 16;

}  // namespace

PrintedCharacters::PrintedCharacters(const DownloadedFont& font, std::size_t glyphCount)
    : defaults_(font.header.defaultCharacters) {
    const std::vector<const DownloadedCharacter*> sent = glyphCharacters(font, glyphCount);
    glyphs_.resize(glyphCount);
    for (std::size_t g = 0; g < glyphCount; ++g) {
        if (sent[g] == nullptr) continue;
        const CharacterRecord& record = sent[g]->record;
        Glyph& placed = glyphs_[g];
        placed.xMin = record.xMin;
        placed.leftSideBearing = record.leftSideBearing;
        for (const GlyphComponent& component : glyphComponents(record)) {
            if ((component.flags & componentUsesMyMetrics) == 0) continue;
            if (placed.firstMetricsComponent == noGlyph) placed.firstMetricsComponent = component.glyphIndex;
            placed.lastMetricsComponent = component.glyphIndex;
        }
    }
    for (const auto& [code, c] : codeCharacters(font)) codes_.emplace(code, ownCharacter(*c));
    glyphZero_ = {0, glyph(0).leftSideBearing};
}

PrintedCharacter PrintedCharacters::ownCharacter(const DownloadedCharacter& c) const {
    return {c.record.glyphIndex, c.record.leftSideBearing};
}

const PrintedCharacters::Glyph& PrintedCharacters::glyph(std::uint32_t index) const {
    static const Glyph neverSent;
    return index < glyphs_.size() ? glyphs_[index] : neverSent;
}

// A code the font defines prints its own character. Any other prints the character of the
// range that holds it, or the default character: the one sent under that code, or glyph 0
// when none was (as for the default 0xFFFF).
PrintedCharacter PrintedCharacters::character(std::uint16_t code) const {
    for (const std::uint16_t candidate : {code, defaults_.characterFor(code), defaults_.character}) {
        const auto it = codes_.find(candidate);
        if (it != codes_.end()) return it->second;
    }
    return glyphZero_;
}

std::int32_t PrintedCharacters::freeTypeShift(std::uint32_t index) const {
    for (int depth = 0; depth < deepestMetricsComponent && glyph(index).lastMetricsComponent != noGlyph; ++depth) {
        index = glyph(index).lastMetricsComponent;
    }
    const Glyph& metrics = glyph(index);
    return metrics.leftSideBearing - metrics.xMin;
}

std::int32_t PrintedCharacters::shift(const PrintedCharacter& character, std::uint32_t index, bool verticalRotation) const {
    const Glyph& drawn = glyph(index);
    std::int32_t printer = 0;
    if (verticalRotation) {
        printer = -drawn.xMin;
    } else if (drawn.firstMetricsComponent != noGlyph) {
        printer = -glyph(drawn.firstMetricsComponent).xMin;
    } else {
        printer = character.leftSideBearing - drawn.xMin;
    }
    return printer - freeTypeShift(index);
}

}  // namespace tovan
