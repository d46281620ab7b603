// The tool run with a face of a font collection as a user runs it: -i charts exactly the
// job of that face alone and names the face after the mapping line; a face the file does
// not hold is refused before the output is created; a collection the library refuses is
// reported as any other font file is; and a face of AR PL UMing, charted and read back by
// tovandump.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fontjob.h"

namespace tovan {
namespace {

using namespace testing;

constexpr const char* uming = "/usr/share/fonts/truetype/arphic/uming.ttc";

TEST(CollectionRun, EachFaceChartsTheJobOfThatFaceAlone) {
    ScratchDir dir;
    const CollectionBuilder collection = twoFaceCollection();
    const std::string collectionPath = dir.file("faces.ttc");
    writeFile(collectionPath, collection.build());
    for (std::uint32_t index = 0; index < collection.faces.size(); ++index) {
        const std::string alonePath = dir.file("face" + std::to_string(index) + ".ttf");
        writeFile(alonePath, collection.faces[index].build());
        const std::string faceJob = dir.file("face.job");
        const std::string aloneJob = dir.file("alone" + std::to_string(index) + ".job");
        const auto face = runTool({"-o", faceJob, "-f", "Face", "-t", collectionPath, "-i", std::to_string(index)});
        const auto alone = runTool({"-o", aloneJob, "-f", "Face", "-t", alonePath});

        EXPECT_EQ(face.status, 0) << index;
        EXPECT_EQ(face.err, "") << index;
        EXPECT_EQ(face.out, "fontHandle = 1\n" + collectionPath + " mapping = 590\n" + collectionPath + " face " +
                                std::to_string(index) + " of 2\n" + done);
        EXPECT_EQ(alone.out, "fontHandle = 1\n" + alonePath + " mapping = 590\n" + done);
        const std::string job = readFile(faceJob);
        EXPECT_EQ(job, readFile(aloneJob)) << index;
        EXPECT_EQ(readJob(faceJob).error, "") << index;
    }
    // Without -i the first face is charted; the two faces' jobs differ.
    EXPECT_EQ(runTool({"-o", dir.file("0.job"), "-f", "Face", "-t", collectionPath}).status, 0);
    EXPECT_EQ(runTool({"-o", dir.file("1.job"), "-f", "Face", "-t", collectionPath, "-i1"}).status, 0);
    EXPECT_EQ(readFile(dir.file("0.job")), readFile(dir.file("alone0.job")));
    EXPECT_NE(readFile(dir.file("0.job")), readFile(dir.file("1.job")));
}

struct FaceFailure {
    const char* name;
    Bytes font;
    std::vector<std::string> args;
    std::string out;  // FONT stands for the font file's name
    std::string err = "";
};

Bytes collectionWith(const std::function<void(Bytes&)>& change) {
    Bytes bytes = twoFaceCollection().build();
    change(bytes);
    return bytes;
}

TEST(CollectionRun, AFaceTheFileDoesNotHoldIsRefusedBeforeTheOutputIsCreated) {
    const Bytes twoFaces = twoFaceCollection().build();
    const Bytes noFaces = collectionWith([](Bytes& b) { poke32(b, 8, 0); });
    const Bytes secondPastTheEnd =
        collectionWith([](Bytes& b) { poke32(b, CollectionBuilder::faceOffsetAt(1), static_cast<std::uint32_t>(b.size())); });
    const FaceFailure cases[] = {
        {"face 1 of a single font", minimalFont().build(), {"-i", "1"}, "", "client: FONT holds 1 face; there is no face 1\n"},
        {"face 2 of two", twoFaces, {"-i", "2"}, "", "client: FONT holds 2 faces; there is no face 2\n"},
        {"the highest face number", twoFaces, {"-i", "0xFFFFFFFF"}, "",
         "client: FONT holds 2 faces; there is no face 4294967295\n"},
        // Faces that cannot be counted: the registration reads the same header and says why.
        {"a collection of no faces", noFaces, {},
         "client: tovanttlib_RegisterFont failed\nclient: reportError: EInvalidFont\n"},
        {"face 1 of a collection of no faces", noFaces, {"-i", "1"},
         "client: tovanttlib_RegisterFontFace failed\nclient: reportError: EInvalidFont\n"},
        {"a face past the end of the file", secondPastTheEnd, {"-i", "1"},
         "client: tovanttlib_RegisterFontFace failed\nclient: reportError: EReadError\n"},
    };
    for (const FaceFailure& c : cases) {
        ScratchDir dir;
        const std::string fontPath = dir.file("font.ttc");
        writeFile(fontPath, c.font);
        const std::string out = dir.file("chart.job");
        std::vector<std::string> args{"-o", out, "-f", "Soft", "-t", fontPath};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = runTool(args);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, replaceAll(c.out, "FONT", fontPath)) << c.name;
        EXPECT_EQ(run.err, replaceAll(c.err, "FONT", fontPath)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
    }
}

TEST(CollectionRun, AFaceOfUMingIsChartedAndReadBackByTovandump) {
    if (!std::filesystem::exists(uming)) GTEST_SKIP() << uming << " is not installed";
    ScratchDir dir;
    const std::string out = dir.file("chart.job");
    const std::string name = uming;
    auto run = runTool({"-o", out, "-f", "Ming", "-t", uming, "-i", "1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "fontHandle = 1\n" + name + " mapping = 590\n" + name + " face 1 of 4\n" + done);
    const ToolRun dump = runDump({"--summary", out});
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.err, "");
    EXPECT_NE(dump.out.find("\"Ming\": mapping 590, "), std::string::npos) << dump.out;

    std::filesystem::remove(out);
    run = runTool({"-o", out, "-f", "Ming", "-t", uming, "-i", "4"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "client: " + name + " holds 4 faces; there is no face 4\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace tovan
