// The stream header line.
#include "streamwriter/streamheader.h"

#include <charconv>
#include <string_view>

#include "streamwriter/encoding.h"

namespace tovan {

namespace {

// Builds the header line piece by piece, passing text, numbers and the caller's comment through
// the same byte placement as the raw writers, so the line shares the stream's buffer.
constexpr std::string_view languageIdentifier = ") ZV-TOVAN";
constexpr std::string_view commentKeyword = ";Comment";

void writeText(Stream* stream, std::string_view text) {
    detail::placeUnits<detail::ByteOrder::little>(stream, reinterpret_cast<const std::uint8_t*>(text.data()),
                                                  static_cast<std::uint32_t>(text.size()));
}

void writeNumber(Stream* stream, std::uint16_t number) {
    // The semicolon is part of the number's text: 7 becomes ";7". The largest value, 65535, needs
    // six characters in all, so the conversion cannot run out of room. No terminator is written;
    // the length comes from the end pointer.
    char digits[12] = {';'};
    const auto end = std::to_chars(digits + 1, digits + sizeof digits, number).ptr;
    writeText(stream, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

}  // namespace

void writeStreamHeader(Stream* stream, std::uint16_t firstNumber, std::uint16_t secondNumber,
                       const std::uint8_t* comment, std::uint32_t commentLength) {
    writeText(stream, languageIdentifier);
    writeNumber(stream, firstNumber);
    writeNumber(stream, secondNumber);
    writeText(stream, commentKeyword);
    // Follows the keyword directly, so any separator must be part of the comment itself.
    detail::placeUnits<detail::ByteOrder::little>(stream, comment, commentLength);
    detail::placeLE(stream, std::uint8_t{'\n'});
}

}  // namespace tovan
