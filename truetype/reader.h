// Bounded big-endian reading of font bytes held in memory (a header frame read from the
// file, the copied character map, the vertical pairs, later glyph outlines), and checked
// arithmetic for file positions formed from offsets and lengths taken from a font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tovan {

// Reads big-endian values at byte positions of a fixed span; a value that would reach
// past the end is not read and comes back empty.
class ByteReader {
public:
    constexpr explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<std::uint16_t> u16(std::size_t at) const { return read<std::uint16_t>(at); }
    std::optional<std::int16_t> s16(std::size_t at) const { return read<std::int16_t>(at); }
    std::optional<std::uint32_t> u32(std::size_t at) const { return read<std::uint32_t>(at); }
    std::size_t size() const { return bytes_.size(); }

    template <typename T>
    std::optional<T> read(std::size_t at) const {
        if (at > bytes_.size() || bytes_.size() - at < sizeof(T)) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) value = (value << 8) | bytes_[at + i];
        return static_cast<T>(value);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// base + add as a 32-bit file position; empty when the sum does not fit in 32 bits.
constexpr std::optional<std::uint32_t> offsetPlus(std::uint32_t base, std::uint64_t add) {
    if (add > UINT32_MAX - base) return std::nullopt;
    return static_cast<std::uint32_t>(base + add);
}

}  // namespace tovan
