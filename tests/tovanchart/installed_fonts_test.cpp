// Every font installed on the machine, and every face of each installed collection, through
// the tool with -t (and -i) and all 256 blocks: the run ends with status 0 and a complete
// job, or with status 1 and the library's reason; it never crashes or hangs (the sanitizer
// build runs this too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "fontjob.h"

namespace tovan {
namespace {

using namespace testing;

// One face of an installed font file; `faceCount` above 1 for a collection.
struct InstalledFace {
    std::string path;
    std::uint32_t faceIndex;
    std::uint32_t faceCount;
};

// The faces of a file as the library counts them; a file it cannot count is run once, as
// a single font, for the registration to refuse.
std::uint32_t faceCountOf(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 1;
    FontFile font(file);
    std::uint32_t count = 0;
    return tovanttlib_GetFaceCount(&clientSeek, &clientRead, font.handle(), &count) ? count : 1;
}

std::vector<InstalledFace> installedFaces() {
    std::vector<std::string> fonts;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts", error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file() && (extension == ".ttf" || extension == ".ttc" || extension == ".otf"))
            fonts.push_back(entry.path().string());
    }
    std::sort(fonts.begin(), fonts.end());
    std::vector<InstalledFace> faces;
    for (const std::string& path : fonts) {
        const std::uint32_t count = faceCountOf(path);
        for (std::uint32_t index = 0; index < count; ++index) faces.push_back({path, index, count});
    }
    return faces;
}

std::string lastLine(const std::string& text) {
    const auto end = text.size() > 0 && text.back() == '\n' ? text.size() - 1 : text.size();
    const auto start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

class InstalledFont : public ::testing::TestWithParam<InstalledFace> {};

TEST_P(InstalledFont, RunsToTheEndOrStopsWithTheLibrarysReason) {
    const auto& [path, faceIndex, faceCount] = GetParam();
    ScratchDir dir;
    const std::string out = dir.file("chart.job");
    std::vector<std::string> args{"-o", out, "-f", "Installed", "-t", path};
    if (faceCount > 1) args.insert(args.end(), {"-i", std::to_string(faceIndex)});
    auto run = runTool(args);
    // A font of another mapping is run again under its own, so that it is downloaded too.
    const std::string mismatch = "client: " + path + " can only be used with mapping = ";
    if (run.status == 1 && lastLine(run.out).rfind(mismatch, 0) == 0) {
        args.insert(args.end(), {"-m", lastLine(run.out).substr(mismatch.size())});
        run = runTool(args);
    }
    EXPECT_EQ(run.err, "");
    ASSERT_TRUE(run.status == 0 || run.status == 1) << "status " << run.status << "\n" << run.out;
    // A font with PostScript outlines is converted first, and says so.
    const std::string converted = path + ": PostScript outlines converted for download, ";
    const std::string registration = run.out.rfind(converted, 0) == 0 ? run.out.substr(run.out.find('\n') + 1) : run.out;
    if (run.status == 0) {
        const std::string mapping = "fontHandle = 1\n" + path + " mapping = ";
        EXPECT_EQ(registration.rfind(mapping, 0), 0u) << run.out;
        // The mapping line, then (for a collection) the face line.
        const std::string faceLine = path + " face " + std::to_string(faceIndex) + " of " + std::to_string(faceCount) + "\n";
        const std::size_t afterMapping = registration.find('\n', mapping.size()) + 1;
        EXPECT_EQ(registration.compare(afterMapping, faceLine.size(), faceLine) == 0, faceCount > 1) << run.out;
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

std::string testName(const ::testing::TestParamInfo<InstalledFace>& info) {
    std::string name = std::filesystem::path(info.param.path).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    if (info.param.faceCount > 1) name += "_face" + std::to_string(info.param.faceIndex);
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Fonts, InstalledFont, ::testing::ValuesIn(installedFaces()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(InstalledFont);

}  // namespace
}  // namespace tovan
