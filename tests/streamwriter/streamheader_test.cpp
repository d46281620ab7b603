// The stream header line.
#include <gtest/gtest.h>

#include <string>

#include "support/capture.h"

namespace tovan {
namespace {

using testing::Bytes;
using testing::CapturedStream;

// Checks the text line that opens a stream: a fixed prefix, two decimal numbers, and a comment of
// given length closed by a newline. Expected lines are built as strings and turned into bytes for
// comparison with what the stream wrote.
Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(StreamHeader, LinesForTypicalAndExtremeNumbersAndComments) {
    // The explicit length keeps both zero bytes; without it the string would stop after "ab". The
    // header must copy them by length too.
    const std::string withZeros("ab\0cd\0", 6);
    const struct {
        std::uint16_t first, second;
        std::string comment;
        std::string expected;
    } cases[] = {
        {2, 0, "", ") ZV-TOVAN;2;0;Comment\n"},
        {65535, 65535, "x", ") ZV-TOVAN;65535;65535;Commentx\n"},
        {2, 0, withZeros, std::string(") ZV-TOVAN;2;0;Comment") + withZeros + "\n"},
    };
    for (const auto& c : cases) {
        CapturedStream s;
        writeStreamHeader(s, c.first, c.second, reinterpret_cast<const std::uint8_t*>(c.comment.data()),
                          static_cast<std::uint32_t>(c.comment.size()));
        EXPECT_EQ(s.written(), textBytes(c.expected)) << c.expected;
        EXPECT_TRUE(s.capture().pieces.empty()) << "the header causes no flush of its own";
    }
}

TEST(StreamHeader, ASmallBufferHandsTheLineOutInPiecesThatJoinToTheWholeLine) {
    const std::string comment = "A notice of forty-two characters, give or!";
    CapturedStream s(4);
    writeStreamHeader(s, 2, 0, reinterpret_cast<const std::uint8_t*>(comment.data()),
                      static_cast<std::uint32_t>(comment.size()));
    // The line is 22 + 42 + 1 = 65 bytes, so sixteen full pieces go out and the newline stays in
    // the buffer.
    EXPECT_GT(s.capture().pieces.size(), 10u);
    for (const auto& piece : s.capture().pieces) EXPECT_EQ(piece.size(), 4u);
    EXPECT_EQ(s.written(), textBytes(") ZV-TOVAN;2;0;Comment" + comment + "\n"));
}

}  // namespace
}  // namespace tovan
