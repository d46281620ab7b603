// The one bounded reader of untrusted bytes held in memory: a font's header frame or table
// directory, a copied character map, a glyph's outline, a job's tokens and the font data
// inside them. Every read names its position and fails cleanly (an empty optional) when the
// bytes it asks for are not all there; nothing is read past the end. Font data is
// big-endian; the tokens of a job are little-endian. Sums of offsets and lengths taken from
// the bytes are formed with the checked additions below.
// The readers are forced inline: each is a compare and a load or two, and the compiler,
// left to itself, calls them out of line from the job reader's record decoders (a call and
// the return of an optional through memory for every two bytes of a character record).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#define TOVAN_BYTES_INLINE [[gnu::always_inline]]

namespace tovan {

class ByteView {
public:
    constexpr ByteView() = default;
    constexpr explicit ByteView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    constexpr std::size_t size() const { return bytes_.size(); }
    constexpr std::span<const std::uint8_t> bytes() const { return bytes_; }

    // True when `count` bytes stand at `at`.
    TOVAN_BYTES_INLINE constexpr bool has(std::size_t at, std::size_t count) const {
        return at <= bytes_.size() && count <= bytes_.size() - at;
    }
    // The `count` bytes at `at`, or nothing when they run past the end.
    constexpr std::optional<std::span<const std::uint8_t>> slice(std::size_t at, std::size_t count) const {
        if (!has(at, count)) return std::nullopt;
        return bytes_.subspan(at, count);
    }
    // A view of the bytes from `at` to the end (empty past the end).
    constexpr ByteView from(std::size_t at) const {
        return at >= bytes_.size() ? ByteView{} : ByteView{bytes_.subspan(at)};
    }

    TOVAN_BYTES_INLINE constexpr std::optional<std::uint8_t> u8(std::size_t at) const {
        if (!has(at, 1)) return std::nullopt;
        return bytes_[at];
    }
    TOVAN_BYTES_INLINE constexpr std::optional<std::uint16_t> u16(std::size_t at) const { return read<std::uint16_t>(at); }
    TOVAN_BYTES_INLINE constexpr std::optional<std::int16_t> s16(std::size_t at) const { return read<std::int16_t>(at); }
    TOVAN_BYTES_INLINE constexpr std::optional<std::uint32_t> u32(std::size_t at) const { return read<std::uint32_t>(at); }
    TOVAN_BYTES_INLINE constexpr std::optional<std::uint16_t> u16le(std::size_t at) const {
        return number<std::uint16_t, false>(at);
    }
    TOVAN_BYTES_INLINE constexpr std::optional<std::uint32_t> u32le(std::size_t at) const {
        return number<std::uint32_t, false>(at);
    }

    // The big-endian integer of type T (of 1, 2 or 4 bytes, signed or not) at `at`.
    template <class T>
    TOVAN_BYTES_INLINE constexpr std::optional<T> read(std::size_t at) const {
        return number<T, true>(at);
    }

private:
    template <class T, bool bigEndian>
    TOVAN_BYTES_INLINE constexpr std::optional<T> number(std::size_t at) const {
        static_assert(sizeof(T) <= 4);
        if (!has(at, sizeof(T))) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            const std::size_t index = bigEndian ? i : sizeof(T) - 1 - i;
            value = (value << 8) | bytes_[at + index];
        }
        return static_cast<T>(value);
    }

    std::span<const std::uint8_t> bytes_;
};

// Sum of an offset and a length in memory, or nothing when it does not fit a size_t.
constexpr std::optional<std::size_t> checkedAdd(std::size_t a, std::size_t b) {
    if (b > SIZE_MAX - a) return std::nullopt;
    return a + b;
}

// base + add as a 32-bit file position; empty when the sum does not fit in 32 bits.
constexpr std::optional<std::uint32_t> offsetPlus(std::uint32_t base, std::uint64_t add) {
    if (add > UINT32_MAX - base) return std::nullopt;
    return static_cast<std::uint32_t>(base + add);
}

}  // namespace tovan

#undef TOVAN_BYTES_INLINE
