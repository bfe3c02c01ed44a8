#pragma once
// Group archives and art members built in memory, byte by byte as the file
// formats lay them out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontend/art.h"
#include "runtime/grp.h"

namespace artfixture {

using Bytes = std::vector<uint8_t>;
using Members = std::vector<std::pair<std::string, Bytes>>;

inline void put_u16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put_u32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline tolmar::GroupArchive archive_of(const Members& members) {
  Bytes out(tolmar::GROUP_MAGIC, tolmar::GROUP_MAGIC + tolmar::GROUP_MAGIC_LENGTH);
  put_u32(out, static_cast<uint32_t>(members.size()));
  for (const auto& [name, bytes] : members) {
    std::string field = name;
    field.resize(12, '\0');
    out.insert(out.end(), field.begin(), field.end());
    put_u32(out, static_cast<uint32_t>(bytes.size()));
  }
  for (const auto& member : members) out.insert(out.end(), member.second.begin(), member.second.end());
  auto archive = tolmar::parse_group_archive(std::move(out));
  EXPECT_TRUE(archive.ok());
  return std::move(archive).value();
}

struct TileSpec {
  uint16_t width = 0;
  uint16_t height = 0;
  int32_t anim = 0;
  uint8_t fill = 0;  // pixel (c, r) = fill + c * height + r, so every pixel tells where it came from
};

inline Bytes tile_pixels(const TileSpec& t) {
  Bytes pixels;
  for (uint32_t i = 0; i < uint32_t(t.width) * t.height; ++i) pixels.push_back(static_cast<uint8_t>(t.fill + i));
  return pixels;
}

// A tile art file of tiles first..last (the count from the two numbers, the
// arrays from `tiles`, which may hold fewer entries to make a damaged file).
inline Bytes art_file(int32_t first, int32_t last, const std::vector<TileSpec>& tiles) {
  Bytes out;
  put_u32(out, 1);
  put_u32(out, static_cast<uint32_t>(tiles.size()));
  put_u32(out, static_cast<uint32_t>(first));
  put_u32(out, static_cast<uint32_t>(last));
  for (const TileSpec& t : tiles) put_u16(out, t.width);
  for (const TileSpec& t : tiles) put_u16(out, t.height);
  for (const TileSpec& t : tiles) put_u32(out, static_cast<uint32_t>(t.anim));
  for (const TileSpec& t : tiles) {
    Bytes pixels = tile_pixels(t);
    out.insert(out.end(), pixels.begin(), pixels.end());
  }
  return out;
}

inline Bytes art_file(int32_t first, const std::vector<TileSpec>& tiles) {
  return art_file(first, first + static_cast<int32_t>(tiles.size()) - 1, tiles);
}

// 256 colours of 6-bit components: colour c is (c % 64, (c + 1) % 64, (c + seed) % 64).
inline Bytes vga_palette(uint8_t seed) {
  Bytes out;
  for (int c = 0; c < 256; ++c) out.insert(out.end(), {uint8_t(c % 64), uint8_t((c + 1) % 64), uint8_t((c + seed) % 64)});
  return out;
}

inline uint32_t vga_rgb(uint32_t r, uint32_t g, uint32_t b) {
  auto s = [](uint32_t v) { return (std::min<uint32_t>(v, 63) * 255 + 31) / 63; };
  return s(r) << 16 | s(g) << 8 | s(b);
}

// "PALETTE.DAT" with `shades` tables (table s filled with s) and `extra` bytes after them.
inline Bytes palette_dat(uint16_t shades, size_t extra = 0) {
  Bytes out = vga_palette(7);
  put_u16(out, shades);
  for (uint32_t s = 0; s < shades; ++s) out.insert(out.end(), 256, static_cast<uint8_t>(s));
  out.insert(out.end(), extra, 0xEE);
  return out;
}

// "LOOKUP.DAT" with `remaps` records and five palettes of seeds 1..5.
inline Bytes lookup_dat(uint8_t remaps) {
  Bytes out{remaps};
  for (uint8_t r = 0; r < remaps; ++r) {
    out.push_back(static_cast<uint8_t>(r + 1));
    out.insert(out.end(), 256, 0x3F);
  }
  for (uint8_t k = 1; k <= 5; ++k) {
    Bytes pal = vga_palette(k);
    out.insert(out.end(), pal.begin(), pal.end());
  }
  return out;
}

}  // namespace artfixture
