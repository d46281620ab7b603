// The client's side of the TrueType library in-process: the names reportError prints, the
// font file read through its mapping or through the standard file functions, and the same
// download whichever way the file is read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "tovanchart/fontfile.h"
#include "fontjob.h"

namespace tovan {
namespace {

using namespace testing;

// What the code in between printed on standard output.
class StdoutCapture {
public:
    // Redirects at the descriptor level, so anything written through stdout lands in the temporary
    // file until restore() runs.
    StdoutCapture() : file_(std::tmpfile()) {
        // Text buffered before the capture has to leave now, or it would be flushed into the
        // temporary file and counted as captured.
        std::fflush(stdout);
        saved_ = dup(fileno(stdout));
        dup2(fileno(file_), fileno(stdout));
    }
    ~StdoutCapture() { restore(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Ends the capture before reading it, so whatever is printed afterwards goes to the real
    // standard output again.
    std::string text() {
        restore();
        std::string text;
        // After dup2 both descriptors share one file offset, which the captured output left at its
        // end, so reading has to start over from the beginning.
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) text.push_back(static_cast<char>(c));
        return text;
    }

private:
    // Runs from text() and again from the destructor; saved_ at -1 marks the work as done and
    // makes the second call do nothing.
    void restore() {
        if (saved_ < 0) return;
        // Must come before dup2: what stdout still buffers belongs to the capture and would
        // otherwise appear on the real output.
        std::fflush(stdout);
        dup2(saved_, fileno(stdout));
        close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_ = -1;
};

// Codes 1 to 12 have names. Negative codes print as 32-bit two's complement: -12 is 0x100000000 -
// 12, hence 0xFFFFFFF4.
TEST(ReportError, EachCodePrintsItsNameAndAnyOtherItsNumberInHexadecimal) {
    const struct {
        int code;
        const char* line;
    } cases[] = {
        {1, "client: reportError: EInvalidMemAccess\n"},
        {2, "client: reportError: EInvalidCallSequence\n"},
        {3, "client: reportError: EInvalidFontInfoPointer\n"},
        {4, "client: reportError: EInvalidFontAccess\n"},
        {5, "client: reportError: EInvalidFont\n"},
        {6, "client: reportError: EOutOfFontHandles\n"},
        {7, "client: reportError: EInvalidFontHandle\n"},
        {8, "client: reportError: EInvalidCharRange\n"},
        {9, "client: reportError: EInvalidWidthsPtr\n"},
        {10, "client: reportError: ESeekError\n"},
        {11, "client: reportError: EReadError\n"},
        {12, "client: reportError: EMemAllocError\n"},
        {0, "client: Unknown error (0x0)\n"},
        {13, "client: Unknown error (0xD)\n"},
        {255, "client: Unknown error (0xFF)\n"},
        {-1, "client: Unknown error (0xFFFFFFFF)\n"},
        {-12, "client: Unknown error (0xFFFFFFF4)\n"},
    };
    for (const auto& c : cases) {
        StdoutCapture capture;
        reportError(c.code);
        EXPECT_EQ(capture.text(), c.line) << c.code;
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A font file of 100 bytes 0, 1, ..., 99, as a real file (mapped) or as a stream in memory,
// which has no descriptor and is read through the standard file functions.
struct Backing {
    const char* name;
    bool mapped;
};
constexpr Backing backings[] = {{"real file", true}, {"memory stream", false}};

// Each byte's value equals its position, so a value read back shows where the read took place.
// font_ is declared last and so destroyed first, while the buffer behind its memory stream still
// exists.
class HundredBytes {
public:
    explicit HundredBytes(const Backing& backing) {
        for (int i = 0; i < 100; ++i) bytes_[i] = static_cast<char>(i);
        const std::string path = dir_.file("font.ttf");
        writeFile(path, Bytes(bytes_, bytes_ + 100));
        // fmemopen reads bytes_ in place, so the array has to live as long as the stream.
        font_ = std::make_unique<FontFile>(backing.mapped ? std::fopen(path.c_str(), "rb") : fmemopen(bytes_, 100, "rb"));
    }
    FontFile& font() { return *font_; }

private:
    ScratchDir dir_;
    char bytes_[100];
    std::unique_ptr<FontFile> font_;
};

TEST(FontFile, ReadsExactlyTheBytesAskedForOrFailsWhenFewerRemain) {
    for (const Backing& backing : backings) {
        HundredBytes file(backing);
        FontFile& font = file.font();
        EXPECT_EQ(font.mapped(), backing.mapped) << backing.name;
        void* handle = font.handle();
        std::uint8_t buffer[100] = {};

        ASSERT_TRUE(clientSeek(handle, 10)) << backing.name;
        ASSERT_TRUE(clientRead(handle, 4, buffer)) << backing.name;
        EXPECT_EQ(Bytes(buffer, buffer + 4), bytesOf({10, 11, 12, 13})) << backing.name;
        // A read goes on where the one before ended.
        ASSERT_TRUE(clientRead(handle, 2, buffer)) << backing.name;
        EXPECT_EQ(Bytes(buffer, buffer + 2), bytesOf({14, 15})) << backing.name;

        // 100 bytes asked with 40 left.
        ASSERT_TRUE(clientSeek(handle, 60)) << backing.name;
        EXPECT_FALSE(clientRead(handle, 100, buffer)) << backing.name;
        // Seeks again because the test does not rely on where a failed read leaves the position.
        ASSERT_TRUE(clientSeek(handle, 60)) << backing.name;
        ASSERT_TRUE(clientRead(handle, 40, buffer)) << backing.name;
        EXPECT_EQ(buffer[0], 60) << backing.name;
        EXPECT_EQ(buffer[39], 99) << backing.name;
        EXPECT_TRUE(clientRead(handle, 0, buffer)) << backing.name << ": nothing asked at the end";
        // The 40 bytes from 60 ended at position 100, so even one more byte is too many.
        EXPECT_FALSE(clientRead(handle, 1, buffer)) << backing.name;

        // Back to the start after a failed read.
        ASSERT_TRUE(clientSeek(handle, 0)) << backing.name;
        ASSERT_TRUE(clientRead(handle, 100, buffer)) << backing.name;
        EXPECT_EQ(buffer[99], 99) << backing.name;
    }
}

TEST(FontFile, APositionPastTheEndCanBeSetButNotReadInTheMapping) {
    HundredBytes file(backings[0]);
    std::uint8_t byte = 0;
    // 100 is the first position after the last byte. With 0xFFFFFFFF, position plus length wraps
    // to 0 in 32 bits, so a bounds check adding them that way would wrongly let the read through.
    for (const std::uint32_t position : {100u, 101u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(clientSeek(file.font().handle(), position)) << position;
        EXPECT_FALSE(clientRead(file.font().handle(), 1, &byte)) << position;
    }
}

TEST(FontFile, FilesThatCannotBeMappedAreReadThroughTheirStream) {
    ScratchDir dir;
    const std::string empty = dir.file("empty.ttf");
    // A mapping of length zero is an error in mmap, so an empty file has to fall back to its
    // stream.
    writeFile(empty, {});
    FontFile emptyFile(std::fopen(empty.c_str(), "rb"));
    EXPECT_FALSE(emptyFile.mapped());
    std::uint8_t byte = 0;
    EXPECT_TRUE(clientSeek(emptyFile.handle(), 0));
    EXPECT_FALSE(clientRead(emptyFile.handle(), 1, &byte));

    // A pipe: nothing to map, and no position to seek to.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "\x00\x01\x00\x00", 4), 4);
    // With the writing end closed, a reader meets the end of the data after four bytes instead of
    // waiting for more.
    close(ends[1]);
    FontFile piped(fdopen(ends[0], "rb"));
    EXPECT_FALSE(piped.mapped());
    EXPECT_FALSE(clientSeek(piped.handle(), 0));
}

// DejaVu Sans registered and downloaded through a FontFile.
Bytes downloadThrough(FontFile& font) {
    FontInfo info{};
    // Needs the library already initialized by the caller. The checks here are EXPECT because
    // ASSERT returns without a value and cannot be used in a function that returns Bytes.
    EXPECT_TRUE(tovanttlib_RegisterFont(&clientSeek, &clientRead, font.handle(), &info));
    CapturedStream stream;
    EXPECT_TRUE(tovanttlib_DownloadHeader(stream, info.fontHandle, "DejaVu"));
    EXPECT_TRUE(tovanttlib_DownloadCharacter(stream, info.fontHandle, "DejaVu", 0, 0xFFFF));
    return stream.written();
}

TEST(FontFile, TheDownloadIsTheSameFromTheMappingAndFromTheStream) {
    // Declared before the stream that reads it in place, so it outlives that stream.
    std::string bytes = readFile(dejaVuSans);
    ASSERT_FALSE(bytes.empty());
    InProcessLibrary library;
    FontFile mapped(std::fopen(dejaVuSans, "rb"));
    FontFile streamed(fmemopen(bytes.data(), bytes.size(), "rb"));
    // Without these two checks both downloads could take the same path and the comparison would
    // prove nothing.
    ASSERT_TRUE(mapped.mapped());
    ASSERT_FALSE(streamed.mapped());
    const Bytes fromMapping = downloadThrough(mapped);
    const Bytes fromStream = downloadThrough(streamed);
    // Two empty or truncated downloads would also be equal, so the size is checked first: a font
    // of 700,000 bytes must give more than 350,000.
    EXPECT_GT(fromMapping.size(), bytes.size() / 2);
    // Compared inside EXPECT_TRUE so that a failure reports the first difference rather than
    // printing both byte arrays.
    EXPECT_TRUE(fromMapping == fromStream) << firstDifference(fromMapping, fromStream);
}

}  // namespace
}  // namespace tovan
