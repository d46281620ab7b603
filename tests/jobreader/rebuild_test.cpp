// Fonts rebuilt from jobs: the file loads in FreeType, every downloaded code maps to its
// glyph and draws the source font's outline with its advance, and the TrueType library
// registers the rebuilt font under the same mapping and downloads the same records again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontjob.h"
#include "freetype_glyphs.h"
#include "jobreader/jobreader.h"
#include "support/reemit.h"

namespace tovan::testing {
namespace {

constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* gbsn00lp = "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf";

// The job is kept with the fonts read from it: their records view its bytes.
struct Rebuilt {
    Bytes job;
    FontCollector fonts;
    Bytes file;
};

Rebuilt downloadAndRebuild(const Bytes& source, std::uint16_t first, std::uint16_t last) {
    MemoryFont font(source);
    TrueTypeSession library;
    Rebuilt r{library.download(font, "Sample", first, last), FontCollector(), {}};
    EXPECT_FALSE(r.job.empty());
    // The download reads back into operators that write the same bytes again.
    EXPECT_EQ(reemit(readAllOperators(r.job, ReadMode::tokens), ReadMode::tokens), r.job);
    r.fonts = collectFonts(r.job);
    EXPECT_EQ(r.fonts.fonts().size(), 1u);
    if (r.fonts.fonts().size() == 1) {
        const JobError e = rebuildFont(r.fonts.fonts()[0], r.file);
        EXPECT_FALSE(e) << describe(e);
    }
    return r;
}

TEST(FontRebuild, ABuiltFontComesBackWithTheSameOutlinesAndAdvances) {
    for (const bool vertical : {false, true}) {
        const Bytes source = outlineFont(vertical).build();
        const Rebuilt r = downloadAndRebuild(source, 0x20, 0x43);
        ASSERT_FALSE(r.file.empty());
        expectSameGlyphs(source, r.file, r.fonts.fonts()[0]);
        FreeTypeFace face(r.file);
        ASSERT_NE(face.get(), nullptr);
        EXPECT_EQ(face.get()->num_glyphs, 6);
        EXPECT_EQ(face.get()->units_per_EM, 2048);
        EXPECT_EQ(FT_HAS_VERTICAL(face.get()), vertical);
        EXPECT_STREQ(face.get()->family_name, "Sample");
        // Glyph 5 came only as A's vertical form, under no code of its own.
        if (vertical) {
            EXPECT_EQ(FT_Get_Char_Index(face.get(), 0x44), 0u);
        }
    }
}

TEST(FontRebuild, TheRebuiltFontRegistersUnderItsMappingAndDownloadsTheSameCharacters) {
    for (const std::uint16_t encoding : {1, 2, 5}) {
        const Bytes source = outlineFont(true, encoding).build();
        const Rebuilt first = downloadAndRebuild(source, 0x20, 0x43);
        ASSERT_FALSE(first.file.empty());
        MemoryFont again(first.file);
        TrueTypeSession library;
        const Bytes job = library.download(again, "Sample", 0x20, 0x43);
        ASSERT_FALSE(job.empty()) << "encoding " << encoding << ": error " << tovanttlib_GetLastError();
        const FontCollector second = collectFonts(job);
        // The vertical pairs are not part of the rebuilt font, so the vertical form that A
        // brought along is not sent again; every other character is.
        const auto withoutForms = [](const std::vector<DownloadedCharacter>& all) {
            std::vector<DownloadedCharacter> kept;
            for (const DownloadedCharacter& c : all) {
                if (c.record.glyphIndex != 5) kept.push_back(c);
            }
            return kept;
        };
        const auto a = withoutForms(first.fonts.fonts()[0].characters);
        const auto b = withoutForms(second.fonts()[0].characters);
        ASSERT_GE(a.size(), 5u);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].code, b[i].code);
            EXPECT_EQ(a[i].record.recordClass, b[i].record.recordClass);
            EXPECT_EQ(a[i].record.glyphIndex, b[i].record.glyphIndex);
            EXPECT_EQ(Bytes(a[i].record.outline.begin(), a[i].record.outline.end()),
                      Bytes(b[i].record.outline.begin(), b[i].record.outline.end()));
            EXPECT_EQ(a[i].record.advanceWidth, b[i].record.advanceWidth);
            EXPECT_EQ(a[i].record.leftSideBearing, b[i].record.leftSideBearing);
            EXPECT_EQ(a[i].record.topSideBearing, b[i].record.topSideBearing);
        }
        EXPECT_EQ(second.fonts()[0].header.descriptor.mapping, first.fonts.fonts()[0].header.descriptor.mapping);
    }
}

TEST(FontRebuild, CharactersWithoutAHeaderOrBeyondTheGlyphCountCannotBeRebuilt) {
    DownloadedFont noHeader;
    noHeader.name = "Lonely";
    Bytes file;
    EXPECT_EQ(rebuildFont(noHeader, file).fault, JobFault::cannotRebuildFont);
    EXPECT_TRUE(file.empty());

    const Bytes source = outlineFont(false).build();
    Rebuilt r = downloadAndRebuild(source, 0x41, 0x41);
    DownloadedFont font = r.fonts.fonts()[0];
    font.characters.back().record.glyphIndex = 6;  // the font has glyphs 0 to 5
    font.characters.back().jobOffset = 1234;
    const JobError e = rebuildFont(font, file);
    EXPECT_EQ(e.fault, JobFault::cannotRebuildFont);
    EXPECT_EQ(e.offset, 1234u);
}

TEST(FontRebuild, DejaVuSansComesBackGlyphForGlyph) {
    const Bytes source = fileBytes(dejaVuSans);
    ASSERT_FALSE(source.empty());
    const Rebuilt r = downloadAndRebuild(source, 0x0000, 0x04FF);
    ASSERT_FALSE(r.file.empty());
    EXPECT_GT(r.fonts.fonts()[0].codedCharacterCount, 500u);
    expectSameGlyphs(source, r.file, r.fonts.fonts()[0]);
}

TEST(FontRebuild, AVerticalCjkFontComesBackWithClassTwoRecordsAndItsVerticalMetrics) {
    const Bytes source = fileBytes(gbsn00lp);
    ASSERT_FALSE(source.empty());
    const Rebuilt r = downloadAndRebuild(source, 0x3000, 0x30FF);
    ASSERT_FALSE(r.file.empty());
    const DownloadedFont& font = r.fonts.fonts()[0];
    EXPECT_EQ(font.characters.at(1).record.recordClass, 2);
    EXPECT_TRUE(font.header.hasVerticalPairs);
    expectSameGlyphs(source, r.file, font);
    FreeTypeFace face(r.file);
    EXPECT_TRUE(FT_HAS_VERTICAL(face.get()));
}

}  // namespace
}  // namespace tovan::testing
