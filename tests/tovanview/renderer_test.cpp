// The renderer on token streams written with the stream writer: where boxes and glyphs land
// on the page (session units, placement, position, advances), which glyph each code prints
// in resident and downloaded fonts, pages and the page range, the grey that boxes and text
// are drawn in, the operators it names instead of drawing, and jobs that break off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../jobreader/fontjob.h"
#include "recording.h"
#include "support/reemit.h"
#include "tovanview/residentfonts.h"

namespace tovan::testing {
namespace {

// Resident names are sent padded with blanks to 16 characters, the bold one with Bd in the last
// two places. The padding is part of the name: the note expected for mapping 616 quotes it, blanks
// and all.
constexpr const char* courier = "Courier         ";
constexpr const char* courierBold = "Courier       Bd";

// Leaves a session and a page open, so whatever is written next is drawn on page 1. closePage has
// to follow to end both.
void openPage(Stream* s) {
    // The first two numbers are the units to the inch across and down. At 600, letter paper is 8.5
    // * 600 = 5100 units wide and 11 * 600 = 6600 high, the edges the tests below expect.
    beginSession_8F(s, 600, 600, 0, 3);
    op48_82(s, 0, 1);
    beginPage(s, 0, 0);
}

// Ends what openPage began, in reverse order. Tests that begin their session themselves, without
// op48_82, end with it too and still expect no notes.
void closePage(Stream* s) {
    endPage_31(s, 1);
    op49(s);
    endSession(s);
}

// One page: the session, the page, whatever `draw` writes, the end.
Bytes onePage(const std::function<void(Stream*)>& draw) {
    // The result is a bare token stream, which is what render() reads unless it is given another
    // mode.
    return tokens([&](Stream* s) {
        openPage(s);
        draw(s);
        closePage(s);
    });
}

// Compares the edges to within a few units in the last place, since they come out of a
// multiplication and an addition. The grey is not compared; the Colour tests do that.
void expectBox(const PageBox& box, double left, double top, double right, double bottom, const std::string& what) {
    EXPECT_DOUBLE_EQ(box.left, left) << what;
    EXPECT_DOUBLE_EQ(box.top, top) << what;
    EXPECT_DOUBLE_EQ(box.right, right) << what;
    EXPECT_DOUBLE_EQ(box.bottom, bottom) << what;
}

// An edge is expected at origin + scale * coordinate. In the upper right quarter the left edge is
// 2400 + 0.5 * 893 = 2846.5 and the top 100 + 0.5 * 1186 = 693.
TEST(Placement, ABoxLandsAtTheOriginPlusItsChartCoordinatesScaled) {
    const struct {
        const char* what;
        std::function<void(Stream*)> place;
        // The placement expected once all of `place` has run, which is not always what its calls
        // were given: two scales of 0.5 make 0.25.
        double originX, originY, scale;
    } cases[] = {
        {"no placement", [](Stream*) {}, 0, 0, 1},
        {"a full page chart",
         [](Stream* s) { op74(s), setPageOrigin_s16(s, 100, 100), setPageScale(s, 1, 1); }, 100, 100, 1},
        {"the upper right quarter",
         [](Stream* s) { op74(s), setPageOrigin_s16(s, 2400, 100), setPageScale(s, 0.5f, 0.5f); }, 2400, 100, 0.5},
        {"the lower left quarter",
         [](Stream* s) { op74(s), setPageOrigin_s16(s, 100, 3150), setPageScale(s, 0.5f, 0.5f); }, 100, 3150, 0.5},
        {"a second origin moves within the scaled placement",
         [](Stream* s) {
             // The second origin is counted in units already halved: 100 + 0.5 * 200 = 200 across
             // and 100 + 0.5 * 40 = 120 down.
             op74(s), setPageOrigin_s16(s, 100, 100), setPageScale(s, 0.5f, 0.5f), setPageOrigin_s16(s, 200, 40);
         },
         200, 120, 0.5},
        {"scales multiply",
         [](Stream* s) { op74(s), setPageScale(s, 0.5f, 0.5f), setPageScale(s, 0.5f, 0.5f); }, 0, 0, 0.25},
        {"op74 starts the placement afresh",
         [](Stream* s) {
             op74(s), setPageOrigin_s16(s, 100, 100), setPageScale(s, 0.5f, 0.5f);
             // Without this op74 the second placement would build on the first: the origin would
             // come to 100 + 0.5 * 2400 = 1300 across and the scale to 0.25.
             op74(s), setPageOrigin_s16(s, 2400, 3150), setPageScale(s, 0.5f, 0.5f);
         },
         2400, 3150, 0.5},
    };
    for (const auto& c : cases) {
        Rendered r;
        render(r, onePage([&](Stream* s) {
                   c.place(s);
                   // A box 8 units wide and 4020 high. Its four coordinates all differ, so edges
                   // that were swapped or mixed between the axes would show.
                   drawBox_s16(s, 893, 1186, 901, 5206);
               }));
        ASSERT_EQ(r.device.pages.size(), 1u) << c.what;
        ASSERT_EQ(r.device.pages[0].boxes.size(), 1u) << c.what;
        expectBox(r.device.pages[0].boxes[0], c.originX + c.scale * 893, c.originY + c.scale * 1186,
                  c.originX + c.scale * 901, c.originY + c.scale * 5206, c.what);
        // The message is put together only when the check fails, and then there is a note for
        // front() to return.
        EXPECT_TRUE(r.notes.empty()) << c.what << ": " << r.notes.front();
    }
}

// The recording device checks every box as well: left before right, top before bottom, and nothing
// beyond the 5100 by 6600 units of the page.
TEST(Placement, BoxesAreKeptToThePaperAndTheirEdgesPutInOrder) {
    Rendered r;
    render(r, onePage([](Stream* s) {
               drawBox_s16(s, 300, 200, 100, 100);      // right and bottom given first
               drawBox_s16(s, -50, 6500, 5200, 6700);   // over the paper's edges
               // Kept to the paper, this box has no width left, so it must not reach the device at
               // all.
               drawBox_s16(s, 5200, 100, 5300, 200);    // beside the paper
               drawBox_r32(s, 0, 0, 1e30f, 1e30f);      // as large as a number goes
           }));
    // Four boxes were written and three arrive. at() throws if no page was drawn, where an index
    // would read past the end.
    ASSERT_EQ(r.device.pages.at(0).boxes.size(), 3u);
    expectBox(r.device.pages[0].boxes[0], 100, 100, 300, 200, "reversed");
    expectBox(r.device.pages[0].boxes[1], 0, 6500, 5100, 6600, "over the edges");
    expectBox(r.device.pages[0].boxes[2], 0, 0, 5100, 6600, "huge");
}

TEST(Pages, EachPageIsDrawnAsItEndsAndOnlyThoseInTheRange) {
    const Bytes job = tokens([](Stream* s) {
        beginSession_8F(s, 600, 600, 0, 3);
        for (std::int16_t page = 1; page <= 5; ++page) {
            beginPage(s, 0, 0);
            if (page == 1) op74(s), setPageOrigin_s16(s, 100, 100);  // for this page only
            // The top edge is the page's own number, so a recorded box tells which page of the job
            // it came from.
            drawBox_s16(s, 0, page, 10, page + 1);
            endPage_31(s, 1);
        }
        endSession(s);
    });
    Rendered all;
    render(all, job);
    ASSERT_EQ(all.device.pages.size(), 5u);
    expectBox(all.device.pages[0].boxes.at(0), 100, 101, 110, 102, "page 1");
    expectBox(all.device.pages[1].boxes.at(0), 0, 2, 10, 3, "page 2: the placement of page 1 is gone");
    EXPECT_TRUE(all.device.finished);

    Rendered some;
    // The range takes in both its ends: 2 to 4 is three pages.
    render(some, job, ReadMode::tokens, RenderSettings{papers[0], PageRange{2, 4}});
    ASSERT_EQ(some.device.pages.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Pages keep their number in the job when earlier ones are skipped: the first page drawn
        // here is number 2, and its box has its top at 2.
        EXPECT_EQ(some.device.pages[i].setup.number, i + 2);
        EXPECT_TRUE(some.device.pages[i].ended);
        EXPECT_EQ(some.device.pages[i].boxes.at(0).top, i + 2);
    }
    // Skipped pages still count as pages of the job, so the two totals differ whenever a range
    // leaves some out.
    EXPECT_EQ(some.pagesInJob, 5u);
    EXPECT_EQ(some.pagesDrawn, 3u);
}

TEST(Pages, ThePaperAndTheSessionsUnitsMakeThePage) {
    const Bytes job = tokens([](Stream* s) {
        // Different units across and down, so that a mix-up of the two axes shows in the page
        // setup and in the box.
        beginSession_8F(s, 300, 200, 0, 3);
        beginPage(s, 0, 0);
        drawBox_s16(s, 0, 0, 5000, 5000);
        endSession(s);  // the page was never ended: the session's end ends it
    });
    Rendered r;
    // papers[1] is the A4 sheet, 210 by 297 mm; the empty range leaves page 1 in.
    render(r, job, ReadMode::tokens, RenderSettings{papers[1], {}});
    ASSERT_EQ(r.device.pages.size(), 1u);
    const PageSetup& setup = r.device.pages[0].setup;
    EXPECT_EQ(setup.number, 1u);
    EXPECT_DOUBLE_EQ(setup.widthInches, 210 / 25.4);
    EXPECT_DOUBLE_EQ(setup.heightInches, 297 / 25.4);
    EXPECT_EQ(setup.unitsPerInchX, 300);
    EXPECT_EQ(setup.unitsPerInchY, 200);
    EXPECT_TRUE(r.device.pages[0].ended);
    // The box asked for 5000 units each way and is cut to the sheet: about 2480.3 across (300 *
    // 210 / 25.4) and 2338.6 down (200 * 297 / 25.4).
    expectBox(r.device.pages[0].boxes.at(0), 0, 0, 300 * 210 / 25.4, 200 * 297 / 25.4, "the whole A4 page");
}

TEST(Pages, EachPageIsDrawnOnThePaperItBeginsWithUnlessOnePaperIsAsked) {
    // Media size 0 is letter, 2 is A4; a size not known here, or none, is drawn on letter.
    // The last page is not ended: the session's end ends it.
    const Bytes job = tokens([](Stream* s) {
        beginSession_8F(s, 600, 600, 0, 3);
        for (const std::uint8_t size : {0, 2, 7, 2}) {
            beginPage(s, 0, size);
            // Far larger than any sheet, so the recorded box is the whole paper and shows its size
            // in units.
            drawBox_r32(s, 0, 0, 1e30f, 1e30f);
            endPage_31(s, 1);
        }
        beginPage_2F_30(s, 0, 100, 100, 0);  // a size of its own, which is not drawn
        endSession(s);
    });
    const double a4Width = 600 * 210 / 25.4, a4Height = 600 * 297 / 25.4;
    Rendered fromJob;
    render(fromJob, job);
    ASSERT_EQ(fromJob.device.pages.size(), 5u);
    // One width for each page in the order begun: letter for size 0, A4 for 2, letter for the
    // unknown 7, A4 again, and letter for the page with a size of its own. The second A4 page
    // shows that a fallback to letter does not carry over.
    const double widths[] = {8.5, 210 / 25.4, 8.5, 210 / 25.4, 8.5};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(fromJob.device.pages[i].setup.widthInches, widths[i]) << i;
    EXPECT_DOUBLE_EQ(fromJob.device.pages[1].setup.heightInches, 297 / 25.4);
    expectBox(fromJob.device.pages[1].boxes.at(0), 0, 0, a4Width, a4Height, "the whole A4 page");
    expectBox(fromJob.device.pages[2].boxes.at(0), 0, 0, 5100, 6600, "the whole letter page");
    EXPECT_EQ(fromJob.notes, (std::vector<std::string>{"0x43 beginPage media size 7 (0x25) is not known: drawn on letter paper",
                                                       "0x43 beginPage without a media size (0x25): drawn on letter paper"}));

    Rendered a4;
    render(a4, job, ReadMode::tokens, RenderSettings{papers[1], {}});
    ASSERT_EQ(a4.device.pages.size(), 5u);
    for (const RecordedPage& page : a4.device.pages) {
        EXPECT_DOUBLE_EQ(page.setup.widthInches, 210 / 25.4);
        // The last page has no box drawn on it, so there is nothing to compare there but its
        // width.
        if (!page.boxes.empty()) expectBox(page.boxes[0], 0, 0, a4Width, a4Height, "the whole A4 page");
    }
    // With one paper asked for, the job's sizes decide nothing, so neither the unknown size nor
    // the missing one is noted.
    EXPECT_TRUE(a4.notes.empty());
}

TEST(Operators, WhatIsNotDrawnIsNamedOnceAndThePageIsStillDrawn) {
    Rendered r;
    render(r, tokens([](Stream* s) {
               drawBox_s16(s, 0, 0, 10, 10);  // no page yet
               drawBox_s16(s, 0, 0, 10, 10);
               openPage(s);
               op60(s);
               op6C_s16(s, 1, 2);
               // The second op60 comes after another undrawn operator. It must still add no note,
               // so comparing a note with just the one before it would not be enough.
               op60(s);
               drawBox_s16(s, 0, 0, 10, 10);
               closePage(s);
               endPage_31(s, 1);  // a second end
           }));
    // The notes stand in the order in which each thing was first met. The two boxes before the
    // page share one, and the box drawn inside the page has none.
    EXPECT_EQ(r.notes, (std::vector<std::string>{"0xa0 drawBox outside a page is not drawn",
                                                 "0x60 op60 is not drawn", "0x6c op6C is not drawn",
                                                 "0x44 endPage without a page begun"}));
    ASSERT_EQ(r.device.pages.size(), 1u);
    EXPECT_EQ(r.device.pages[0].boxes.size(), 1u);
    EXPECT_FALSE(r.fault);
}

// Greys in the order the boxes were drawn. Comparing the whole list checks their number as well.
std::vector<GreyLevel> boxGreys(const RecordedPage& page) {
    std::vector<GreyLevel> greys;
    for (const PageBox& box : page.boxes) greys.push_back(box.grey);
    return greys;
}

// One grey for each run, not for each glyph: a run is painted in a single grey.
std::vector<GreyLevel> runGreys(const RecordedPage& page) {
    std::vector<GreyLevel> greys;
    for (const RecordedRun& run : page.runs) greys.push_back(run.grey);
    return greys;
}

// Where the box lies does not matter to the Colour tests, which look at its grey alone.
void drawGreyBox(Stream* s) { drawBox_s16(s, 100, 100, 200, 200); }

// Level 0 is black and 255 white. One level serves boxes and text alike: 'A' follows the level 128
// and 'B' the level 0, so the two runs must be 128 and 0.
TEST(Colour, BoxesAndTextAreDrawnInTheGreyLevelSetOnceGreyLevelsAreChosen) {
    Rendered r;
    render(r, onePage([](Stream* s) {
               selectFontNamed(s, courier, 150, 590);
               drawGreyBox(s);
               op6A(s, 1);
               drawGreyBox(s);  // grey levels chosen, no level yet: still black
               op63_09_u8(s, 128);
               drawGreyBox(s);
               drawCodes(s, {'A'}, {217});
               op63_09_u8(s, 230);
               drawGreyBox(s);
               op63_09_u8(s, 255);
               // A white box is not an empty one: it covers what lies under it, so it has to reach
               // the device like the others.
               drawGreyBox(s);
               op63_09_u8(s, 0);
               drawGreyBox(s);
               drawCodes(s, {'B'}, {217});
           }));
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    ASSERT_EQ(r.device.pages.size(), 1u);
    EXPECT_EQ(boxGreys(r.device.pages[0]), (std::vector<GreyLevel>{0, 0, 128, 230, 255, 0}));
    EXPECT_EQ(runGreys(r.device.pages[0]), (std::vector<GreyLevel>{128, 0}));
}

TEST(Colour, AnythingButAGreyLevelIsNamedOnceAndLeavesTheColourAsItWas) {
    // These texts are shared by several cases below. A level sent before grey levels are chosen
    // has a note of its own, apart from a level in a form that is not understood.
    const std::string beforeGreyLevels = "0x63 op63 grey level before grey levels are chosen (0x6a op6A 1) is not drawn";
    const std::string notAColourSpace = "0x6a op6A with anything but one colour space byte (0x03) is not drawn";
    const std::string notAGreyLevel = "0x63 op63 with anything but one grey level byte (0x09) is not drawn";
    const std::uint8_t palette[] = {0, 128, 255};
    // Each case writes its operators and then one box. Refused operators must leave the level
    // alone: after op6A 1 and level 128, a later op6A 0 is noted and the box is still 128. Repeats
    // share a note, as do the two different forms of op63 in the last case.
    const struct {
        const char* what;
        std::function<void(Stream*)> write;  // before the box
        GreyLevel grey;
        std::vector<std::string> notes;
    } cases[] = {
        {"a grey level before grey levels are chosen",
         [](Stream* s) { op63_09_u8(s, 128), op63_09_u8(s, 64); }, 0, {beforeGreyLevels}},
        {"another colour space",
         [](Stream* s) { op6A(s, 2), op6A(s, 2), op63_09_u8(s, 128); }, 0,
         {"0x6a op6A colour space 2 (0x03) is not drawn: only grey levels (1) are", beforeGreyLevels}},
        {"grey levels with a palette",
         [&](Stream* s) { op6A_02_06(s, 1, 8, palette, 3), op63_09_u8(s, 128); }, 0, {notAColourSpace, beforeGreyLevels}},
        {"another colour space once grey levels are chosen",
         [](Stream* s) { op6A(s, 1), op63_09_u8(s, 128), op6A(s, 0); }, 128,
         {"0x6a op6A colour space 0 (0x03) is not drawn: only grey levels (1) are"}},
        {"a level as a real number",
         [](Stream* s) { op6A(s, 1), op63_09_u8(s, 128), op63_09_r32(s, 0.5f); }, 128, {notAGreyLevel}},
        {"a colour of three levels",
         [](Stream* s) { op6A(s, 1), op63_09_u8(s, 128), op63_0B_u8(s, 10, 20, 30), op63_04(s); }, 128, {notAGreyLevel}},
    };
    for (const auto& c : cases) {
        Rendered r;
        render(r, onePage([&](Stream* s) {
                   c.write(s);
                   drawGreyBox(s);
               }));
        EXPECT_EQ(r.notes, c.notes) << c.what;
        ASSERT_EQ(r.device.pages.size(), 1u) << c.what;
        EXPECT_EQ(boxGreys(r.device.pages[0]), std::vector<GreyLevel>{c.grey}) << c.what;
    }
}

TEST(Colour, LastsFromPageToPageWhicheverPagesAreDrawnAndEachSessionBeginsInBlack) {
    const Bytes job = tokens([](Stream* s) {
        beginSession_8F(s, 600, 600, 0, 3);
        op6A(s, 1);  // outside a page: it holds for the pages after it
        beginPage(s, 0, 0);
        op63_09_u8(s, 128);
        drawGreyBox(s);
        endPage_31(s, 1);
        beginPage(s, 0, 0);
        drawGreyBox(s);
        // Set after the page's last box, so it shows first on page 3. That page is therefore 64
        // although it sets no level itself.
        op63_09_u8(s, 64);
        endPage_31(s, 1);
        beginPage(s, 0, 0);
        drawGreyBox(s);
        endPage_31(s, 1);
        endSession(s);
        beginSession_8F(s, 600, 600, 0, 3);
        beginPage(s, 0, 0);
        drawGreyBox(s);
        // Refused and noted, because the op6A of the first session no longer holds. Both boxes of
        // page 4 stay black.
        op63_09_u8(s, 32);  // grey levels are chosen afresh in a new session
        drawGreyBox(s);
        endPage_31(s, 1);
        endSession(s);
    });
    const std::vector<GreyLevel> greys[] = {{128}, {128}, {64}, {0, 0}};
    const std::string note = "0x63 op63 grey level before grey levels are chosen (0x6a op6A 1) is not drawn";
    Rendered all;
    render(all, job);
    ASSERT_EQ(all.device.pages.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(boxGreys(all.device.pages[i]), greys[i]) << "page " << i + 1;
    EXPECT_EQ(all.notes, std::vector<std::string>{note});
    // Pages drawn without the pages before them (as another thread draws them) are the same.
    for (const std::uint32_t page : {2u, 3u}) {
        Rendered one;
        // The renderer has to follow the colour operators of pages it does not draw. Page 3 alone
        // is 64 only if the level set on the skipped page 2 was taken in.
        render(one, job, ReadMode::tokens, RenderSettings{papers[0], PageRange{page, page}});
        ASSERT_EQ(one.device.pages.size(), 1u);
        EXPECT_EQ(boxGreys(one.device.pages[0]), greys[page - 1]) << "page " << page << " alone";
    }
}

// The installed font fontconfig gives a resident name, as the renderer finds it.
const Typeface* residentFace(FontBook& fonts, const char* name) {
    // These checks do not end the test, so a null face can be returned and the caller has to look
    // before using it. The face belongs to `fonts`, which must outlive the pointer.
    const FontChoice choice = fonts.find(name);
    EXPECT_FALSE(choice.downloaded);
    EXPECT_NE(choice.typeface, nullptr) << name << ": " << fonts.missingReason(name);
    return choice.typeface;
}

TEST(ResidentFonts, CourierNamesGetAMonospacedFontAndBdItsBoldFace) {
    const struct {
        const char* name;
        std::string family, generic;
        bool bold, monospaced;
    } styles[] = {
        {courier, "Courier", "monospace", false, true},
        {courierBold, "Courier", "monospace", true, true},
        {"Courier", "Courier", "monospace", false, true},
        {"HelveticaBd", "Helvetica", "", true, false},
        {"Mincho          ", "Mincho", "", false, false},
        {"\x01\x02", "", "", false, false},
    };
    // The style is read from the name alone, with no font looked up. Bd counts both in the last
    // places of a padded name and straight after a short one such as HelveticaBd. A name of
    // unprintable bytes gives an empty family.
    for (const auto& s : styles) {
        const ResidentStyle style = residentStyleOf(s.name);
        EXPECT_EQ(style.family, s.family) << s.name;
        EXPECT_EQ(style.generic, s.generic) << s.name;
        EXPECT_EQ(style.bold, s.bold) << s.name;
        EXPECT_EQ(style.monospaced, s.monospaced) << s.name;
    }
    // From here on the faces come from the fonts installed on the machine, so the checks ask about
    // pitch and weight and not about a particular font.
    FontBook fonts;
    const Typeface* regular = residentFace(fonts, courier);
    const Typeface* bold = residentFace(fonts, courierBold);
    ASSERT_TRUE(regular && bold);
    EXPECT_TRUE(regular->fixedPitch());
    EXPECT_FALSE(regular->bold());
    EXPECT_TRUE(bold->fixedPitch());
    EXPECT_TRUE(bold->bold());
    // The same pointer, not merely an equal face.
    EXPECT_EQ(fonts.find(courier).typeface, regular) << "looked up once";
}

TEST(Text, GlyphsStandAtThePositionMovedOnByEachAdvanceAllScaledByThePlacement) {
    Rendered r;
    render(r, onePage([](Stream* s) {
               op74(s), setPageOrigin_s16(s, 2400, 100), setPageScale(s, 0.5f, 0.5f);
               selectFontNamed(s, courierBold, 200, 277);
               setPosition_s16(s, 533, 1050);
               // The length is given because the text holds a zero byte, at which a string made
               // from the literal alone would end. The last advance is negative, so the position
               // moves back after C.
               drawBytes(s, std::string("AB\0C", 4), {120, 120, 120, -120});
               drawBytes(s, "D", {120});  // goes on where the text before ended
           }));
    ASSERT_EQ(r.device.pages.size(), 1u);
    // Each text operator makes one run, so D stands in a run of its own.
    ASSERT_EQ(r.device.pages[0].runs.size(), 2u);
    const RecordedRun& run = r.device.pages[0].runs[0];
    // The font size is scaled like the coordinates: 200 * 0.5 = 100.
    EXPECT_DOUBLE_EQ(run.sizeX, 100);
    EXPECT_DOUBLE_EQ(run.sizeY, 100);
    const Typeface* face = run.typeface;
    EXPECT_TRUE(face->bold());
    // The zero byte of mapping 277 prints nothing, and takes its advance.
    const std::vector<PlacedGlyph> glyphs = r.device.glyphs(0);
    ASSERT_EQ(glyphs.size(), 4u);
    const char expected[] = {'A', 'B', 'C', 'D'};
    // In session units, before placement: A at 533, B at 653, the zero byte at 773, C at 893. C's
    // advance of -120 leads back to 773, where D stands. On the page A lands at 2400 + 0.5 * 533 =
    // 2666.5.
    const double x[] = {533, 653, 893, 773};  // C moves the next text back
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(glyphs[i].index, face->glyphOf(static_cast<std::uint8_t>(expected[i]))) << i;
        // Glyph 0 stands for a character the face does not have. Without this check, two lookups
        // that both failed would agree and pass.
        EXPECT_NE(glyphs[i].index, 0u) << i;
        EXPECT_DOUBLE_EQ(glyphs[i].x, 2400 + 0.5 * x[i]) << i;
        EXPECT_DOUBLE_EQ(glyphs[i].y, 100 + 0.5 * 1050) << i;
    }
}

TEST(Text, WithoutAdvancesEachCharacterMovesOnByItsOwnWidth) {
    Rendered r;
    render(r, onePage([](Stream* s) {
               selectFontNamed(s, courier, 150, 590);
               setPosition_s16(s, 100, 200);
               const std::uint8_t text[] = {'i', 'W'};
               drawText(s, text, 2);
           }));
    const std::vector<PlacedGlyph> glyphs = r.device.glyphs(0);
    ASSERT_EQ(glyphs.size(), 2u);
    const Typeface* face = r.device.pages[0].runs[0].typeface;
    // Advances are in ems. A width of zero would put both glyphs at 100 and let the next check
    // pass without proving anything.
    EXPECT_GT(face->advanceOf(glyphs[0].index), 0.5);
    EXPECT_DOUBLE_EQ(glyphs[1].x, 100 + 150 * face->advanceOf(glyphs[0].index));
}

TEST(Text, ResidentCodesAreUnicodeUnderMapping590AndPrintableAsciiUnder277) {
    // A letter, an accented letter, an ideograph, and two codes that are not printable. Mapping
    // 590 prints all five, the last three as glyph 0; mapping 277 prints the first and leaves the
    // others out altogether.
    const std::vector<std::uint16_t> codes = {0x41, 0xE9, 0x4E00, 0x00, 0x7F};
    const std::vector<std::int16_t> advances(codes.size(), 217);
    const struct {
        std::uint16_t mapping;
        std::vector<std::uint32_t> printed;  // codes as the face's map reads them; 0 for its glyph 0
        std::vector<std::string> notes;
    } cases[] = {
        {590, {0x41, 0xE9, 0, 0, 0}, {}},
        {277, {0x41}, {}},
        {616, {}, {"codes of mapping 616 in the resident font \"Courier         \" are not drawn"}},
    };
    for (const auto& c : cases) {
        Rendered r;
        render(r, onePage([&](Stream* s) {
                   selectFontNamed(s, courier, 150, c.mapping);
                   drawCodes(s, codes, advances);
               }));
        EXPECT_EQ(r.notes, c.notes) << c.mapping;
        const std::vector<PlacedGlyph> glyphs = r.device.glyphs(0);
        ASSERT_EQ(glyphs.size(), c.printed.size()) << c.mapping;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            // Looked up inside the loop because a case that prints nothing has no run: under
            // mapping 616 the loop body is never entered.
            const Typeface* face = r.device.pages[0].runs[0].typeface;
            EXPECT_EQ(glyphs[i].index, c.printed[i] == 0 ? 0 : face->glyphOf(c.printed[i])) << c.mapping << " " << i;
            if (c.printed[i] != 0) {
                EXPECT_NE(glyphs[i].index, 0u);
            }
        }
    }
}

// The outline font of the reader's tests downloaded under "Sample": glyphs 1, 2, 3 for
// 'A', 'B', 'C', 4 (empty) for the space; with vertical forms, 5 stands for 1.
Bytes sampleDownload(bool vertical, std::uint16_t first = 0x20, std::uint16_t last = 0x43) {
    // The default range runs from the space (0x20) to 'C' (0x43), both included, so 'Z' is a code
    // the font was not sent.
    MemoryFont font(outlineFont(vertical));
    TrueTypeSession library;
    return library.download(font, "Sample", first, last);
}

// Copies operators that are already encoded into another stream, so a download can be placed at a
// chosen point of a job.
void writeBytes(Stream* s, const Bytes& bytes) { writeRawBytes(s, bytes.data(), static_cast<std::uint32_t>(bytes.size())); }

TEST(Text, ADownloadedFontPrintsItsCharactersAndGlyphZeroForCodesItWasNotSent) {
    const Bytes download = sampleDownload(false);
    // An empty download would otherwise show up later as wrong glyphs, far from its cause.
    ASSERT_FALSE(download.empty());
    Rendered r;
    render(r, tokens([&](Stream* s) {
               beginSession_8F(s, 600, 600, 0, 3);
               writeBytes(s, download);
               beginPage(s, 0, 0);
               selectFontNamed(s, "Sample", 150, 590);
               drawCodes(s, {'A', 'B', 'C', ' ', 'Z', 0xFFFF, 0x0000}, {217, 217, 217, 217, 217, 217, 217});
               closePage(s);
           }));
    EXPECT_FALSE(r.fault) << describe(r.fault);
    EXPECT_TRUE(r.notes.empty());
    std::vector<std::uint32_t> printed;
    for (const PlacedGlyph& g : r.device.glyphs(0)) printed.push_back(g.index);
    // Codes that were not sent still print, as glyph 0, one for each code. They are not dropped as
    // unprintable codes are in a resident font under mapping 277.
    EXPECT_EQ(printed, (std::vector<std::uint32_t>{1, 2, 3, 4, 0, 0, 0}));
    // The face has all its glyphs, 0 to 5, and not just those downloaded. That keeps the glyph
    // numbers the same as in the font the download was made from.
    EXPECT_EQ(r.device.pages[0].runs[0].typeface->face()->num_glyphs, 6);
}

TEST(Text, VerticalSubstitutionPrintsTheVerticalFormWhileItIsOn) {
    for (const bool fontHasForms : {true, false}) {
        const Bytes download = sampleDownload(fontHasForms);
        Rendered r;
        render(r, tokens([&](Stream* s) {
                   beginSession_8F(s, 600, 600, 0, 3);
                   writeBytes(s, download);
                   beginPage(s, 0, 0);
                   selectFontNamed(s, "Sample", 150, 590);
                   const std::uint8_t on = 1, off = 0;
                   setVerticalSubstitution(s, &on, 1);
                   drawCodes(s, {'A', 'B'}, {217, 217});
                   setVerticalSubstitution(s, &off, 1);
                   drawCodes(s, {'A'}, {217});
                   closePage(s);
               }));
        std::vector<std::uint32_t> printed;
        for (const PlacedGlyph& g : r.device.glyphs(0)) printed.push_back(g.index);
        if (fontHasForms) {
            // 'A' prints as its vertical form 5 while substitution is on and as 1 once it is off.
            // 'B' has no vertical form and stays 2 throughout.
            EXPECT_EQ(printed, (std::vector<std::uint32_t>{5, 2, 1}));
            EXPECT_TRUE(r.notes.empty());
        } else {
            EXPECT_EQ(printed, (std::vector<std::uint32_t>{1, 2, 1}));
            EXPECT_EQ(r.notes,
                      (std::vector<std::string>{"font \"Sample\" has no vertical forms: its characters are drawn upright"}));
        }
    }
}

// Under vertical rotation a downloaded character's outline starts at the origin: 'A' of
// the sample font, its outline from 100 units, its side bearing 11 (of 2,048 to the em),
// stands 11 units left of where it stands without. A resident font's are drawn as they are.
TEST(Text, VerticalRotationMovesTheCharactersOfDownloadedFontsOnly) {
    const Bytes download = sampleDownload(false);
    for (const bool rotated : {false, true}) {
        Rendered r;
        render(r, tokens([&](Stream* s) {
                   beginSession_8F(s, 600, 600, 0, 3);
                   writeBytes(s, download);
                   beginPage(s, 0, 0);
                   // Set once, before either font is selected, so it is in force for both texts.
                   // The difference between them comes from the fonts alone.
                   setVerticalRotation(s, rotated ? 1 : 0);
                   selectFontNamed(s, "Sample", 150, 590);
                   setPosition_s16(s, 1000, 1000);
                   drawCodes(s, {'A'}, {217});
                   selectFontNamed(s, courier, 150, 590);
                   setPosition_s16(s, 1000, 2000);
                   drawCodes(s, {'A'}, {217});
                   closePage(s);
               }));
        EXPECT_FALSE(r.fault) << describe(r.fault);
        EXPECT_TRUE(r.notes.empty());
        const std::vector<PlacedGlyph> glyphs = r.device.glyphs(0);
        ASSERT_EQ(glyphs.size(), 2u);
        // 11 units of 2048 to the em, at a size of 150, are about 0.806, so the rotated 'A' stands
        // near 999.194. The small tolerance allows for rounding in that division.
        EXPECT_NEAR(glyphs[0].x, rotated ? 1000 - 11 * 150.0 / 2048 : 1000, 1e-9) << rotated;
        EXPECT_EQ(glyphs[0].y, 1000);
        EXPECT_EQ(glyphs[1].x, 1000) << rotated;
    }
}

TEST(Text, CharactersDownloadedAfterTheFontWasUsedArePrintedFromThenOn) {
    MemoryFont font(outlineFont(false));
    TrueTypeSession library;
    FontInfo info{};
    // Fills in the handle that both download calls below need.
    ASSERT_TRUE(font.registerFont(info));
    // Two streams, so that text can be drawn between the font's header and its first character.
    CapturedStream header, more;
    ASSERT_TRUE(tovanttlib_DownloadHeader(header, info.fontHandle, "Sample"));
    ASSERT_TRUE(tovanttlib_DownloadCharacter(more, info.fontHandle, "Sample", 'A', 'A'));
    Rendered r;
    render(r, tokens([&](Stream* s) {
               beginSession_8F(s, 600, 600, 0, 3);
               writeBytes(s, header.written());
               beginPage(s, 0, 0);
               selectFontNamed(s, "Sample", 150, 590);
               drawCodes(s, {'A'}, {217});
               writeBytes(s, more.written());
               drawCodes(s, {'A'}, {217});
               closePage(s);
           }));
    EXPECT_FALSE(r.fault) << describe(r.fault);
    const std::vector<PlacedGlyph> glyphs = r.device.glyphs(0);
    ASSERT_EQ(glyphs.size(), 2u);
    // The same code gives glyph 0 before its character arrives and glyph 1 after. A face built at
    // first use and kept unchanged would print glyph 0 twice.
    EXPECT_EQ(glyphs[0].index, 0u);
    EXPECT_EQ(glyphs[1].index, 1u);
}

TEST(Text, TextNotDrawableIsNamedAndLeftOut) {
    Rendered r;
    render(r, onePage([](Stream* s) {
               drawCodes(s, {'A'}, {217});  // no font yet
               selectFontNamed(s, courier, 150, 590);
               op74(s), setPageScale(s, 0, 0);
               drawCodes(s, {'A'}, {217});  // scaled to nothing
               // 150 * 100 makes a size of 15000 units on a page of 5100 by 6600.
               op74(s), setPageScale(s, 100, 100);
               drawCodes(s, {'A'}, {217});  // larger than the page
               // op74 drops the scale of 100 first, so this text has its ordinary size and is left
               // out for its place alone.
               op74(s), setPageOrigin_r32(s, 1e30f, 0);
               drawCodes(s, {'A'}, {217});  // far away
           }));
    // Four texts are left out and two are named: text scaled to nothing and text far off the paper
    // go without a note.
    EXPECT_EQ(r.notes, (std::vector<std::string>{"text before any font is selected is not drawn",
                                                 "text larger than the page is not drawn"}));
    EXPECT_TRUE(r.device.pages.at(0).runs.empty());
}

TEST(Faults, FontDataThatDoesNotHoldTogetherStopsTheDrawingThereAndKeepsWhatCameBefore) {
    const Bytes download = sampleDownload(false);
    // The first character record without its beginCharacters.
    ReadResult read = readAllOperators(download, ReadMode::tokens);
    ASSERT_FALSE(read.error);
    const auto firstRecord = std::ranges::find(read.operators, characterDataCode, &Operator::code);
    // Has to hold before firstRecord is used, as the end of the list must not be dereferenced.
    ASSERT_NE(firstRecord, read.operators.end());
    const Bytes job = tokens([&](Stream* s) {
        openPage(s);
        drawBox_s16(s, 0, 0, 10, 10);
        endPage_31(s, 1);
        beginPage(s, 0, 0);
        drawBox_s16(s, 0, 0, 20, 20);
        // The record is well formed in itself. What is wrong is its place, with no beginCharacters
        // before it.
        emitOperator(s, *firstRecord);
        drawBox_s16(s, 0, 0, 30, 30);
        closePage(s);
    });
    const ReadResult jobRead = readAllOperators(job, ReadMode::tokens);
    // The record lies elsewhere in this job than in the download it was taken from, so the job is
    // read again to find the offset that the fault must report.
    const std::size_t faultAt = std::ranges::find(jobRead.operators, characterDataCode, &Operator::code)->codeOffset;
    Rendered r;
    render(r, job);
    EXPECT_EQ(r.fault.fault, JobFault::badDownloadOrder);
    EXPECT_EQ(r.fault.offset, faultAt);
    ASSERT_EQ(r.device.pages.size(), 2u);
    EXPECT_EQ(r.device.pages[0].boxes.size(), 1u);
    // Page 2 keeps the box written before the record and not the one after it, since nothing is
    // drawn past the fault.
    EXPECT_EQ(r.device.pages[1].boxes.size(), 1u) << "the page under way is kept as far as it was drawn";
    EXPECT_TRUE(r.device.pages[1].ended);
}

TEST(Faults, CharactersWithoutAFontHeaderCannotBeDrawn) {
    const Bytes download = sampleDownload(false);
    ReadResult read = readAllOperators(download, ReadMode::tokens);
    ASSERT_FALSE(read.error);
    // Takes out the three header operators and leaves the character records in their own order.
    // The fault is then a font that cannot be rebuilt, and not a download out of order.
    std::erase_if(read.operators, [](const Operator& op) {
        return op.code == beginFontHeaderCode || op.code == fontHeaderDataCode || op.code == endFontHeaderCode;
    });
    Rendered r;
    render(r, onePage([&](Stream* s) {
               for (const Operator& op : read.operators) emitOperator(s, op);
               selectFontNamed(s, "Sample", 150, 590);
               drawCodes(s, {'A'}, {217});
               drawBox_s16(s, 0, 0, 10, 10);
           }));
    EXPECT_EQ(r.fault.fault, JobFault::cannotRebuildFont) << describe(r.fault);
    // The box comes after the text, so its absence shows that drawing stopped at the font and did
    // not just leave the text out.
    EXPECT_TRUE(r.device.pages.at(0).boxes.empty());
}

TEST(Faults, AJobCutShortKeepsItsPagesUpToTheCutAndReportsTheReadersFault) {
    const Bytes job = tokens([](Stream* s) {
        beginSession_8F(s, 600, 600, 0, 3);
        for (int page = 0; page < 3; ++page) {
            beginPage(s, 0, 0);
            drawBox_s16(s, 0, 0, 10, 10);
            drawBox_s16(s, 0, 0, 20, 20);
            endPage_31(s, 1);
        }
        endSession(s);
    });
    const ReadResult read = readAllOperators(job, ReadMode::tokens);
    // Cut inside the second box of page 2.
    const std::size_t cut = read.operators.at(7).offset + 3;
    const Bytes shortJob(job.begin(), job.begin() + static_cast<std::ptrdiff_t>(cut));
    Rendered r;
    render(r, shortJob);
    // The plain reader is run on the same cut bytes, so the test asks that its fault is passed on
    // unchanged without spelling the fault out.
    const JobError expected = readAllOperators(shortJob, ReadMode::tokens).error;
    // Were the cut to fall between two operators, there might be no fault to compare, and the next
    // check would prove nothing.
    ASSERT_TRUE(expected);
    EXPECT_EQ(describe(r.fault), describe(expected));
    ASSERT_EQ(r.device.pages.size(), 2u);
    EXPECT_EQ(r.device.pages[1].boxes.size(), 1u);
    // The end of page 2 was cut off with the rest, so the renderer has to end the page itself when
    // it finishes.
    EXPECT_TRUE(r.device.pages[1].ended);
}

TEST(Faults, AnOutputThatCannotTakeAPageEndsTheDrawing) {
    const Bytes job = tokens([](Stream* s) {
        beginSession_8F(s, 600, 600, 0, 3);
        for (int page = 0; page < 4; ++page) beginPage(s, 0, 0), endPage_31(s, 1);
        endSession(s);
    });
    Rendered r;
    // Pages are numbered from 1, so the first page goes through and the second fails as it ends.
    r.device.failAtPage = 2;
    render(r, job);
    EXPECT_EQ(r.outputFailure, "page 2 cannot be written");
    // Page 2 was begun before it failed and so is recorded, but it does not count as drawn. Pages
    // 3 and 4 are never begun.
    EXPECT_EQ(r.device.pages.size(), 2u);
    EXPECT_EQ(r.pagesDrawn, 1u);
    // Trouble with the output is reported apart from faults in the job, which here is sound.
    EXPECT_FALSE(r.fault);
}

}  // namespace
}  // namespace tovan::testing
