// Art files as the engine reads them at start-up, through the group layer.
// A refused file leaves no tile loaded; an accepted one describes exactly
// the tiles of its range, each tile's pixels inside the file, and every
// tile's pixels come into the cache as the file holds them.
#include <algorithm>
#include <cstring>

#include "engine/tiles.h"
#include "fuzz_support.h"
#include "runtime/bytes.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

bool no_tile_described(int32_t from, int32_t to) {
  for (int32_t t = from; t < to; ++t)
    if (tile_width[t] != 0 || tile_height[t] != 0 || tile_anim[t] != 0) return false;
  return true;
}

void check_tile(std::span<const uint8_t> file, int32_t t, int32_t offset) {
  const int32_t size = int32_t{tile_width[t]} * tile_height[t];
  FUZZ_CHECK(tile_width[t] >= 0 && tile_height[t] >= 0);
  FUZZ_CHECK(tile_file_number[t] == 0 && tile_file_offset[t] == offset);
  FUZZ_CHECK(static_cast<size_t>(offset) + static_cast<size_t>(size) <= file.size());
  FUZZ_CHECK((tile_size_log2[t] & 15) == tile_size_class(tile_width[t]));
  FUZZ_CHECK((tile_size_log2[t] >> 4) == tile_size_class(tile_height[t]));
  if (size == 0) return;
  cache_tile_pixels(t);
  FUZZ_CHECK(tile_pixels[t] != nullptr);
  FUZZ_CHECK(std::memcmp(tile_pixels[t], file.data() + offset, static_cast<size_t>(size)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  place_input("tiles000.art", file);
  if (load_art_files("tiles000.art") != 0) {
    FUZZ_CHECK(art_file_count == 0);
    FUZZ_CHECK(no_tile_described(0, MAX_TILES));
    return 0;
  }
  FUZZ_CHECK(art_file_count == 1 && size >= 16);
  const int32_t first = read_le32(data + 8), last = read_le32(data + 12);
  FUZZ_CHECK(first >= 0 && first <= last && last < MAX_TILES);
  FUZZ_CHECK(no_tile_described(0, first) && no_tile_described(last + 1, MAX_TILES));
  int32_t offset = 16 + 8 * (last - first + 1);
  for (int32_t t = first; t <= last; ++t) {
    check_tile(file, t, offset);
    offset += int32_t{tile_width[t]} * tile_height[t];
  }
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add_sample_members(".ART");
  // One tile of 2 x 3 at 4095 and an empty one after it.
  Bytes small;
  for (uint32_t v : {1u, 2u, 4095u, 4096u}) put_u32(small, v);
  for (uint32_t v : {2u, 0u, 3u, 5u}) put_u16(small, v);
  for (uint32_t v : {0x01020304u, 0u}) put_u32(small, v);
  for (uint8_t b = 0; b < 6; ++b) small.push_back(b);
  seeds.add("two-tiles", small);
}
