#pragma once
// A picture filled with one colour, and questions about where colours landed.
#include <cstdint>
#include <vector>

#include "overlay/picture.h"

struct Box {
  size_t x0 = SIZE_MAX, y0 = SIZE_MAX, x1 = 0, y1 = 0;  // inclusive bounds; empty when x0 > x1
  bool empty() const { return x0 > x1; }
};

struct TestPicture {
  TestPicture(size_t w, size_t h, uint32_t fill) : pixels(w * h, fill), width(w), height(h) {}
  std::vector<uint32_t> pixels;
  size_t width, height;
  tolmar::PictureView view() { return {pixels.data(), pixels.size(), width, height}; }
  uint32_t at(size_t x, size_t y) const { return pixels[y * width + x]; }
  // The bounds of the pixels for which pred holds.
  template <class P>
  Box bounds(P pred) const {
    Box b;
    for (size_t y = 0; y < height; ++y)
      for (size_t x = 0; x < width; ++x)
        if (pred(at(x, y))) {
          b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        }
    return b;
  }
  Box bounds_of(uint32_t colour) const {
    return bounds([colour](uint32_t p) { return p == colour; });
  }
};
