#pragma once
// The window's built-in icon.
#include <cstdint>
#include <vector>

namespace tolmar {

inline constexpr int PLATFORM_ICON_SIZE = 256;

// 256 x 256 pixels of red, green, blue, alpha, row after row.
const std::vector<uint8_t>& platform_icon_rgba();

}  // namespace tolmar
