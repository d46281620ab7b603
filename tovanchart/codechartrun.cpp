// The run's steps for the code charts.
#include "tovanchart/codechartrun.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tovanchart/blocks.h"
#include "tovanchart/chartcontent.h"
#include "tovanchart/facenames.h"
#include "tovanchart/glyphcharts.h"
#include "tovanchart/legacymapping.h"
#include "tovanchart/truetypefont.h"
#include "tovanchart/unicodefacts.h"

namespace tovan {

namespace {

// Gathers all that the chart pages will show into one job, ahead of any writing. prepareCodeCharts
// copies the run's switches, has describeFont append the first page's lines, picks the blocks and
// has describeBlock fill one entry for each, with measureBlock as the callback that reaches the
// font through Measure. A null font.info means a printer-resident font, for which nothing is
// measured. downloadCircle comes later, with a stream, and reads the circleAdvance that
// prepareCodeCharts left in the same job.
struct Measure {
    std::uint8_t fontHandle;
    const Options* options;
};

// The advances of a block's codes as the charts draw them: with the run's vertical switches.
bool measureBlock(void* user, unsigned block, std::uint16_t* advances) {
    // `user` points to a local of prepareCodeCharts, so it must not be kept past that call.
    const auto& measure = *static_cast<const Measure*>(user);
    // An em of 1000 gives thousandths of the em, the unit of circleAdvance too. `advances` needs
    // room for every code from the block's first to its last.
    return tovanttlib_GetCodePointWidths(measure.fontHandle, 1000.0f, measure.options->verticalRotation ? 1 : 0,
                                         measure.options->verticalSubstitution ? 1 : 0, firstCodeOfBlock(block),
                                         lastCodeOfBlock(block), advances);
}

// The names of what the run downloads: the file's face, or the font made of it.
FaceNames namesOf(const Options& options, const ChartedFont& font) {
    std::vector<std::uint8_t> bytes;
    const auto directory = registeredFaceDirectory(*font.file, options, *font.preparation, bytes);
    // A missing directory is no failure: the names stay empty and describeFont falls back on other
    // text.
    return directory ? readFaceNames(*font.file, *directory) : FaceNames{};
}

// The last case agrees with prepareCodeCharts, which leaves job.legacy false when
// findLegacyMapping knows no such number.
std::string mappingText(std::uint16_t mapping) {
    const std::string number = std::to_string(mapping);
    if (mapping == unicodeMappingNumber) return number + " (Unicode)";
    if (const LegacyMapping* legacy = findLegacyMapping(mapping)) return number + " (" + legacy->name + ")";
    return number + " (its codes read as Unicode code points)";
}

// Lines are appended in the order they are to stand and nothing is cleared, so the job must come
// in fresh.
void describeFont(const Options& options, const ChartedFont& font, CodeChartJob& job, const UnicodeFacts& facts) {
    auto& lines = job.identity;
    // font.preparation is null along with the file, so only the other branch may dereference it.
    if (font.file == nullptr) {
        lines.emplace_back("Font", std::string("'") + options.fontName + "', printer-resident");
        job.footerName = options.fontName;
    } else {
        const FaceNames names = namesOf(options, font);
        std::string family = names.family.empty() ? std::string("(no family name)") : names.family;
        if (!names.style.empty()) family += " " + names.style;
        lines.emplace_back("Font", family);
        if (!names.version.empty()) lines.emplace_back("Version", names.version);
        lines.emplace_back("File", options.trueTypeName);
        // A file with a single face gets this line only when the run named an index.
        if (options.faceIndexGiven || font.preparation->faceCount > 1) {
            lines.emplace_back("Face", std::to_string(options.faceIndex) + " of " + std::to_string(font.preparation->faceCount));
        }
        if (options.instanceGiven) lines.emplace_back("Instance", options.instance);
        if (options.strikeGiven) {
            // A strike of 0 stands for the largest; 32 would read "32 pixels per em".
            lines.emplace_back("Strike", options.strikePixels == 0 ? std::string("its largest")
                                                                   : std::to_string(options.strikePixels) + " pixels per em");
        }
        lines.emplace_back("Soft font", std::string("'") + options.fontName + "'");
        // The footer leaves out the style, and without a family takes the soft font's name, not
        // the "(no family name)" of the first page.
        job.footerName = names.family.empty() ? std::string(options.fontName) : names.family;
    }
    lines.emplace_back("Mapping", mappingText(options.mapping));
    lines.emplace_back("Paper", options.paper == MediaSize::a4 ? "A4" : "Letter");
    if (options.verticalSubstitution || options.verticalRotation) {
        lines.emplace_back("Vertical", std::string(options.verticalSubstitution ? "vertical forms (-v) " : "") +
                                           (options.verticalRotation ? "vertical rotation (-r)" : ""));
    }
    lines.emplace_back("Unicode", std::string(facts.unicodeVersion) + ", from ICU");
}

// The advance of the font's dotted circle when the BMP's marks stand on it; 0 when the charts
// draw it themselves (a legacy mapping has no such code, a font may lack it).
bool circleOf(const Options& options, const ChartedFont& font, const std::vector<unsigned>& blocks,
              std::uint16_t& advance) {
    // The result and the advance say different things: true with 0 means the charts draw the
    // circle, false only that measuring failed. Blocks ascend, so a first block past lastBmpBlock
    // means none is in the BMP; the test for empty must precede front().
    advance = 0;
    if (font.info == nullptr || options.mapping != unicodeMappingNumber || blocks.empty() || blocks.front() > lastBmpBlock) {
        return true;
    }
    if (!isMapped(*font.mapped, dottedCircle)) return true;
    // One code is asked for, so a single value is room enough. The vertical switches are off here,
    // whatever the run's are.
    if (!tovanttlib_GetCodePointWidths(font.info->fontHandle, 1000.0f, 0, 0, dottedCircle, dottedCircle, &advance)) {
        advance = 0;
        return reportFailure("tovanttlib_GetCodePointWidths");
    }
    return true;
}

}  // namespace

// The job is filled step by step, so after false it is incomplete and must not be written.
bool prepareCodeCharts(const Options& options, const ChartedFont& font, const GlyphFacts* glyphs, CodeChartJob& job) {
    const UnicodeFacts* facts = loadUnicodeFacts();
    if (facts == nullptr) return false;
    job.fontName = options.fontName;
    job.mapping = options.mapping;
    job.paper = options.paper;
    job.verticalSubstitution = options.verticalSubstitution;
    job.verticalRotation = options.verticalRotation;
    job.fontCounts = font.info != nullptr;
    job.glyphs = glyphs != nullptr;
    describeFont(options, font, job, *facts);
    if (glyphs != nullptr) job.identity.emplace_back("Glyphs", std::to_string(glyphs->count) + ", charted by their numbers");

    const LegacyMapping* legacy = findLegacyMapping(options.mapping);
    std::unique_ptr<CodeCharacters> characters;
    // Stays null for other mappings. `sources` holds only the bare pointer, so this owner must
    // outlive the describeBlock loop.
    if (legacy != nullptr) {
        characters = std::make_unique<CodeCharacters>();
        if (!charactersOf(*legacy, *characters)) {
            std::fprintf(stderr, "client: -u needs the characters of mapping %u (%s), which the C library cannot convert\n",
                         static_cast<unsigned>(legacy->number), legacy->characterSet);
            return false;
        }
        job.legacy = true;
        job.mappingName = legacy->name;
    }
    const std::vector<unsigned> blocks =
        chartedBlocks(options.firstBlock, options.lastBlock, {font.mapped, options.mappedBlocksOnly, true});
    // Glyph numbers are no codes: a mark's glyph stands alone.
    if (glyphs == nullptr && !circleOf(options, font, blocks, job.circleAdvance)) return false;

    // The handle 0 is a filler: the callback is set below only when font.info exists.
    Measure measure{font.info != nullptr ? font.info->fontHandle : std::uint8_t{0}, &options};
    CodeChartSources sources;
    sources.facts = facts;
    sources.mapped = font.mapped;
    sources.characters = characters.get();
    sources.glyphs = glyphs;
    if (font.info != nullptr) {
        sources.measure = &measureBlock;
        sources.user = &measure;
    }
    job.blocks.resize(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (!describeBlock(sources, blocks[i], job.blocks[i])) return reportFailure("tovanttlib_GetCodePointWidths");
    }
    return true;
}

// The circle's block is 0x25CC >> 8 = 0x25: a range of blocks 0x20 to 0x30 has it already, while
// 0x00 to 0x06 needs it sent here. A nonzero circleAdvance also implies that font.info is set,
// since circleOf leaves 0 without it; charts by glyph number keep the default 0 and send nothing.
bool downloadCircle(Stream* stream, const Options& options, const ChartedFont& font, const CodeChartJob& job) {
    const unsigned circleBlock = dottedCircle >> 8;
    if (job.circleAdvance == 0 || (options.firstBlock <= circleBlock && circleBlock <= options.lastBlock)) return true;
    return tovanttlib_DownloadCharacter(stream, font.info->fontHandle, options.fontName, dottedCircle, dottedCircle) ||
           reportFailure("tovanttlib_DownloadCharacter");
}

}  // namespace tovan
