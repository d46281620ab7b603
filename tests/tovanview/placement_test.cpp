// Where tovanview draws the characters of downloaded fonts, read back from its pixels: small
// fonts built here, whose side bearings stand apart from their outlines, downloaded by the
// TrueType library and drawn by the tool. The printer stands each outline's left edge at the
// origin plus the side bearing of the record of the code drawn, a vertical form's too; a
// composite taking its metrics from a component (USE_MY_METRICS) with that component at the
// origin plus its offset; under vertical rotation every outline's left edge at the origin,
// its height unchanged. A code the font does not define prints the character of the "GC"
// range holding it, or the default character, as the job's header gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixels.h"
#include "recording.h"
#include "support/reemit.h"
#include "viewruns.h"

namespace tovan::testing {
namespace {

constexpr std::uint16_t usesMyMetrics = 0x0200;

// A box from (left, bottom) to (right, top), in font units.
struct FontBox {
    std::int16_t left, bottom, right, top;
};

Bytes boxOutline(const FontBox& b) {
    return contourOutline({{b.left, b.bottom}, {b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}});
}

// The glyphs, 1,000 units to the em, each with its outline's box and its side bearing:
constexpr FontBox notdefBox{0, 0, 500, 700};          // 0, side bearing 0
constexpr FontBox aBox{300, 0, 700, 600};             // 1 for 'A', side bearing 100
constexpr FontBox aVerticalBox{50, 100, 250, 700};    // 2, the vertical form of 1, side bearing 400
// 3 for 'B': a composite of 4 at (250, 0), which carries USE_MY_METRICS, and 5 at (600, 0);
// its box from 450 to 700 across, side bearing 30.
constexpr FontBox metricsPartBox{200, 0, 400, 500};   // 4, side bearing 300
constexpr FontBox otherPartBox{0, 700, 100, 800};     // 5, side bearing 0
constexpr FontBox cBox{150, 0, 350, 300};             // 6 for 'C', side bearing 150, its xMin
constexpr FontBox dotBox{200, 200, 300, 300};         // 7 for 0xA5, side bearing 200, its xMin

SfntBuilder placedFont(std::uint16_t encoding) {
    SfntBuilder font = minimalFont();
    font.set("head", headTable(0, 1000));
    Bytes composite = placedComposite({{4, 250, 0}, {5, 600, 0}});
    poke16(composite, 10, static_cast<std::uint16_t>(peek16(composite.data(), 10) | usesMyMetrics));
    for (const auto& [at, value] : {std::pair{2, 450}, {4, 0}, {6, 700}, {8, 800}}) {
        poke16(composite, static_cast<std::size_t>(at), static_cast<std::uint16_t>(value));
    }
    setGlyphs(font, {boxOutline(notdefBox), boxOutline(aBox), boxOutline(aVerticalBox), composite,
                     boxOutline(metricsPartBox), boxOutline(otherPartBox), boxOutline(cBox), boxOutline(dotBox)});
    font.set("hmtx", metricsTable({{1000, 0}, {1000, 100}, {1000, 400}, {1000, 30}, {1000, 300}, {1000, 0}, {1000, 150},
                                   {1000, 200}},
                                  8));
    const auto single = [](std::uint16_t code, std::uint16_t glyph) {
        return Segment{code, code, static_cast<std::uint16_t>(glyph - code), 0};
    };
    font.set("cmap", cmapTable({{3, encoding,
                                 format4({single('A', 1), single('B', 3), single('C', 6), single(0xA5, 7),
                                          {0xFFFF, 0xFFFF, 1, 0}})}}));
    setVerticalMetrics(font, 8, 8);
    font.set("mort", mortTable({{1, 2}}));
    return font;
}

// The font's header and its characters 'A' to 'C' (0xA5 too, sent with a Win31J header).
Bytes placedDownload(const std::string& name, std::uint16_t encoding) {
    MemoryFont font(placedFont(encoding));
    TrueTypeSession library;
    const Bytes download = library.download(font, name, 'A', 'C');
    EXPECT_FALSE(download.empty()) << name;
    return download;
}

// The download with its "GC" segment (the piece of header data that starts with it)
// replaced by `segment`.
Bytes withDefaultCharacters(const Bytes& download, const Bytes& segment) {
    ReadResult read = readAllOperators(download, ReadMode::tokens);
    EXPECT_FALSE(read.error) << describe(read.error);
    int replaced = 0;
    for (Operator& op : read.operators) {
        if (op.code == 0x50 && op.data.size() == segment.size() && op.data[0] == 'G' && op.data[1] == 'C') {
            op.data = segment;
            ++replaced;
        }
    }
    EXPECT_EQ(replaced, 1);
    return reemit(read, ReadMode::tokens);
}

struct Drawn {
    const char* font;
    std::uint16_t code;
    bool vertical, rotated;
    FontBox ink;  // where the printer puts it, from the origin
    const char* what;
};

// Every case's code, with an em of 600 page units, at its own place on one page.
constexpr double em = 600;
double originX(std::size_t i) { return 300 + 900.0 * static_cast<double>(i % 5); }
double originY(std::size_t i) { return 900 + 900.0 * static_cast<double>(i / 5); }

Bytes jobDrawing(const std::vector<Bytes>& downloads, const std::vector<std::pair<const char*, std::uint16_t>>& fonts,
                 const std::vector<Drawn>& cases) {
    CapturedStream s;
    openSessionJob(s);
    for (const Bytes& d : downloads) writeRawBytes(s, d.data(), static_cast<std::uint32_t>(d.size()));
    beginPage(s, 0, 0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Drawn& c = cases[i];
        for (const auto& [name, mapping] : fonts) {
            if (std::string(name) == c.font) selectFontNamed(s, name, static_cast<float>(em), mapping);
        }
        const std::uint8_t substitution = c.vertical ? 1 : 0;
        setVerticalSubstitution(s, &substitution, 1);
        setVerticalRotation(s, c.rotated ? 1 : 0);
        setPosition_s16(s, static_cast<SInt16>(originX(i)), static_cast<SInt16>(originY(i)));
        drawCodes(s, {c.code}, {0});
    }
    endPage_31(s, 1);
    closeSessionJob(s);
    return s.written();
}

TEST(Placement, EachCharacterStandsWhereTheRecordsOfItsCodeAndTheHeaderStandIt) {
    const Bytes unicode = placedDownload("Placed", 1);
    const Bytes win31j = placedDownload("Win", 2);
    // Format 0, default character 'C', one range: 0x30 to 0x39 print 'B'.
    const Bytes odd = withDefaultCharacters(placedDownload("Odd", 2),
                                            {'G', 'C', 0, 0, 0, 12, 0, 0, 0, 'C', 0, 1, 0, 0x30, 0, 0x39, 0, 'B'});
    const std::vector<Drawn> cases = {
        // 'A': its outline from 300, its side bearing 100.
        {"Placed", 'A', false, false, {100, 0, 500, 600}, "A"},
        {"Placed", 'A', false, true, {0, 0, 400, 600}, "A rotated"},
        // Its vertical form's outline from 50, the form's own side bearing 400: by A's, 100.
        {"Placed", 'A', true, false, {100, 100, 300, 700}, "the vertical form of A"},
        {"Placed", 'A', true, true, {0, 100, 200, 700}, "the vertical form of A rotated"},
        // 'B': part 4 (outline from 200, side bearing 300) at 250 across: from 250, not 550.
        {"Placed", 'B', false, false, {250, 0, 500, 800}, "the composite B"},
        {"Placed", 'B', true, false, {250, 0, 500, 800}, "the composite B, which has no vertical form"},
        {"Placed", 'B', false, true, {0, 0, 250, 800}, "the composite B rotated"},
        {"Placed", 'C', false, false, {150, 0, 350, 300}, "C"},
        {"Placed", 'C', false, true, {0, 0, 200, 300}, "C rotated"},
        // A Unicode font's "GC" has no range and the default character 0xFFFF: glyph 0.
        {"Placed", '0', false, false, {0, 0, 500, 700}, "an undefined code of a Unicode font"},
        {"Placed", 0xA5, false, false, {0, 0, 500, 700}, "0xA5, undefined in a Unicode font"},
        // A Win31J font's: 0x00 to 0xFF print the character sent under 0xA5.
        {"Win", 'A', false, false, {100, 0, 500, 600}, "A of a Win31J font"},
        {"Win", 0xA5, false, false, {200, 200, 300, 300}, "0xA5"},
        {"Win", '0', false, false, {200, 200, 300, 300}, "an undefined code of 0x00 to 0xFF"},
        {"Win", 0x00, false, false, {200, 200, 300, 300}, "0x00, undefined"},
        {"Win", 0xFF, false, false, {200, 200, 300, 300}, "0xFF, undefined"},
        {"Win", 0xFF, false, true, {0, 200, 100, 300}, "0xFF, undefined, rotated"},
        {"Win", 0x100, false, false, {0, 0, 500, 700}, "0x100, undefined outside the range"},
        {"Win", 0xFFFF, false, false, {0, 0, 500, 700}, "0xFFFF"},
        // A header with other ranges and another default character.
        {"Odd", '0', false, false, {250, 0, 500, 800}, "0x30, in a range that prints B"},
        {"Odd", '9', false, false, {250, 0, 500, 800}, "0x39, in a range that prints B"},
        {"Odd", ':', false, false, {150, 0, 350, 300}, "0x3A, past the range: the default C"},
        {"Odd", 0xA5, false, false, {200, 200, 300, 300}, "0xA5, defined"},
    };
    ScratchDir dir;
    const std::string job = dir.file("placed.job");
    writeFile(job, jobDrawing({unicode, win31j, odd}, {{"Placed", 590}, {"Win", 619}, {"Odd", 619}}, cases));
    const ToolRun run = runView({job, "-o", dir.file("page.png")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "1 of 1 pages drawn into " + dir.file("page.png") + "\n");
    const PageImage page(dir.file("page.png"));
    ASSERT_TRUE(page.loaded());
    // 150 pixels to the em (600 units to the inch, 150 dpi): 0.15 pixels to a font unit.
    const ChartPlace pixels{0, 0, 1, 150};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Drawn& c = cases[i];
        const auto at = [&](double units, bool across) {
            return across ? pixels.x(originX(i) + units * em / 1000) : pixels.y(originY(i) - units * em / 1000);
        };
        // Its place, from 300 units left of the origin to 1,100 right, up to 1,000 above.
        const PixelBox place{static_cast<int>(at(-300, true)), static_cast<int>(at(1000, false)),
                             static_cast<int>(at(1100, true)), static_cast<int>(at(-100, false))};
        const auto found = page.inkBox(place);
        ASSERT_TRUE(found.has_value()) << c.what;
        EXPECT_NEAR(found->left, at(c.ink.left, true), 1) << c.what;
        EXPECT_NEAR(found->right + 1, at(c.ink.right, true), 1) << c.what;
        EXPECT_NEAR(found->top, at(c.ink.top, false), 1) << c.what;
        EXPECT_NEAR(found->bottom + 1, at(c.ink.bottom, false), 1) << c.what;
    }
}

}  // namespace
}  // namespace tovan::testing
