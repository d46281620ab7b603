// The content of a code chart: each code classed by what it stands for and whether the font
// has it, the Unicode blocks of the chart's range, and its names list.
#include "tovanchart/chartcontent.h"

#include <cstdio>

#include "tovanchart/glyphcharts.h"

namespace tovan {

namespace {

// The names of the Unicode blocks that the characters of the block's codes lie in, in the
// order of the codes, each once: "Latin Extended-B, IPA Extensions, Spacing Modifier Letters".
std::string unicodeBlocksMet(const UnicodeFacts& facts, unsigned block) {
    std::string met;
    std::uint32_t last = 0;
    for (std::uint32_t code = firstCodeOfBlock(block); code <= lastCodeOfBlock(block); ++code) {
        const std::uint32_t unicodeBlock = facts.blockOf(code);
        if (unicodeBlock == 0 || unicodeBlock == last) continue;
        last = unicodeBlock;
        char name[128];
        if (facts.blockName(unicodeBlock, name, sizeof name) == 0) continue;
        if (met.find(name) != std::string::npos) continue;
        if (!met.empty()) met += ", ";
        met += name;
    }
    return met;
}

// A legacy block is one lead byte's codes, or the single-byte codes of block 0.
std::string leadByteOf(unsigned block) {
    if (block == 0) return "single-byte codes";
    char text[32];
    std::snprintf(text, sizeof text, "lead byte 0x%02X", block);
    return text;
}

// Surrogate code points are no characters of their own, and unassigned ones none at all.
bool standsForCharacter(CharacterKind kind) { return kind != CharacterKind::unassigned && kind != CharacterKind::surrogate; }

// A names list leaves out what the Unicode charts give no name line: names made from the
// code itself, controls and private use.
bool listed(CharacterKind kind, const NameText& name) {
    return kind != CharacterKind::control && kind != CharacterKind::privateUse && name.length > 0 && !name.derived;
}

// The advance of each cell's glyph: the font's, or a printer font's where none is measured.
bool measureCells(const CodeChartSources& sources, unsigned block, CodeChartBlock& content) {
    std::array<std::uint16_t, 256> advances{};
    advances.fill(unmeasuredAdvance);
    if (sources.measure != nullptr && !sources.measure(sources.user, block, advances.data())) return false;
    for (unsigned i = 0; i < 256; ++i) content.cells[i].advance = advances[i];
    return true;
}

// The codes that reach a glyph, as its names line gives them: "U+00C8 U+00E8", or "no code".
std::string codesText(const std::vector<std::uint32_t>& codes) {
    if (codes.empty()) return "no code";
    std::string text;
    char code[16];
    for (const std::uint32_t c : codes) {
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        text += (text.empty() ? "" : " ") + std::string(code);
    }
    return text;
}

// A block of a glyph chart: every glyph of the font is one to show, under its number.
void describeGlyphBlock(const GlyphFacts& glyphs, unsigned block, CodeChartBlock& content) {
    content.meets = std::to_string(glyphs.count) + " glyphs in the font";
    for (unsigned i = 0; i < 256; ++i) {
        const std::uint32_t glyph = firstCodeOfBlock(block) + i;
        ChartCell& cell = content.cells[i];
        if (glyph >= glyphs.count) continue;
        cell.kind = CellKind::present;
        cell.form = CharacterKind::graphic;
        ++content.characters;
        if (glyphs.codes[glyph].empty()) ++content.inFont;
        const std::string& name = glyphs.names[glyph];
        content.names.push_back({glyph, 0, name.empty() ? std::string("(no name)") : name, codesText(glyphs.codes[glyph])});
    }
}

}  // namespace

StandsFor characterOf(const CodeChartSources& sources, std::uint32_t code) {
    if (sources.characters == nullptr) return {code, true};
    if (code > 0xFFFF) return {};
    // Every set has NUL at code 0; elsewhere character 0 says the code stands for none.
    const std::uint16_t character = (*sources.characters)[code];
    return {character, character != 0 || code == 0};
}

bool describeBlock(const CodeChartSources& sources, unsigned block, CodeChartBlock& content) {
    const UnicodeFacts& facts = *sources.facts;
    content = CodeChartBlock{};
    content.block = block;
    if (sources.glyphs != nullptr) {
        describeGlyphBlock(*sources.glyphs, block, content);
        return measureCells(sources, block, content);
    }
    content.meets = sources.characters != nullptr ? leadByteOf(block) : unicodeBlocksMet(facts, block);
    if (!measureCells(sources, block, content)) return false;
    char name[256];
    for (unsigned i = 0; i < 256; ++i) {
        const std::uint32_t code = firstCodeOfBlock(block) + i;
        const StandsFor stands = characterOf(sources, code);
        ChartCell& cell = content.cells[i];
        cell.form = stands.found ? facts.kindOf(stands.character) : CharacterKind::unassigned;
        const bool character = standsForCharacter(cell.form);
        // A printer font is taken to have every character of its mapping, and no other code.
        const bool inFont = sources.mapped != nullptr ? isMapped(*sources.mapped, code) : character;
        if (character) {
            ++content.characters;
            cell.kind = inFont ? CellKind::present : CellKind::missing;
        } else {
            cell.kind = inFont ? CellKind::presentOnEmpty : CellKind::noCharacter;
        }
        if (!character || !inFont) continue;
        ++content.inFont;
        const NameText text = facts.nameOf(stands.character, name, sizeof name);
        if (listed(cell.form, text)) content.names.push_back({code, stands.character, std::string(name, text.length), {}});
        else ++content.namesLeftOut;
    }
    return true;
}

}  // namespace tovan
