// Expected bytes of what the downloads write (header pieces, character operators and
// records) and a reading of a captured download back into its characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/job_records.h"
#include "sfntbuilder.h"

namespace tovan::testing {

inline Bytes be16(std::uint16_t value) { return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}; }

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes dataLength(std::size_t length) {
    if (length < 256) return {0xFB, static_cast<std::uint8_t>(length)};
    return {0xFA, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
}

// Where two byte strings first differ, for the message of a failed comparison.
inline std::string firstDifference(const Bytes& actual, const Bytes& expected) {
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    if (i == actual.size() && i == expected.size()) return "equal";
    const auto at = [](const Bytes& b, std::size_t k) { return k < b.size() ? std::to_string(b[k]) : std::string("end"); };
    return "first difference at byte " + std::to_string(i) + " of " + std::to_string(actual.size()) + "/" +
           std::to_string(expected.size()) + ": " + at(actual, i) + " instead of " + at(expected, i);
}

// One header piece: the uint16 length as attribute 0xA7 of operator 0x50, then the data.
inline Bytes headerPiece(const Bytes& piece) {
    const auto n = piece.size();
    return cat({{0xC1, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0xF8, 0xA7, 0x50},
                dataLength(n), piece});
}

// One character: code as attribute 0xA2 and size as attribute 0xA3 of operator 0x53, then the record.
inline Bytes characterOperator(std::uint16_t code, const Bytes& record) {
    const auto n = static_cast<std::uint32_t>(record.size());
    return cat({{0xC1, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8), 0xF8, 0xA2, 0xC2,
                 static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
                 static_cast<std::uint8_t>(n >> 24), 0xF8, 0xA3, 0x53},
                dataLength(n), record});
}

// A font name as the ubyte array of attribute 0xA8.
inline Bytes nameAttribute(const std::string& name) {
    // Room for it all first: GCC 12 at -O3 takes the copy of a grown short vector for one
    // out of bounds.
    Bytes bytes;
    bytes.reserve(name.size() + 6);
    bytes.push_back(0xC8);
    bytes.push_back(0xC1);
    bytes.push_back(static_cast<std::uint8_t>(name.size()));
    bytes.push_back(static_cast<std::uint8_t>(name.size() >> 8));
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0xF8);
    bytes.push_back(0xA8);
    return bytes;
}

inline Bytes beginCharactersBytes(const std::string& name) { return cat({nameAttribute(name), {0x52}}); }
inline Bytes beginFontHeaderBytes(const std::string& name) { return cat({nameAttribute(name), {0xC0, 0x00, 0xF8, 0xA9, 0x4F}}); }
inline const Bytes endCharactersBytes{0x54};
inline const Bytes endFontHeaderBytes{0x51};

// Class 1 and class 2 records of a glyph with the builder's distinct metrics.
inline Bytes class1Record(std::uint16_t glyph, const Bytes& outline) {
    return cat({{1, 1}, be16(static_cast<std::uint16_t>(outline.size() + 8)), be16(static_cast<std::uint16_t>(10 + glyph)),
                be16(static_cast<std::uint16_t>(1000 + glyph)), be16(glyph), outline});
}

inline Bytes class2Record(std::uint16_t glyph, const Bytes& outline) {
    return cat({{1, 2}, be16(static_cast<std::uint16_t>(outline.size() + 10)), be16(static_cast<std::uint16_t>(10 + glyph)),
                be16(static_cast<std::uint16_t>(1000 + glyph)), be16(static_cast<std::uint16_t>(-20 - glyph)), be16(glyph),
                outline});
}

// A character as a download wrote it.
struct SentCharacter {
    std::uint16_t code;
    std::uint16_t glyph;
    Bytes record;
    bool operator==(const SentCharacter&) const = default;
};

inline std::uint16_t glyphOfRecord(const Bytes& record) {
    if (record.size() < 10) return 0xFFFF;
    return peek16(record.data(), record[1] == 2 ? 10 : 8);
}

// The characters of a download, in order; fails the test when the bytes do not read.
inline std::vector<SentCharacter> charactersIn(const Bytes& bytes) {
    const ReadStream read = readTokens(bytes);
    EXPECT_EQ(read.error, "");
    std::vector<SentCharacter> characters;
    for (const ReadOperator& op : read.operators) {
        if (op.code != 0x53) continue;
        const auto code = static_cast<std::uint16_t>(op.find(0xA2)->numbers.at(0));
        EXPECT_EQ(op.find(0xA3)->numbers.at(0), op.data.size());
        characters.push_back({code, glyphOfRecord(op.data), op.data});
    }
    return characters;
}

// Just the (code, glyph) pairs, for checking order.
inline std::vector<std::pair<std::uint16_t, std::uint16_t>> codesAndGlyphs(const Bytes& bytes) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs;
    for (const SentCharacter& c : charactersIn(bytes)) pairs.emplace_back(c.code, c.glyph);
    return pairs;
}

// The operator codes of a download, in order.
inline Bytes operatorCodes(const Bytes& bytes) {
    Bytes codes;
    for (const ReadOperator& op : readTokens(bytes).operators) codes.push_back(op.code);
    return codes;
}

}  // namespace tovan::testing
