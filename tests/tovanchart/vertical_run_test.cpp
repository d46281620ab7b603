// The tool's -v run with a font whose vertical forms come from GSUB, as a user runs it: IPA
// Gothic's block 0x30 (the ideographic comma and full stop, the brackets, the long vowel
// mark) downloads the vertical forms of its characters, and the header's "VT" segment
// holds exactly the pairs HarfBuzz gives for the font.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "fontjob.h"
#include "jobreader/fonts.h"
#include "jobreader/reader.h"
#include "support/harfbuzzforms.h"

namespace tovan {
namespace {

using namespace testing;

constexpr const char* ipaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// The glyph the font's character map gives a code.
std::uint16_t glyphOfCode(const char* path, hb_codepoint_t code) {
    hb_blob_t* blob = hb_blob_create_from_file(path);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(font, code, &glyph);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return static_cast<std::uint16_t>(glyph);
}

TEST(VerticalRun, IpaGothicDownloadsTheVerticalFormsOfItsBlockAndHarfBuzzsPairs) {
    if (!std::filesystem::exists(ipaGothic)) GTEST_SKIP() << ipaGothic << " is not installed (fonts-ipafont-gothic)";
    ScratchDir dir;
    const std::string out = dir.file("gothic.job");
    const ToolRun run = runTool({"-v", "-f", "Gothic", "-t", ipaGothic, "-a", "0x30", "-z", "0x30", "-o", out});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string("fontHandle = 1\n") + ipaGothic + " mapping = 590\n" + done);

    const std::string bytes = readFile(out);
    FontCollector collector;
    ASSERT_FALSE(readJob(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), collector));
    ASSERT_FALSE(collector.finish());
    ASSERT_EQ(collector.fonts().size(), 1u);
    const DownloadedFont& font = collector.fonts()[0];

    GlyphPairs pairs;
    for (const GlyphPair& pair : font.header.verticalPairs) pairs.emplace_back(pair.glyph, pair.substitute);
    const GlyphPairs expected = harfBuzzVerticalPairs(ipaGothic);
    EXPECT_EQ(pairs, expected);

    // A character of the block sent under its code brings its vertical form after it, under
    // 0xFFFF, before the next code's character (unless the form went out before).
    const std::map<std::uint16_t, std::uint16_t> forms(expected.begin(), expected.end());
    std::vector<bool> sent(65536);
    std::map<std::uint16_t, std::uint16_t> sentForms;  // code: its glyph's form, where the form followed it
    for (std::size_t i = 0; i < font.characters.size(); ++i) {
        const DownloadedCharacter& c = font.characters[i];
        sent[c.record.glyphIndex] = true;
        const auto form = forms.find(c.record.glyphIndex);
        if (c.code == 0xFFFF || form == forms.end() || c.record.outline.empty() || sent[form->second]) continue;
        for (std::size_t j = i + 1; j < font.characters.size() && font.characters[j].code == 0xFFFF; ++j) {
            if (font.characters[j].record.glyphIndex == form->second) sentForms[c.code] = form->second;
        }
        EXPECT_EQ(sentForms.count(c.code), 1u) << "code " << c.code;
    }
    // The ideographic comma and full stop, the angle and corner brackets, the long vowel mark.
    for (const std::uint16_t code : {0x3001, 0x3002, 0x3008, 0x3009, 0x300C, 0x300D, 0x3010, 0x3011, 0x30FC}) {
        const std::uint16_t glyph = glyphOfCode(ipaGothic, code);
        ASSERT_EQ(forms.count(glyph), 1u) << code;
        EXPECT_EQ(sentForms[code], forms.at(glyph)) << code;
    }
    EXPECT_GT(sentForms.size(), 40u);
}

}  // namespace
}  // namespace tovan
