// Every font installed on the machine through the tool with -t and all 256 blocks: the run
// ends with status 0 and a complete job, or with status 1 and the library's reason; it
// never crashes or hangs (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "fontjob.h"

namespace tovan {
namespace {

using namespace testing;

std::vector<std::string> installedFonts() {
    std::vector<std::string> fonts;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts", error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file() && (extension == ".ttf" || extension == ".ttc" || extension == ".otf"))
            fonts.push_back(entry.path().string());
    }
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

std::string lastLine(const std::string& text) {
    const auto end = text.size() > 0 && text.back() == '\n' ? text.size() - 1 : text.size();
    const auto start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

class InstalledFont : public ::testing::TestWithParam<std::string> {};

TEST_P(InstalledFont, RunsToTheEndOrStopsWithTheLibrarysReason) {
    const std::string& path = GetParam();
    ScratchDir dir;
    const std::string out = dir.file("chart.job");
    auto run = runTool({"-o", out, "-f", "Installed", "-t", path});
    // A font of another mapping is run again under its own, so that it is downloaded too.
    const std::string mismatch = "client: " + path + " can only be used with mapping = ";
    if (run.status == 1 && lastLine(run.out).rfind(mismatch, 0) == 0) {
        run = runTool({"-o", out, "-f", "Installed", "-t", path, "-m", lastLine(run.out).substr(mismatch.size())});
    }
    EXPECT_EQ(run.err, "");
    ASSERT_TRUE(run.status == 0 || run.status == 1) << "status " << run.status << "\n" << run.out;
    // A font with PostScript outlines is converted first, and says so.
    const std::string converted = path + ": PostScript outlines converted for download, ";
    const std::string registration = run.out.rfind(converted, 0) == 0 ? run.out.substr(run.out.find('\n') + 1) : run.out;
    if (run.status == 0) {
        EXPECT_EQ(registration.rfind("fontHandle = 1\n" + path + " mapping = ", 0), 0u) << run.out;
        EXPECT_TRUE(run.out.ends_with(done)) << run.out;
        const ReadJob job = readJob(out);
        EXPECT_EQ(job.error, "");
        EXPECT_TRUE(job.closed);
    } else {
#ifndef TOVAN_CONVERTS_POSTSCRIPT
        // Without the converter a font with PostScript outlines is refused, naming what it needs.
        if (lastLine(run.out).ends_with("converting them needs FreeType (Debian package libfreetype-dev)")) return;
#endif
        EXPECT_EQ(lastLine(run.out).rfind("client: reportError: E", 0), 0u) << run.out;
    }
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Fonts, InstalledFont, ::testing::ValuesIn(installedFonts()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(InstalledFont);

}  // namespace
}  // namespace tovan
