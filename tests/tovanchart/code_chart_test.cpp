// The code-chart layout (-u) as a user runs it, read back through the job reader: the texts
// of each page and where they stand, the cells shaded grey, the glyphs drawn, the names
// lists and the first page's index, checked against ICU's Unicode data, FreeType's reading
// of the font and the C library's character sets. And the Unicode facts the tool loads,
// against the database's own list of blocks.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fontjob.h"
#include "jobreader/planefont.h"
#include "support/freetype.h"
#include "tovanchart/unicodefacts.h"

namespace tovan {
namespace {

using namespace testing;

// A text drawn on a page: where it starts and what it says.
struct PageText {
    int x = 0, y = 0;
    std::string text;
};

// A run of character codes drawn in a font other than the printer's Courier.
struct PageGlyphs {
    int x = 0, y = 0;
    std::string font;
    std::vector<std::uint32_t> codes;
};

struct Page {
    std::vector<PageText> texts;
    std::vector<PageGlyphs> glyphs;
    std::vector<std::array<int, 4>> greyBoxes;
    int greyLevel = 0;  // the grey the page's grey boxes were drawn in

    const PageText* find(const std::string& text) const {
        for (const PageText& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
    bool startsWith(const std::string& prefix) const {
        return std::any_of(texts.begin(), texts.end(), [&](const PageText& t) { return t.text.rfind(prefix, 0) == 0; });
    }
    // A heading of the block of `range`: the range, two spaces and what follows it (an index
    // line pads its range with more spaces).
    bool headedBy(const std::string& range) const {
        return std::any_of(texts.begin(), texts.end(), [&](const PageText& t) {
            return t.text.rfind(range + "  ", 0) == 0 && t.text.size() > range.size() + 2 && t.text[range.size() + 2] != ' ';
        });
    }
};

constexpr std::uint16_t courierMapping = 277;

// The pages of a job, each with its texts, glyph runs and grey boxes.
std::vector<Page> pagesOf(const std::vector<ReadOperator>& operators) {
    std::vector<Page> pages;
    int x = 0, y = 0, grey = 0;
    bool courier = false;
    std::string font;
    for (const ReadOperator& op : operators) {
        if (op.code == 0x43) pages.emplace_back();
        if (op.code == 0x6B) {
            x = static_cast<int>(op.find(0x4C)->numbers.at(0));
            y = static_cast<int>(op.find(0x4C)->numbers.at(1));
        }
        if (op.code == 0x6F) {
            courier = op.find(0xAA)->numbers.at(0) == courierMapping;
            font = textOf(op.find(0xA8));
        }
        if (op.code == 0x63 && op.find(0x09) != nullptr) grey = static_cast<int>(op.find(0x09)->numbers.at(0));
        if (pages.empty()) continue;
        Page& page = pages.back();
        if (op.code == 0xA0 && grey != 0) {
            const auto& n = op.find(0x42)->numbers;
            page.greyBoxes.push_back({static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]), static_cast<int>(n[3])});
            page.greyLevel = grey;
        }
        if (op.code == 0xA8) {
            if (courier) {
                page.texts.push_back({x, y, textOf(op.find(0xAB))});
            } else {
                PageGlyphs run{x, y, font, {}};
                for (const double n : op.find(0xAB)->numbers) run.codes.push_back(static_cast<std::uint32_t>(n));
                page.glyphs.push_back(run);
            }
        }
    }
    return pages;
}

struct CodeChartRun {
    ToolRun console;
    ReadJob job;
    std::vector<Page> pages;
};

CodeChartRun runCodeCharts(const std::vector<std::string>& options) {
    ScratchDir dir;
    const std::string out = dir.file("chart.job");
    std::vector<std::string> args{"-o", out};
    args.insert(args.end(), options.begin(), options.end());
    CodeChartRun run{runTool(args), readJob(out), {}};
    EXPECT_EQ(run.console.status, 0) << run.console.out << run.console.err;
    EXPECT_EQ(run.job.error, "");
    EXPECT_TRUE(run.job.closed);
    run.pages = pagesOf(run.job.operators);
    return run;
}

// The page (counted from 0) whose heading begins with `range`, the chart of that block; the
// names lists that follow repeat the heading, so the first such page is the chart.
std::size_t chartPageOf(const std::vector<Page>& pages, const std::string& range) {
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].headedBy(range)) return i;
    return pages.size();
}

std::string hex(std::uint32_t code, int digits = 4) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(code));
    return text;
}

std::string icuName(std::uint32_t code) {
    char name[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_charName(static_cast<UChar32>(code), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
    return U_FAILURE(status) ? std::string() : std::string(name, static_cast<std::size_t>(length));
}

bool unassigned(std::uint32_t code) { return u_charType(static_cast<UChar32>(code)) == U_UNASSIGNED; }

// Every index line on the first page: its range, and the page (from 1) it names.
std::map<std::string, unsigned> indexOf(const Page& first) {
    std::map<std::string, unsigned> index;
    for (const PageText& t : first.texts) {
        std::istringstream line(t.text);
        std::string range;
        unsigned characters = 0, page = 0;
        std::string inFont;
        if (t.text.rfind("U+", 0) != 0 && t.text.rfind("0x", 0) != 0) continue;
        if (line >> range >> characters >> inFont >> page) index[range] = page;
    }
    return index;
}

TEST(UnicodeFacts, BlockNamesAreTheDatabaseSpellingOfEveryBlock) {
    std::ifstream blocks("/usr/share/unicode/Blocks.txt");
    if (!blocks) GTEST_SKIP() << "no /usr/share/unicode/Blocks.txt (Debian package unicode-data)";
    const UnicodeFacts* facts = loadUnicodeFacts();
    ASSERT_NE(facts, nullptr);
    std::string line;
    unsigned count = 0;
    while (std::getline(blocks, line)) {
        if (line.empty() || line[0] == '#') continue;
        unsigned first = 0, last = 0;
        char name[128] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "%X..%X; %127[^\n]", &first, &last, name), 3) << line;
        char spelled[128];
        const std::uint32_t block = facts->blockOf(first);
        facts->blockName(block, spelled, sizeof spelled);
        EXPECT_EQ(std::string(spelled), std::string(name)) << line;
        EXPECT_EQ(facts->blockOf(last), block) << line;
        ++count;
    }
    EXPECT_GT(count, 300u);
}

TEST(UnicodeFacts, NamesAndKindsAreIcusAndDerivedNamesAreTold) {
    const UnicodeFacts* facts = loadUnicodeFacts();
    ASSERT_NE(facts, nullptr);
    char name[256];
    struct Case {
        std::uint32_t code;
        CharacterKind kind;
        const char* name;
        bool derived;
    };
    const Case cases[] = {
        {0x0041, CharacterKind::graphic, "LATIN CAPITAL LETTER A", false},
        {0x0301, CharacterKind::mark, "COMBINING ACUTE ACCENT", false},
        {0x20DD, CharacterKind::mark, "COMBINING ENCLOSING CIRCLE", false},
        {0x00A0, CharacterKind::invisible, "NO-BREAK SPACE", false},
        {0x200D, CharacterKind::invisible, "ZERO WIDTH JOINER", false},
        {0x0378, CharacterKind::unassigned, "", false},
        {0xFFFF, CharacterKind::unassigned, "", false},
        {0x0007, CharacterKind::control, "", false},
        {0xE000, CharacterKind::privateUse, "", false},
        {0xD800, CharacterKind::surrogate, "", false},
        {0x4E00, CharacterKind::graphic, "CJK UNIFIED IDEOGRAPH-4E00", true},
        {0xAC00, CharacterKind::graphic, "HANGUL SYLLABLE GA", true},
        {0x1D400, CharacterKind::graphic, "MATHEMATICAL BOLD CAPITAL A", false},
        {0x110000, CharacterKind::unassigned, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(facts->kindOf(c.code), c.kind) << hex(c.code);
        const NameText text = facts->nameOf(c.code, name, sizeof name);
        EXPECT_EQ(std::string(name, text.length), c.name) << hex(c.code);
        EXPECT_EQ(text.derived, c.derived) << hex(c.code);
    }
    // A name cut short to the caller's buffer, with its terminating zero.
    char small[8];
    EXPECT_EQ(facts->nameOf(0x0041, small, sizeof small).length, 7u);
    EXPECT_STREQ(small, "LATIN C");
}

// DejaVu Sans, blocks 3 and 4: combining marks, Greek with unassigned codes, Cyrillic.
TEST(CodeCharts, EachCellShowsWhatItsCodeStandsForAndWhetherTheFontHasIt) {
    const CodeChartRun run = runCodeCharts({"-f", "D", "-t", dejaVuSans, "-a", "3", "-z", "4", "-u"});
    const FreeTypeFace face(dejaVuSans);
    ASSERT_TRUE(face);
    ASSERT_GE(run.pages.size(), 3u);

    for (const unsigned block : {3u, 4u}) {
        const std::uint32_t first = block * 256;
        const std::string range = "U+" + hex(first) + "-U+" + hex(first + 255);
        const std::size_t at = chartPageOf(run.pages, range);
        ASSERT_LT(at, run.pages.size()) << range;
        const Page& chart = run.pages[at];
        SCOPED_TRACE(range);

        // The heading names every Unicode block the codes meet.
        const std::string meets = block == 3 ? "Combining Diacritical Marks, Greek and Coptic" : "Cyrillic";
        EXPECT_NE(chart.find(range + "  " + meets), nullptr);

        // Every cell's code; the column headings; the row labels.
        for (std::uint32_t code = first; code <= first + 255; ++code) EXPECT_NE(chart.find(hex(code)), nullptr) << hex(code);
        for (unsigned column = 0; column < 16; ++column) EXPECT_NE(chart.find(hex((first >> 4) + column, 3)), nullptr);
        for (unsigned row = 0; row < 16; ++row) EXPECT_NE(chart.find(hex(row, 1)), nullptr);

        // Grey exactly where Unicode assigns nothing, in a grey between a quarter and three
        // quarters black.
        std::size_t unassignedCodes = 0;
        for (std::uint32_t code = first; code <= first + 255; ++code) unassignedCodes += unassigned(code);
        EXPECT_EQ(chart.greyBoxes.size(), unassignedCodes);
        if (unassignedCodes > 0) {
            EXPECT_GE(chart.greyLevel, 64);
            EXPECT_LE(chart.greyLevel, 191);
        }

        // The glyphs drawn are those of the codes the font maps, each once; a combining mark
        // after the font's dotted circle.
        std::set<std::uint32_t> drawn;
        for (const PageGlyphs& glyphs : chart.glyphs) {
            EXPECT_EQ(glyphs.font, "D");
            const std::uint32_t code = glyphs.codes.back();
            EXPECT_TRUE(drawn.insert(code).second) << hex(code);
            const bool mark = u_charType(static_cast<UChar32>(code)) == U_NON_SPACING_MARK ||
                              u_charType(static_cast<UChar32>(code)) == U_ENCLOSING_MARK;
            EXPECT_EQ(glyphs.codes.size(), mark ? 2u : 1u) << hex(code);
            if (mark) {
                EXPECT_EQ(glyphs.codes.front(), 0x25CCu);
            }
        }
        std::set<std::uint32_t> mapped;
        for (std::uint32_t code = first; code <= first + 255; ++code)
            if (glyphOf(face.get(), code) != 0) mapped.insert(code);
        EXPECT_EQ(drawn, mapped);

        // The names list: a line for every character the font has, with ICU's name.
        std::set<std::string> listed;
        for (std::size_t p = at + 1; p < run.pages.size() && run.pages[p].headedBy(range); ++p) {
            for (const PageText& t : run.pages[p].texts) listed.insert(t.text);
        }
        for (const std::uint32_t code : mapped) {
            if (unassigned(code)) continue;
            EXPECT_TRUE(listed.count(icuName(code))) << hex(code) << " " << icuName(code);
            EXPECT_TRUE(listed.count(hex(code))) << hex(code);
        }
    }

    // The first page: the font's identity and an index whose pages are the charts' pages.
    const Page& first = run.pages.front();
    EXPECT_TRUE(first.startsWith("DejaVu Sans Book"));
    EXPECT_TRUE(first.startsWith("Version 2.37"));
    EXPECT_TRUE(first.startsWith("590 (Unicode)"));
    EXPECT_TRUE(first.startsWith("15.0, from ICU"));
    const auto index = indexOf(first);
    ASSERT_EQ(index.size(), 2u);
    for (const auto& [range, page] : index) EXPECT_EQ(chartPageOf(run.pages, range) + 1, page) << range;
    // Every page's footer names the family and the page.
    for (std::size_t p = 0; p < run.pages.size(); ++p) {
        EXPECT_TRUE(run.pages[p].find("Page " + std::to_string(p + 1) + " of " + std::to_string(run.pages.size())));
        EXPECT_TRUE(run.pages[p].find("DejaVu Sans"));
    }
    EXPECT_EQ(run.console.out, "fontHandle = 1\n" + std::string(dejaVuSans) + " mapping = 590\n" + done);
}

TEST(CodeCharts, ABlockBeyondTheBmpShowsFiveDigitCodesInItsPlaneFont) {
    const CodeChartRun run = runCodeCharts({"-f", "D", "-t", dejaVuSans, "-a", "U+1D500", "-z", "U+1D5FF", "-u", "-p", "a4"});
    const std::size_t at = chartPageOf(run.pages, "U+1D500-U+1D5FF");
    ASSERT_LT(at, run.pages.size());
    const Page& chart = run.pages[at];
    EXPECT_NE(chart.find("U+1D500-U+1D5FF  Mathematical Alphanumeric Symbols"), nullptr);
    EXPECT_NE(chart.find("1D500"), nullptr);
    EXPECT_NE(chart.find("1D5FF"), nullptr);
    EXPECT_NE(chart.find("1D50"), nullptr);  // a column's heading
    std::size_t unassignedCodes = 0;
    for (std::uint32_t code = 0x1D500; code <= 0x1D5FF; ++code) unassignedCodes += unassigned(code);
    EXPECT_EQ(chart.greyBoxes.size(), unassignedCodes);
    const FreeTypeFace face(dejaVuSans);
    ASSERT_TRUE(face);
    ASSERT_TRUE(selectCharmap(face.get(), 3, 10));
    std::set<std::uint32_t> mapped, drawn;
    for (std::uint32_t code = 0x1D500; code <= 0x1D5FF; ++code)
        if (glyphOf(face.get(), code) != 0) mapped.insert(code & 0xFFFF);
    for (const PageGlyphs& glyphs : chart.glyphs) {
        EXPECT_EQ(glyphs.font, planeFontName("D", 1));
        drawn.insert(glyphs.codes.back());
    }
    EXPECT_FALSE(mapped.empty());
    EXPECT_EQ(drawn, mapped);
    EXPECT_TRUE(run.pages.front().startsWith("A4"));
}

// The character of a Win31J code, through the C library's iconv; 0 for none.
std::uint32_t win31jCharacter(std::uint16_t code) {
    iconv_t converter = iconv_open("UTF-32BE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    unsigned char out[8] = {};
    char* inAt = in;
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t inLeft = 2, outLeft = sizeof out;
    const bool converted = iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
                           outLeft == 4;
    iconv_close(converter);
    return converted ? std::uint32_t{out[0]} << 24 | out[1] << 16 | out[2] << 8 | out[3] : 0;
}

TEST(CodeCharts, ALegacyMappingShowsItsCodesWithTheCharactersTheyStandFor) {
    const char* ipaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
    if (!std::ifstream(ipaGothic)) GTEST_SKIP() << "no IPA Gothic (Debian package fonts-ipafont-gothic)";
    const CodeChartRun run = runCodeCharts({"-f", "I", "-t", ipaGothic, "-m", "619", "-a", "0x82", "-z", "0x82", "-u"});
    const std::size_t at = chartPageOf(run.pages, "0x8200-0x82FF");
    ASSERT_LT(at, run.pages.size());
    const Page& chart = run.pages[at];
    EXPECT_NE(chart.find("0x8200-0x82FF  Win31J, lead byte 0x82"), nullptr);
    EXPECT_NE(chart.find("82A0"), nullptr);
    // Grey where the code stands for no character of the set.
    std::size_t none = 0;
    for (unsigned code = 0x8200; code <= 0x82FF; ++code) none += win31jCharacter(static_cast<std::uint16_t>(code)) == 0;
    EXPECT_EQ(chart.greyBoxes.size(), none);
    EXPECT_GT(none, 0u);
    // The names list gives the code, the character it stands for and its name.
    Page names;
    for (std::size_t p = at + 1; p < run.pages.size() && run.pages[p].headedBy("0x8200-0x82FF"); ++p) {
        names.texts.insert(names.texts.end(), run.pages[p].texts.begin(), run.pages[p].texts.end());
    }
    const PageText* code = names.find("829F");
    const PageText* character = names.find("U+3041");
    const PageText* name = names.find("HIRAGANA LETTER SMALL A");
    ASSERT_TRUE(code != nullptr && character != nullptr && name != nullptr);
    EXPECT_TRUE(code->y == character->y && character->y == name->y);
    EXPECT_TRUE(run.pages.front().startsWith("619 (Win31J)"));
}

TEST(CodeCharts, APrinterFontIsChartedFromUnicodeAloneAndDownloadsNothing) {
    const CodeChartRun run = runCodeCharts({"-f", "Courier         ", "-a", "3", "-z", "3", "-u"});
    for (const ReadOperator& op : run.job.operators) EXPECT_NE(op.code, 0xA6) << "no font data";
    const std::size_t at = chartPageOf(run.pages, "U+0300-U+03FF");
    ASSERT_LT(at, run.pages.size());
    std::size_t unassignedCodes = 0;
    for (std::uint32_t code = 0x300; code <= 0x3FF; ++code) unassignedCodes += unassigned(code);
    EXPECT_EQ(run.pages[at].greyBoxes.size(), unassignedCodes);
    // Each code that stands for a character is drawn in the printer's font.
    EXPECT_EQ(run.pages[at].glyphs.size(), 256 - unassignedCodes);
    // The index counts the characters; what the font has is not known.
    bool indexLine = false;
    for (const PageText& t : run.pages.front().texts) {
        if (t.text.rfind("U+0300-U+03FF", 0) != 0) continue;
        std::istringstream line(t.text);
        std::string range, inFont;
        unsigned characters = 0;
        line >> range >> characters >> inFont;
        EXPECT_EQ(characters, 256 - unassignedCodes);
        EXPECT_EQ(inFont, "-");
        indexLine = true;
    }
    EXPECT_TRUE(indexLine);
    EXPECT_TRUE(run.pages.front().startsWith("'Courier         ', printer-resident"));
}

TEST(CodeCharts, WithOnlyMappedBlocksTheIndexListsExactlyTheChartedBlocks) {
    const CodeChartRun run = runCodeCharts({"-f", "D", "-t", dejaVuSans, "-s", "-a", "0x20", "-z", "0x2F", "-u"});
    const auto index = indexOf(run.pages.front());
    EXPECT_FALSE(index.empty());
    std::size_t charts = 0;
    for (const auto& [range, page] : index) {
        ASSERT_LE(page, run.pages.size());
        EXPECT_TRUE(run.pages[page - 1].headedBy(range)) << range;
        ++charts;
    }
    EXPECT_NE(run.console.out.find("client: " + std::to_string(charts) + " of 16 blocks have mapped codes\n"), std::string::npos);
}

TEST(CodeCharts, FourUpIsRefusedBeforeTheOutputIsCreated) {
    ScratchDir dir;
    const std::string out = dir.file("chart.job");
    const ToolRun run = runTool({"-o", out, "-f", "D", "-t", dejaVuSans, "-u", "-4"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "client: Options -u and -4 cannot be used together: a code chart takes a whole page\n");
    EXPECT_FALSE(std::ifstream(out));
}

}  // namespace
}  // namespace tovan

namespace tovan {
namespace {

using namespace testing;

// The glyphs of DejaVu Sans by number in the code-chart layout: each cell's number, and the
// names list's glyph names and codes as FreeType reads them from the source.
TEST(CodeCharts, GlyphChartsListEachGlyphsNameAndTheCodesThatReachIt) {
    const CodeChartRun run = runCodeCharts({"-f", "D", "-t", dejaVuSans, "-g", "-u", "-a", "0x18", "-z", "0x18"});
    const FreeTypeFace face(dejaVuSans);
    ASSERT_TRUE(face);
    std::map<FT_UInt, std::vector<std::uint32_t>> codes;
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(face.get(), &glyph); glyph != 0; code = FT_Get_Next_Char(face.get(), code, &glyph)) {
        codes[glyph].push_back(static_cast<std::uint32_t>(code));
    }
    const std::size_t at = chartPageOf(run.pages, "Glyphs 0x1800-0x18FF");
    ASSERT_LT(at, run.pages.size());
    // Each cell's number, and the cells past the last glyph grey.
    for (std::uint32_t g = 0x1800; g <= 0x18FF; ++g) EXPECT_NE(run.pages[at].find(hex(g)), nullptr) << g;
    EXPECT_EQ(run.pages[at].greyBoxes.size(), static_cast<std::size_t>(0x1900 - face->num_glyphs));
    Page names;
    for (std::size_t p = at + 1; p < run.pages.size() && run.pages[p].headedBy("Glyphs 0x1800-0x18FF"); ++p) {
        names.texts.insert(names.texts.end(), run.pages[p].texts.begin(), run.pages[p].texts.end());
    }
    unsigned reachedByNone = 0;
    for (FT_UInt g = 0x1800; g <= 0x18FF && g < static_cast<FT_UInt>(face->num_glyphs); ++g) {
        char name[128];
        ASSERT_EQ(FT_Get_Glyph_Name(face.get(), g, name, sizeof name), 0);
        std::string reachedBy;
        if (codes[g].empty()) {
            reachedBy = "no code";
            ++reachedByNone;
        }
        for (std::size_t i = 0; i < codes[g].size(); ++i) reachedBy += (i == 0 ? "U+" : " U+") + hex(codes[g][i]);
        // The glyph's number, in hexadecimal and decimal, its name and its codes on one line.
        const PageText* number = names.find(std::to_string(g));
        ASSERT_NE(number, nullptr) << g;
        for (const std::string& text : {hex(g), std::string(name), reachedBy}) {
            const auto onLine = std::find_if(names.texts.begin(), names.texts.end(),
                                             [&](const PageText& t) { return t.text == text && t.y == number->y; });
            EXPECT_NE(onLine, names.texts.end()) << g << " " << text;
        }
    }
    EXPECT_GT(reachedByNone, 100u);  // the Arabic contextual forms
    const auto inBlock = std::min<FT_Long>(256, face->num_glyphs - 0x1800);
    EXPECT_TRUE(run.pages[at].find(std::to_string(inBlock) + " glyphs, " + std::to_string(reachedByNone) +
                                   " of them reached by no code; each cell shows a glyph over its number"));
}

}  // namespace
}  // namespace tovan
