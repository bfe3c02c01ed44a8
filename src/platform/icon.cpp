// The icon: a letter of the 8x8 font, bevelled in gold on a round dark-red
// badge with a soft rim, drawn once at start.
#include "platform/icon.h"

#include <algorithm>
#include <cmath>

#include "overlay/font8x8.h"

namespace tolmar {

namespace {

std::vector<uint8_t> build_icon() {
  constexpr int N = PLATFORM_ICON_SIZE;
  constexpr int CELL = 22;             // one font pixel
  constexpr int LEFT = (N - 6 * CELL) / 2;  // the letter uses 6 columns and 7 rows
  constexpr int TOP = (N - 7 * CELL) / 2;
  Glyph8x8 glyph = *font8x8_glyph('B');
  auto lit = [&](int x, int y) {
    if (x < LEFT || y < TOP) return false;
    int col = (x - LEFT) / CELL, row = (y - TOP) / CELL;
    return col < 8 && row < 8 && ((glyph[row] >> col) & 1) != 0;
  };
  std::vector<uint8_t> rgba(static_cast<size_t>(N) * N * 4);
  for (int y = 0; y < N; ++y) {
    for (int x = 0; x < N; ++x) {
      double d = std::hypot(x - N / 2.0 + 0.5, y - N / 2.0 + 0.5);
      uint8_t* p = &rgba[(static_cast<size_t>(y) * N + x) * 4];
      if (d > 127.0) continue;  // transparent outside the badge
      double shade = 1.0 - d / 200.0;
      int r = static_cast<int>(150 * shade), g = static_cast<int>(24 * shade), b = static_cast<int>(20 * shade);
      if (d > 118.0) r = 230, g = 180, b = 70;  // rim
      if (lit(x, y)) {
        bool edge_hi = !lit(x - 3, y) || !lit(x, y - 3), edge_lo = !lit(x + 3, y) || !lit(x, y + 3);
        r = edge_hi ? 255 : edge_lo ? 170 : 240;
        g = edge_hi ? 240 : edge_lo ? 110 : 200;
        b = edge_hi ? 150 : edge_lo ? 30 : 70;
      } else if (lit(x - 6, y - 6)) {
        r /= 3, g /= 3, b /= 3;  // the letter's shadow
      }
      p[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
      p[3] = static_cast<uint8_t>(d > 126.0 ? 128 : 255);
    }
  }
  return rgba;
}

}  // namespace

const std::vector<uint8_t>& platform_icon_rgba() {
  static const std::vector<uint8_t> ICON = build_icon();
  return ICON;
}

}  // namespace tolmar
