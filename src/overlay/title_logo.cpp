// The title logo: built once from the 8x8 font into a 600 x 190 RGBA
// picture (bevelled gradient letters, an outline, a soft drop shadow and
// fading stripes), scaled by a box filter and cached by width.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

#include "overlay/font8x8.h"
#include "overlay/hud.h"

namespace tolmar {

namespace {

// Short names for the fixed source size, 600 x 190, in which the masks, the full-size picture and
// the box filter's source rows and columns are all measured.
constexpr size_t LW = TITLE_LOGO_WIDTH;
constexpr size_t LH = TITLE_LOGO_HEIGHT;

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Marks the font pixels of a text drawn at a whole-number scale.
void stamp_text(std::vector<uint8_t>& mask, size_t x0, size_t y0, std::string_view text, size_t scale) {
  // The character index i moves the pen by 8 * scale pixels, so a character without a glyph still
  // leaves a blank cell. At scale 7 from x0 = 20, the second letter starts at 20 + 56 = 76. Bit 0
  // of a glyph row is its leftmost column.
  for (size_t i = 0; i < text.size(); ++i) {
    auto glyph = font8x8_glyph(static_cast<unsigned char>(text[i]));
    if (!glyph) continue;
    for (size_t row = 0; row < 8; ++row)
      for (size_t col = 0; col < 8; ++col) {
        if (!((*glyph)[row] >> col & 1)) continue;
        for (size_t dy = 0; dy < scale; ++dy)
          for (size_t dx = 0; dx < scale; ++dx) {
            size_t x = x0 + (i * 8 + col) * scale + dx, y = y0 + row * scale + dy;
            if (x < LW && y < LH) mask[y * LW + x] = 1;
          }
      }
  }
}

// Coordinates are signed so that callers may ask about neighbours left of or above the picture;
// everything outside counts as unmarked.
bool masked(const std::vector<uint8_t>& mask, long x, long y) {
  return x >= 0 && y >= 0 && x < static_cast<long>(LW) && y < static_cast<long>(LH) && mask[y * LW + x];
}

// Looks for a marked pixel within a disc, not a square: with radius 3 the offset (2, 2) counts, as
// 8 <= 9, but (3, 1) does not, as 10 > 9.
bool near_mask(const std::vector<uint8_t>& mask, long x, long y, long radius) {
  for (long dy = -radius; dy <= radius; ++dy)
    for (long dx = -radius; dx <= radius; ++dx)
      if (dx * dx + dy * dy <= radius * radius && masked(mask, x + dx, y + dy)) return true;
  return false;
}

// t = 0 gives a and t = range gives b, so range must not be 0. mix(255, 214, 28, 56) is 255 - 20 =
// 235, the division dropping the fraction.
uint8_t mix(int a, int b, long t, long range) { return static_cast<uint8_t>(a + (b - a) * t / range); }

// Letter fill: a vertical gradient between two colours over the band, lit
// on the upper-left edges and shaded on the lower-right ones.
Rgba letter_colour(const std::vector<uint8_t>& mask, long x, long y, long top, long bottom, Rgba hi, Rgba lo) {
  long t = std::clamp(y - top, 0L, bottom - top);
  Rgba c{mix(hi.r, lo.r, t, bottom - top), mix(hi.g, lo.g, t, bottom - top), mix(hi.b, lo.b, t, bottom - top), 255};
  auto scale = [&](int num) {
    c.r = static_cast<uint8_t>(std::min(255, c.r * num / 100));
    c.g = static_cast<uint8_t>(std::min(255, c.g * num / 100));
    c.b = static_cast<uint8_t>(std::min(255, c.b * num / 100));
  };
  // The bevel is two pixels wide. A pixel near both kinds of edge is lit, because the upper-left
  // test comes first. Lighting 214 gives 278, which the cap brings back to 255 before it is
  // narrowed to a byte.
  if (!masked(mask, x - 2, y) || !masked(mask, x, y - 2)) scale(130);
  else if (!masked(mask, x + 2, y) || !masked(mask, x, y + 2)) scale(65);
  return c;
}

std::vector<uint8_t> build_logo() {
  std::vector<uint8_t> top_mask(LW * LH), low_mask(LW * LH);
  stamp_text(top_mask, 20, 14, "BRAX ZOLTA", 7);
  stamp_text(low_mask, 236, 92, "3D", 8);
  std::vector<Rgba> px(LW * LH);
  for (long y = 0; y < static_cast<long>(LH); ++y) {
    for (long x = 0; x < static_cast<long>(LW); ++x) {
      Rgba& p = px[y * LW + x];
      bool in_top = masked(top_mask, x, y), in_low = masked(low_mask, x, y);
      // The order of these cases is the layering: letters cover the outline, the outline covers
      // the shadow, and the shadow covers the stripes. A pixel that no case takes stays fully
      // transparent.
      if (in_top) {
        p = letter_colour(top_mask, x, y, 14, 70, {255, 236, 120, 255}, {214, 84, 20, 255});
      } else if (in_low) {
        p = letter_colour(low_mask, x, y, 92, 156, {196, 224, 255, 255}, {52, 92, 170, 255});
      } else if (near_mask(top_mask, x, y, 3) || near_mask(low_mask, x, y, 3)) {
        p = {40, 18, 8, 255};
      } else if (masked(top_mask, x - 7, y - 7) || masked(low_mask, x - 7, y - 7)) {
        p = {0, 0, 0, 150};
      } else if ((y >= 108 && y < 112) || (y >= 120 && y < 124) || (y >= 132 && y < 136)) {
        // Stripes beside the "3D", fading towards the picture's edges.
        long d = x < 300 ? x : static_cast<long>(LW) - 1 - x;
        // Opacity grows with the distance from the nearer side edge: 0 at the edge, 127 at d =
        // 110. The limit of 220 leaves columns 220 to 379 free, around the "3D" at 236 to 363.
        if (d < 220) p = {255, 150, 40, static_cast<uint8_t>(std::clamp(d * 255 / 220, 0L, 255L))};
      }
    }
  }
  std::vector<uint8_t> rgba(LW * LH * 4);
  for (size_t i = 0; i < px.size(); ++i) {
    rgba[i * 4] = px[i].r;
    rgba[i * 4 + 1] = px[i].g;
    rgba[i * 4 + 2] = px[i].b;
    rgba[i * 4 + 3] = px[i].a;
  }
  return rgba;
}

struct ScaledLogo {
  size_t width = 0;
  size_t height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, colour premultiplied by alpha
  uint64_t builds = 0;
};

// Guards the cache and its build counter, both of which are shared by every caller of the drawing
// function.
std::mutex TITLE_LOGO_LOCK;
ScaledLogo TITLE_LOGO_CACHE;

// Box filter: each output pixel averages the block of source pixels it covers.
void scale_logo(ScaledLogo& out, size_t w, size_t h) {
  const std::vector<uint8_t>& src = title_logo_rgba();
  out.width = w;
  out.height = h;
  out.pixels.assign(w * h, 0);
  for (size_t i = 0; i < h; ++i) {
    // The block has at least one source row even when enlarging, so n below is never 0. For h =
    // 380, row 0 would span 0 to 0 and is widened to 0 to 1. Columns follow the same rule.
    size_t r0 = LH * i / h, r1 = std::min(LH, std::max(LH * (i + 1) / h, r0 + 1));
    for (size_t j = 0; j < w; ++j) {
      size_t c0 = LW * j / w, c1 = std::min(LW, std::max(LW * (j + 1) / w, c0 + 1));
      uint64_t sa = 0, sr = 0, sg = 0, sb = 0, n = 0;
      for (size_t r = r0; r < r1; ++r)
        for (size_t c = c0; c < c1; ++c) {
          const uint8_t* p = &src[(r * LW + c) * 4];
          sa += p[3];
          // Weighting by alpha keeps transparent pixels from tinting the average and leaves the
          // colour premultiplied, as the blend expects.
          sr += p[0] * p[3];
          sg += p[1] * p[3];
          sb += p[2] * p[3];
          ++n;
        }
      uint32_t a = static_cast<uint32_t>(sa / n);
      uint32_t r = static_cast<uint32_t>(sr / n / 255), g = static_cast<uint32_t>(sg / n / 255),
               b = static_cast<uint32_t>(sb / n / 255);
      out.pixels[i * w + j] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  ++out.builds;
}

// The colour already carries its alpha, so only the destination is weighted: 200 under alpha 128
// with premultiplied 100 gives 99 + 100 = 199.
uint32_t blend_channel(uint32_t dst, uint32_t premultiplied, uint32_t alpha) {
  return std::min<uint32_t>(255, dst * (255 - alpha) / 255 + premultiplied);
}

}  // namespace

// The full-size picture is built on the first call, which C++ guarantees to happen once even
// between threads; the reference stays valid afterwards.
const std::vector<uint8_t>& title_logo_rgba() {
  static const std::vector<uint8_t> LOGO = build_logo();
  return LOGO;
}

// Returns the drawn height, which follows from the clamped width: 300 gives 190 * 300 / 600 = 95.
// The lock is held through the drawing because another call could rescale the cached pixels.
size_t draw_title_logo(const PictureView& picture, size_t x, size_t y, size_t requested_width) {
  size_t w = std::clamp<size_t>(requested_width, 8, 1200);
  size_t h = LH * w / LW;
  std::lock_guard lock(TITLE_LOGO_LOCK);
  // Only one width is kept, so callers alternating between two widths rescale on each change.
  if (TITLE_LOGO_CACHE.width != w || TITLE_LOGO_CACHE.pixels.empty()) scale_logo(TITLE_LOGO_CACHE, w, h);
  const ScaledLogo& logo = TITLE_LOGO_CACHE;
  for (size_t i = 0; i < logo.height; ++i)
    for (size_t j = 0; j < logo.width; ++j) {
      uint32_t s = logo.pixels[i * logo.width + j];
      uint32_t a = s >> 24;
      if (a == 0 || !picture.contains(x + j, y + i)) continue;
      uint32_t& d = picture.pixels[(y + i) * picture.width + x + j];
      d = blend_channel(d >> 16 & 255, s >> 16 & 255, a) << 16 | blend_channel(d >> 8 & 255, s >> 8 & 255, a) << 8 |
          blend_channel(d & 255, s & 255, a);
    }
  return h;
}

uint64_t title_logo_builds() {
  std::lock_guard lock(TITLE_LOGO_LOCK);
  return TITLE_LOGO_CACHE.builds;
}

}  // namespace tolmar
