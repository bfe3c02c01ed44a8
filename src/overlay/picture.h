#pragma once
// The 32-bit picture that the overlays draw into: pixels 0x00RRGGBB, row after
// row, and the area of it that holds the game picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tolmar {

struct PictureView {
  uint32_t* pixels = nullptr;
  size_t count = 0;  // may be less than width x height: nothing past it is touched
  size_t width = 0;
  size_t height = 0;

  bool contains(size_t x, size_t y) const { return x < width && y < height && y * width + x < count; }
  void put(size_t x, size_t y, uint32_t colour) const {
    if (contains(x, y)) pixels[y * width + x] = colour;
  }
};

struct PictureArea {
  size_t x = 0;
  size_t y = 0;
  size_t width = 0;
  size_t height = 0;
};

// base + offset, clamped to 0: the overlays' positions never go negative.
inline size_t offset_position(size_t base, int64_t offset) {
  int64_t v = static_cast<int64_t>(base) + offset;
  return v < 0 ? 0 : static_cast<size_t>(v);
}

// Applies f to every pixel of the rectangle that lies inside the picture.
template <class F>
void for_each_pixel_in(const PictureView& pic, size_t x, size_t y, size_t w, size_t h, F f) {
  size_t x_end = std::min(pic.width, x + w);
  size_t y_end = std::min(pic.height, y + h);
  for (size_t row = y; row < y_end; ++row)
    for (size_t col = x; col < x_end; ++col)
      if (row * pic.width + col < pic.count) f(pic.pixels[row * pic.width + col]);
}

// base + (available - size) / 2, the half-difference taken as 0 when it is
// negative: an item larger than its room starts at the room's start.
inline size_t centred_in(size_t base, size_t available, size_t size) {
  return available > size ? base + (available - size) / 2 : base;
}

// A quarter of each channel.
inline uint32_t quarter_channels(uint32_t p) { return (p / 4) & 0x3F3F3Fu; }

}  // namespace tolmar
