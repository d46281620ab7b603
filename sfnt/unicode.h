// The range of Unicode code points that fonts' character maps and a job's plane fonts cover:
// plane = code >> 16 (0 to 16), block = code >> 8 (0 to 0x10FF).
#pragma once

#include <cstdint>

namespace tovan {

inline constexpr std::uint32_t lastCodePoint = 0x10FFFF;
inline constexpr std::uint8_t lastPlane = lastCodePoint >> 16;

}  // namespace tovan
