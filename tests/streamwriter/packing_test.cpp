// Run-length packing of raster rows: the run cutting and its byte layout, the maximum
// size, the measuring function agreeing with the writer, and a PackBits decoder that
// turns the packed bytes back into the row and its zero padding.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "support/capture.h"

namespace tovan {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::CapturedStream;

Bytes text(const std::string& letters) { return Bytes(letters.begin(), letters.end()); }
Bytes repeated(std::size_t count, std::uint8_t value) { return Bytes(count, value); }
Bytes ascending(std::size_t count) {
    Bytes row(count);
    for (std::size_t i = 0; i < count; ++i) row[i] = static_cast<std::uint8_t>(i);
    return row;
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Packed {
    Bytes bytes;
    std::uint32_t total;
};

Packed writePacked(const Bytes& row, std::uint32_t maximumSize = 0, std::int32_t bufferSize = 4096) {
    CapturedStream s(bufferSize);
    // Starts at an odd value so that a writer which returns without storing a total fails even the
    // cases that expect 0.
    std::uint32_t total = 0xDEADBEEF;
    writePackedRow(s, maximumSize, row.data(), static_cast<std::int32_t>(row.size()), &total);
    return {s.written(), total};
}

std::uint32_t measured(const Bytes& row) {
    std::uint32_t total = 0xDEADBEEF;
    packedRowSize(row.data(), static_cast<std::int32_t>(row.size()), &total);
    return total;
}

struct PackCase {
    const char* name;
    Bytes row;
    Bytes packed;
    std::uint32_t total;
};

// A header of 0 to 0x7E is followed by that many plus one literal bytes, a header of -1 to -126 by
// one byte that stands for 1 - header copies, so no unit covers more than 127 bytes. Zeros up to
// the next multiple of four get a unit of their own: A gives 00 41, then FE 00 for three zeros.
// They do not join zeros that end the row, so five zero bytes give FC 00 and FE 00, not F9 00.
TEST(PackedRow, CutsRunsAndPadsAsTheExamplesShow) {
    // An equal pair is cut out even between literals: ABBE takes 6 bytes where one literal unit
    // would take 5. The 127 limit comes first, though. In the last case the literal ends with the
    // first 0x7E, which leaves the second one alone as 00 7E.
    const PackCase cases[] = {
        {"A", text("A"), bytesOf({0x00, 0x41, 0xFE, 0x00}), 4},
        {"A A", text("AA"), bytesOf({0xFF, 0x41, 0xFF, 0x00}), 4},
        {"A B E", text("ABE"), bytesOf({0x02, 0x41, 0x42, 0x45, 0x00, 0x00}), 6},
        {"A B E F", text("ABEF"), bytesOf({0x03, 0x41, 0x42, 0x45, 0x46}), 5},
        {"A A A B", text("AAAB"), bytesOf({0xFE, 0x41, 0x00, 0x42}), 4},
        {"A B B E", text("ABBE"), bytesOf({0x00, 0x41, 0xFF, 0x42, 0x00, 0x45}), 6},
        {"A B B E F", text("ABBEF"), bytesOf({0x00, 0x41, 0xFF, 0x42, 0x01, 0x45, 0x46, 0xFE, 0x00}), 9},
        {"eight A", repeated(8, 'A'), bytesOf({0xF9, 0x41}), 2},
        {"five zero bytes", repeated(5, 0), bytesOf({0xFC, 0x00, 0xFE, 0x00}), 4},
        {"127 A", repeated(127, 'A'), bytesOf({0x82, 0x41, 0x00, 0x00}), 4},
        {"128 A", repeated(128, 'A'), bytesOf({0x82, 0x41, 0x00, 0x41}), 4},
        {"129 A", repeated(129, 'A'), bytesOf({0x82, 0x41, 0xFF, 0x41, 0xFE, 0x00}), 6},
        {"0x00 to 0x7F", ascending(128), bytesOf({0x7E}) + ascending(127) + bytesOf({0x00, 0x7F}), 130},
        {"127 distinct then a pair", ascending(127) + bytesOf({0x7E}),
         bytesOf({0x7E}) + ascending(127) + bytesOf({0x00, 0x7E}), 130},
    };
    for (const auto& c : cases) {
        const Packed p = writePacked(c.row);
        EXPECT_EQ(p.bytes, c.packed) << c.name;
        EXPECT_EQ(p.total, c.total) << c.name;
        EXPECT_EQ(measured(c.row), c.total) << c.name;
    }
}

TEST(PackedRow, EmptyOrNegativeLengthPacksToNothing) {
    const std::uint8_t row[] = {0x41};
    // The pointer is valid, but a length of 0 or below has to count as an empty row: no unit, no
    // padding, and a total set to 0 instead of left at 77.
    for (const std::int32_t length : {0, -1, -3}) {
        CapturedStream s;
        std::uint32_t total = 77;
        writePackedRow(s, 0, row, length, &total);
        EXPECT_TRUE(s.written().empty()) << length;
        EXPECT_EQ(total, 0u) << length;
        total = 77;
        packedRowSize(row, length, &total);
        EXPECT_EQ(total, 0u) << length;
    }
}

struct LimitCase {
    const char* name;
    Bytes row;
    std::uint32_t maximumSize;
    Bytes written;
    std::uint32_t total;
};

TEST(PackedRow, StopsAtTheUnitThatReachesTheMaximumSize) {
    const Bytes abbef = text("ABBEF");
    // A unit goes out only if the size including it stays below the maximum, and a refused unit
    // ends the row with a total of 0. The last unit is tested together with its padding: ABBEF
    // takes 2, 2 and 3 + 2 bytes, so the third is refused at 9 and passes at 10. A full 127-byte
    // run at the row end differs: with a maximum of 3 its 2 bytes pass, the padding follows
    // untested, and the total is 4.
    const LimitCase cases[] = {
        {"padding counted with the last run", abbef, 5, bytesOf({0x00, 0x41, 0xFF, 0x42}), 0},
        {"maximum equal to the packed size", abbef, 9, bytesOf({0x00, 0x41, 0xFF, 0x42}), 0},
        {"maximum above the packed size", abbef, 10, bytesOf({0x00, 0x41, 0xFF, 0x42, 0x01, 0x45, 0x46, 0xFE, 0x00}), 9},
        {"first unit reaches it", text("ABEF"), 5, {}, 0},
        {"one byte to spare", text("ABEF"), 6, bytesOf({0x03, 0x41, 0x42, 0x45, 0x46}), 5},
        {"first run of two already too much", text("AAAB"), 2, {}, 0},
        {"second unit reaches it", text("AAAB"), 4, bytesOf({0xFE, 0x41}), 0},
        {"longest run at row end: padding untested", repeated(127, 'A'), 3, bytesOf({0x82, 0x41, 0x00, 0x00}), 4},
        {"longest run at row end reaching it itself", repeated(127, 'A'), 2, {}, 0},
        {"single last byte counts the padding", repeated(129, 'A'), 6, bytesOf({0x82, 0x41}), 0},
        {"no limit", repeated(129, 'A'), 0, bytesOf({0x82, 0x41, 0xFF, 0x41, 0xFE, 0x00}), 6},
    };
    for (const auto& c : cases) {
        const Packed p = writePacked(c.row, c.maximumSize);
        EXPECT_EQ(p.bytes, c.written) << c.name;
        EXPECT_EQ(p.total, c.total) << c.name;
    }
}

TEST(PackedRow, CountsBytesThatAFailedStreamDropped) {
    CapturedStream s;
    writeOperator(s, 0x45);  // undefined: silences the stream
    const Bytes row = text("ABEF");
    std::uint32_t total = 0;
    writePackedRow(s, 0, row.data(), 4, &total);
    EXPECT_TRUE(s.written().empty());
    // One header and four letters. The total follows the units cut from the row, not the bytes
    // that got out, so a total above 0 does not show that the stream took them.
    EXPECT_EQ(total, 5u);
}

// Decodes PackBits units; empty when a unit is cut short or carries a header that the
// packer must never write (0x7F, 0x80, 0x81).
std::optional<Bytes> unpack(const Bytes& packed) {
    Bytes out;
    for (std::size_t at = 0; at < packed.size();) {
        // The sign selects the kind of unit: 0x82 becomes -126 and means 1 + 126 = 127 copies,
        // while 0x03 announces four literals.
        const auto header = static_cast<std::int8_t>(packed[at++]);
        if (header == 0x7F || header == -128 || header == -127) return std::nullopt;
        if (header >= 0) {
            const std::size_t count = static_cast<std::size_t>(header) + 1;
            // Stops a truncated literal before the insert reads past the end. Since at is no
            // larger than packed.size() here, the unsigned subtraction cannot wrap.
            if (packed.size() - at < count) return std::nullopt;
            out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                       packed.begin() + static_cast<std::ptrdiff_t>(at + count));
            at += count;
        } else {
            if (at == packed.size()) return std::nullopt;
            out.insert(out.end(), static_cast<std::size_t>(1 - header), packed[at++]);
        }
    }
    return out;
}

// Compares the unpacked bytes with the zero-extended row, then holds both reported sizes against
// the bytes written. ASSERT_TRUE returns from this helper only, so the calling loops go on with
// their next row.
void expectRoundTrip(const Bytes& row, const std::string& name) {
    // A small buffer makes the bytes pass through many space flushes.
    const Packed p = writePacked(row, 0, 16);
    Bytes padded = row;
    // Integer division rounds the size up to a multiple of four: 5 becomes 8, and 8 stays 8.
    padded.resize((row.size() + 3) / 4 * 4, 0);
    const auto unpacked = unpack(p.bytes);
    ASSERT_TRUE(unpacked.has_value()) << name;
    EXPECT_EQ(*unpacked, padded) << name;
    EXPECT_EQ(p.total, p.bytes.size()) << name;
    EXPECT_EQ(measured(row), p.bytes.size()) << name;
}

TEST(PackedRowRoundTrip, CraftedRowsUnpackToTheRowAndItsPadding) {
    // Lengths around one and two full units, 127 and 254, where a remainder of one or two bytes
    // changes how the rest is cut. 256 is also the longest ascending row in which no value
    // returns.
    for (const std::size_t run : {1u, 2u, 3u, 126u, 127u, 128u, 129u, 254u, 255u, 256u}) {
        const std::string n = std::to_string(run);
        expectRoundTrip(repeated(run, 'A'), n + " equal");
        expectRoundTrip(repeated(run, 0), n + " zeros");
        expectRoundTrip(text("X") + repeated(run, 'A'), "X then " + n + " equal");
        expectRoundTrip(repeated(run, 'A') + text("B"), n + " equal then B");
        expectRoundTrip(text("XY") + repeated(run, 'A') + text("BC"), "literal, " + n + " equal, literal");
        Bytes alternating(run);
        for (std::size_t i = 0; i < run; ++i) alternating[i] = i % 2 == 0 ? 0x55 : 0xAA;
        expectRoundTrip(alternating, n + " alternating");
        for (std::size_t zeros = 1; zeros <= 4; ++zeros) {
            expectRoundTrip(alternating + repeated(zeros, 0), n + " alternating then zeros");
        }
        expectRoundTrip(ascending(run) + repeated(run, 'A') + ascending(run), n + " distinct, equal, distinct");
    }
}

TEST(PackedRowRoundTrip, RandomRowsOfEveryLengthUnpackToTheRowAndItsPadding) {
    // The fixed seed repeats the same 3000 rows on each run. A row depends on all draws before it,
    // so changing the order or number of draws changes the rows that follow, and length and
    // variant alone do not rebuild a failing row.
    std::mt19937 random(20240605);
    auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    for (std::size_t length = 1; length <= 1000; ++length) {
        for (int variant = 0; variant < 3; ++variant) {
            Bytes row;
            // Runs of random lengths, some near and past the longest run, between stretches
            // of bytes from a small alphabet (many equal neighbours) or the full range.
            while (row.size() < length) {
                const std::size_t left = length - row.size();
                switch (below(3)) {
                    case 0: {
                        // Up to 260 copies, enough for two full runs and a remainder. With only
                        // four values, neighbouring stretches often merge, and a run of 0 can end
                        // right at the padding.
                        const std::size_t count = std::min<std::size_t>(left, 1 + below(260));
                        row.insert(row.end(), count, static_cast<std::uint8_t>(below(4)));
                        break;
                    }
                    case 1:
                        for (std::size_t i = std::min<std::size_t>(left, 1 + below(40)); i > 0; --i)
                            row.push_back(static_cast<std::uint8_t>(below(3)));
                        break;
                    default:
                        for (std::size_t i = std::min<std::size_t>(left, 1 + below(300)); i > 0; --i)
                            row.push_back(static_cast<std::uint8_t>(below(256)));
                        break;
                }
            }
            expectRoundTrip(row, "length " + std::to_string(length) + " variant " + std::to_string(variant));
        }
    }
}

}  // namespace
}  // namespace tovan
