#pragma once
// The screenshot series of TOLMAR_SHOTS: 24-bit bitmaps of what the frame
// shows, with the overlays, at a set interval and size.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmar {

struct ShotSize {
  size_t width = 0;
  size_t height = 0;
};

// "WxH" (lower-case x, unsigned decimal sides); the frame size when it does
// not read, has a zero side, a side above 16384 or would make a file of 2 GiB
// or more.
ShotSize screenshot_size(std::optional<std::string_view> text, ShotSize frame);
// Milliseconds between shots: an unsigned decimal, else 2000.
uint64_t screenshot_interval(std::optional<std::string_view> text);
// folder + "/shot_" + milliseconds (at least 7 digits) + ".bmp".
std::string screenshot_file_name(std::string_view folder, uint64_t ms);
// A bottom-up 24-bit bitmap of 0x00RRGGBB pixels, rows padded to 4 bytes.
std::vector<uint8_t> encode_bmp24(const uint32_t* pixels, size_t width, size_t height);

// An unsigned decimal with an optional leading '+'; none for anything else.
std::optional<uint64_t> parse_unsigned_decimal(std::string_view text);

}  // namespace tolmar
