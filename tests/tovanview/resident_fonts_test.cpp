// The installed fonts a resident chart is drawn in: the file fontconfig matches to the
// resident family (a metric-compatible stand-in for Courier), and, where that match does not
// fit, a monospaced font, bold for the "Bd" names. Each test sets fontconfig up with only the
// fonts it names, so that what else the machine has installed changes nothing.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../jobreader/dumpruns.h"
#include "recording.h"

namespace tovan::testing {
namespace {

constexpr const char* dejaVuFolder = "/usr/share/fonts/truetype/dejavu";
constexpr const char* liberationFolder = "/usr/share/fonts/truetype/liberation2";
constexpr const char* liberationMono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";

// The files of the faces the text of the tool's resident chart of block 0 is drawn in: the
// chart's characters in "Courier         ", its labels and title in "Courier       Bd".
std::set<std::string> filesDrawnIn() {
    ScratchDir dir;
    const std::string job = readFile(chartJob(dir, {"-f", "Courier         ", "-a", "0", "-z", "0"}));
    Rendered r;
    render(r, Bytes(job.begin(), job.end()), ReadMode::job);
    EXPECT_FALSE(r.fault);
    EXPECT_EQ(r.pagesDrawn, 1u);
    std::set<std::string> files;
    for (const RecordedPage& page : r.device.pages) {
        for (const RecordedRun& run : page.runs) files.insert(run.typeface->path());
    }
    return files;
}

// What fontconfig matches to a font name such as "Courier:bold", as fc-match does.
struct Match {
    std::string file;
    std::string family;
};
Match fontconfigMatch(const char* name) {
    Match found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* text = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch) found.file = reinterpret_cast<char*>(text);
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &text) == FcResultMatch) found.family = reinterpret_cast<char*>(text);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

// Fontconfig, for the length of a test, with the machine's rules but only the fonts of the
// folders given. The rules name folders of their own (a font package may add its folder
// there), so every font outside the folders given is rejected, whatever the machine has.
class OnlyTheFontsOf {
public:
    explicit OnlyTheFontsOf(const std::vector<std::string>& folders)
        : previous_(FcConfigReference(nullptr)), config_(FcConfigCreate()) {
        std::string text = "<?xml version=\"1.0\"?><fontconfig>";
        std::string accepted;
        for (const std::string& folder : folders) {
            text += "<dir>" + folder + "</dir>";
            accepted += "<glob>" + folder + "/*</glob>";
        }
        text += "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include><cachedir>" + cache_.path().string() +
                "</cachedir><selectfont><acceptfont>" + accepted +
                "</acceptfont><rejectfont><glob>*</glob></rejectfont></selectfont></fontconfig>";
        active_ = FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue) &&
                  FcConfigBuildFonts(config_) && FcConfigSetCurrent(config_);
    }
    ~OnlyTheFontsOf() {
        FcConfigSetCurrent(previous_);
        FcConfigDestroy(previous_);
        FcConfigDestroy(config_);
    }
    OnlyTheFontsOf(const OnlyTheFontsOf&) = delete;
    OnlyTheFontsOf& operator=(const OnlyTheFontsOf&) = delete;
    bool active() const { return active_; }

private:
    ScratchDir cache_;
    FcConfig* previous_;
    FcConfig* config_;
    bool active_ = false;
};

// With the stand-in the setup installs and DejaVu, whatever else the machine has.
TEST(ResidentChart, CourierIsDrawnInTheMetricCompatibleFamilyFontconfigGivesForIt) {
    OnlyTheFontsOf installed({dejaVuFolder, liberationFolder});
    ASSERT_TRUE(installed.active());
    const Match regular = fontconfigMatch("Courier");
    const Match bold = fontconfigMatch("Courier:bold");
    EXPECT_EQ(regular.family, "Liberation Mono");
    EXPECT_EQ(bold.family, "Liberation Mono");
    EXPECT_EQ(regular.file, liberationMono);
    EXPECT_EQ(bold.file, std::string(liberationFolder) + "/LiberationMono-Bold.ttf");
    EXPECT_EQ(filesDrawnIn(), (std::set<std::string>{regular.file, bold.file}));
}

// A stand-in without a bold face: fontconfig gives its regular face for "Courier:bold",
// which does not fit, and the bold name is drawn in a monospaced bold face instead.
TEST(ResidentChart, AStandInWithoutABoldFaceLeavesTheBoldNameToAMonospacedBoldFont) {
    ScratchDir folder;
    const std::string standIn = folder.file("LiberationMono-Regular.ttf");
    std::filesystem::create_symlink(liberationMono, standIn);
    OnlyTheFontsOf installed({dejaVuFolder, folder.path().string()});
    ASSERT_TRUE(installed.active());
    EXPECT_EQ(fontconfigMatch("Courier:bold").file, standIn);
    EXPECT_EQ(filesDrawnIn(), (std::set<std::string>{standIn, std::string(dejaVuFolder) + "/DejaVuSansMono-Bold.ttf"}));

    // A family of no generic kind keeps its own regular face for its bold name.
    FontBook fonts;
    const FontChoice ownFamily = fonts.find("Liberation MonoBd");
    ASSERT_NE(ownFamily.typeface, nullptr) << fonts.missingReason("Liberation MonoBd");
    EXPECT_EQ(ownFamily.typeface->path(), standIn);
}

// The notes of the tool's resident chart of blocks 0 and 1 in the font named, drawn with the
// fonts installed.
std::vector<std::string> notesDrawingIn(const std::string& font) {
    ScratchDir dir;
    const std::string job = readFile(chartJob(dir, {"-f", font, "-a", "0", "-z", "1"}));
    Rendered r;
    render(r, Bytes(job.begin(), job.end()), ReadMode::job);
    EXPECT_FALSE(r.fault);
    EXPECT_EQ(r.pagesDrawn, 2u);
    return r.notes;
}

// A printer font that no installed font stands in for is drawn in what fontconfig gives any
// name it does not know, and that is said once for the font, with the font that draws it.
// A font fontconfig's rules give for the family, or for the kind of font they know it as,
// stands in without a word.
TEST(ResidentChart, AFontNoInstalledFontStandsInForIsNamedOnceWithTheFontThatDrawsIt) {
    const std::string notStandingIn = "no installed font stands in for ";
    const struct {
        const char* font;
        std::vector<std::string> folders;
        std::vector<std::string> notes;
    } cases[] = {
        {"NoSuchFont      ", {dejaVuFolder, liberationFolder},
         {notStandingIn + "\"NoSuchFont      \": its text is drawn in DejaVu Sans"}},
        {"NoSuchFont    Bd", {dejaVuFolder, liberationFolder},
         {notStandingIn + "\"NoSuchFont    Bd\": its text is drawn in DejaVu Sans Bold"}},
        {"Courier         ", {dejaVuFolder, liberationFolder}, {}},
        // Without a metric-compatible family, a monospaced font for a family known as one.
        {"Courier         ", {dejaVuFolder}, {}},
        {"DejaVu Serif    ", {dejaVuFolder}, {}},
    };
    for (const auto& c : cases) {
        OnlyTheFontsOf installed(c.folders);
        ASSERT_TRUE(installed.active());
        EXPECT_EQ(notesDrawingIn(c.font), c.notes) << c.font << " with " << c.folders.size() << " folders";
    }
}

}  // namespace
}  // namespace tovan::testing
