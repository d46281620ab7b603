// Every font installed on the machine, and every face of each installed collection, through
// the tool with -t (and -i) and all 256 blocks, judged by what the tool does with its kind: a
// kind that charts ends with status 0 and a complete job, or with status 1 and the library's
// reason; a kind the tool refuses ends with status 1, one line on standard error that says
// why, and the earlier job left as it was. No run crashes or hangs (the sanitizer build runs
// this too).
//
// The fonts are listed when the program runs (CTest asks it for its tests before each run,
// not when it is built), and each case is named after its file, so that a font installed
// after the build neither goes untested nor renames the cases of the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "fontjob.h"
#include "sfnt/filekind.h"

namespace tovan {
namespace {

using namespace testing;

const std::filesystem::path installedFonts = "/usr/share/fonts";

// The kinds of font the tool tells apart, as docs/tovanchart.md describes what it does with each.
enum class InstalledKind {
    trueType,      // an sfnt face with TrueType outlines
    postScript,    // an sfnt face with CFF or CFF2 outlines
    variable,      // either of them with variations (fvar)
    type1,         // .t1, .pfa, .pfb
    webFont,       // .woff, .woff2
    bitmap,        // .pcf, .bdf, an sfnt face of black-and-white bitmaps only (EBDT, bdat)
    colourBitmap,  // an sfnt face of colour bitmaps only (CBDT, sbix), as Noto Color Emoji
    noOutlines,    // an sfnt face with neither outlines nor bitmaps
};

// What the tool does with each kind. A kind it refuses gives one line on standard error that
// holds `refusal`. One row to change when the tool learns a kind.
struct KindExpectation {
    InstalledKind kind;
    const char* name;
    bool charts;
    const char* refusal;
};

constexpr KindExpectation kindExpectations[] = {
    {InstalledKind::trueType, "TrueType", true, nullptr},
    {InstalledKind::postScript, "PostScript outlines", true, nullptr},
    {InstalledKind::variable, "variable", true, nullptr},
    {InstalledKind::type1, "Type 1", true, nullptr},
    {InstalledKind::webFont, "web font", true, nullptr},
    {InstalledKind::bitmap, "bitmap", true, nullptr},
    {InstalledKind::colourBitmap, "colour bitmap", false, "bitmap font"},
    {InstalledKind::noOutlines, "no outlines", false, "no outlines"},
};

const KindExpectation& expectationFor(InstalledKind kind) {
    return *std::ranges::find(kindExpectations, kind, &KindExpectation::kind);
}

// One face of an installed font file; `faceCount` above 1 for a collection.
struct InstalledFace {
    std::string path;
    std::uint32_t faceIndex;
    std::uint32_t faceCount;
    InstalledKind kind;
    std::string name;  // of the test case: the file's path under installedFonts, and the face
};

// A failure names the face by its file.
void PrintTo(const InstalledFace& face, std::ostream* os) {
    *os << face.path;
    if (face.faceCount > 1) *os << " face " << face.faceIndex;
}

// The bytes of the font from `at` (fewer at its end).
ByteView bytesAt(FontFile& font, std::uint64_t at, std::size_t count, std::vector<std::uint8_t>& bytes) {
    bytes.resize(count);
    bytes.resize(font.copy(at, count, bytes.data()));
    return ByteView(bytes);
}

// The kind of an sfnt face from its table directory; a directory that cannot be read is
// taken for TrueType, for the registration to refuse with the library's reason.
InstalledKind sfntFaceKind(FontFile& font, std::uint64_t at) {
    std::vector<std::uint8_t> bytes;
    const auto offsetTable = readOffsetTable(bytesAt(font, at, offsetTableBytes, bytes));
    if (!offsetTable) return InstalledKind::trueType;
    const auto directory = TableDirectory::read(bytesAt(font, at, offsetTable->directoryBytes(), bytes));
    if (!directory) return InstalledKind::trueType;
    switch (faceOutlinesOf(*directory)) {
        case FaceOutlines::trueType:
        case FaceOutlines::postScript:
            if (directory->find(tableTag("fvar"))) return InstalledKind::variable;
            return faceOutlinesOf(*directory) == FaceOutlines::trueType ? InstalledKind::trueType : InstalledKind::postScript;
        case FaceOutlines::bitmapsOnly: return InstalledKind::bitmap;
        case FaceOutlines::colourBitmapsOnly: return InstalledKind::colourBitmap;
        case FaceOutlines::none: return InstalledKind::noOutlines;
    }
    return InstalledKind::trueType;
}

// `text` with everything but letters, digits and underscores made an underscore.
std::string sanitised(std::string text) {
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
}

// The faces of the file at `path`, none when it is no font file (an AFM file, fonts.dir) or a
// compressed one: the X11 folders hold hundreds of compressed bitmap fonts, whose conversion
// the bitmap font tests cover.
void addFaces(const std::filesystem::path& path, std::vector<InstalledFace>& faces) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return;
    FontFile font(file);
    std::vector<std::uint8_t> bytes;
    const std::string name = sanitised(path.lexically_relative(installedFonts).string());
    const auto add = [&](std::uint32_t index, std::uint32_t count, InstalledKind kind) {
        faces.push_back({path.string(), index, count, kind, count > 1 ? name + "_face" + std::to_string(index) : name});
    };
    switch (fontFileKindOf(bytesAt(font, 0, fontFileKindBytes, bytes))) {
        case FontFileKind::empty:
        case FontFileKind::unknown:
        case FontFileKind::gzip: return;
        case FontFileKind::sfnt: return add(0, 1, sfntFaceKind(font, 0));
        case FontFileKind::collection: {
            const auto header = readCollectionHeader(bytesAt(font, 0, collectionHeaderBytes, bytes));
            if (!header) return add(0, 1, InstalledKind::trueType);  // for the registration to refuse
            for (std::uint32_t index = 0; index < header->faceCount; ++index) {
                const auto offset = bytesAt(font, faceOffsetAt(index), faceOffsetBytes, bytes).u32(0);
                add(index, header->faceCount, offset ? sfntFaceKind(font, *offset) : InstalledKind::trueType);
            }
            return;
        }
        case FontFileKind::woff:
        case FontFileKind::woff2: return add(0, 1, InstalledKind::webFont);
        case FontFileKind::type1: return add(0, 1, InstalledKind::type1);
        case FontFileKind::pcf:
        case FontFileKind::bdf: return add(0, 1, InstalledKind::bitmap);
    }
}

std::vector<InstalledFace> installedFaces() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(installedFonts, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<InstalledFace> faces;
    for (const auto& path : files) addFaces(path, faces);
    // Two paths that differ only where the names have underscores keep apart by a number.
    std::set<std::string> names;
    for (InstalledFace& face : faces) {
        const std::string base = face.name;
        for (int n = 2; !names.insert(face.name).second; ++n) face.name = base + "_" + std::to_string(n);
    }
    return faces;
}

std::string lastLine(const std::string& text) {
    const auto end = text.size() > 0 && text.back() == '\n' ? text.size() - 1 : text.size();
    const auto start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

class InstalledFont : public ::testing::TestWithParam<InstalledFace> {};

TEST_P(InstalledFont, DoesWhatTheToolDoesWithItsKind) {
    const auto& [path, faceIndex, faceCount, kind, name] = GetParam();
    const KindExpectation& expected = expectationFor(kind);
    SCOPED_TRACE(path + ", " + expected.name);
    ScratchDir dir;
    const std::string out = dir.file("chart.job");
    const std::string earlier = "an earlier job\n";
    writeFile(out, toBytes(earlier));
    std::vector<std::string> args{"-o", out, "-f", "Installed", "-t", path};
    if (faceCount > 1) args.insert(args.end(), {"-i", std::to_string(faceIndex)});
    auto run = runTool(args);

    if (!expected.charts) {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.err.starts_with("client: " + path + ": ")) << run.err;
        EXPECT_NE(run.err.find(expected.refusal), std::string::npos) << run.err;
        EXPECT_EQ(readFile(out), earlier);
        return;
    }

    // A font of another mapping is run again under its own, so that it is downloaded too.
    const std::string mismatch = "client: " + path + " can only be used with mapping = ";
    if (run.status == 1 && lastLine(run.out).starts_with(mismatch)) {
        args.insert(args.end(), {"-m", lastLine(run.out).substr(mismatch.size())});
        run = runTool(args);
    }
    EXPECT_EQ(run.err, "");
    ASSERT_TRUE(run.status == 0 || run.status == 1) << "status " << run.status << "\n" << run.out;
    if (run.status == 0) {
        // The lines of the font's preparation (converted, unpacked, a variable font), each
        // naming the file; then the handle, the mapping line and (for a collection) the face line.
        const std::size_t handle = run.out.find("fontHandle = 1\n");
        ASSERT_NE(handle, std::string::npos) << run.out;
        for (std::size_t at = 0; at < handle; at = run.out.find('\n', at) + 1)
            EXPECT_EQ(run.out.compare(at, path.size() + 2, path + ": "), 0) << run.out;
        const std::string registration = run.out.substr(handle);
        const std::string mapping = "fontHandle = 1\n" + path + " mapping = ";
        EXPECT_TRUE(registration.starts_with(mapping)) << run.out;
        const std::string faceLine = path + " face " + std::to_string(faceIndex) + " of " + std::to_string(faceCount) + "\n";
        const std::size_t afterMapping = registration.find('\n', mapping.size()) + 1;
        EXPECT_EQ(registration.compare(afterMapping, faceLine.size(), faceLine) == 0, faceCount > 1) << run.out;
        EXPECT_TRUE(run.out.ends_with(done)) << run.out;
        const ReadJob job = readJob(out);
        EXPECT_EQ(job.error, "");
        EXPECT_TRUE(job.closed);
    } else {
#ifndef TOVAN_CONVERTS_POSTSCRIPT
        // Without the converter a font that needs converting is refused, naming what it needs.
        if (lastLine(run.out).ends_with("needs FreeType (Debian package libfreetype-dev)")) return;
#endif
        EXPECT_TRUE(lastLine(run.out).starts_with("client: reportError: E")) << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, InstalledFont, ::testing::ValuesIn(installedFaces()),
                         [](const ::testing::TestParamInfo<InstalledFace>& face) { return face.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(InstalledFont);

}  // namespace
}  // namespace tovan
