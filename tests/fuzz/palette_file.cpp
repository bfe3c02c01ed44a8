// "palette.dat" as the engine reads it, through the group layer. A refused
// file changes no table; an accepted one gives the palette, the shade rows
// and the translucency table the file holds, and the colour search finds
// every palette colour exactly.
#include <algorithm>
#include <cstring>

#include "engine/palette.h"
#include "fuzz_support.h"
#include "runtime/bytes.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr size_t HEADER_BYTES = PALETTE_BYTES + 2;

struct Tables {
  Bytes palette, shades, translucency;
  int16_t rows = 0;
  bool operator==(const Tables&) const = default;
};

Tables current_tables() {
  Tables t;
  t.palette.assign(base_palette, base_palette + PALETTE_BYTES);
  t.rows = shade_table_count;
  if (shade_tables[0]) t.shades.assign(shade_tables[0], shade_tables[0] + size_t(shade_table_count) * SHADE_ROW_BYTES);
  if (translucency_table) t.translucency.assign(translucency_table, translucency_table + TRANSLUCENCY_BYTES);
  return t;
}

Tables tables_in(std::span<const uint8_t> file) {
  Tables t;
  t.rows = read_le16(file.data() + PALETTE_BYTES);
  const size_t shade_bytes = size_t(t.rows) * SHADE_ROW_BYTES;
  t.palette.assign(file.begin(), file.begin() + PALETTE_BYTES);
  t.shades.assign(file.begin() + HEADER_BYTES, file.begin() + HEADER_BYTES + shade_bytes);
  auto translucency = file.begin() + HEADER_BYTES + shade_bytes;
  t.translucency.assign(translucency, translucency + TRANSLUCENCY_BYTES);
  return t;
}

int32_t distance_to(int32_t c, const uint8_t* rgb) {
  int32_t d = 0;
  for (int k = 0; k < 3; ++k) d += (base_palette[3 * c + k] - rgb[k]) * (base_palette[3 * c + k] - rgb[k]);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  place_input("palette.dat", file);
  const Tables before = current_tables();
  palette_loaded = 0;
  if (load_palette_file() != 0) {
    FUZZ_CHECK(palette_loaded == 0);
    FUZZ_CHECK(current_tables() == before);
    return 0;
  }
  FUZZ_CHECK(palette_loaded == 1 && size >= HEADER_BYTES);
  FUZZ_CHECK(current_tables() == tables_in(file));
  for (int32_t c = 0; c < 256; ++c) {
    int32_t found = nearest_palette_colour(base_palette[3 * c], base_palette[3 * c + 1], base_palette[3 * c + 2]);
    FUZZ_CHECK(found >= 0 && found < 256 && distance_to(found, &base_palette[3 * c]) == 0);
  }
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add_sample_members("PALETTE.DAT");
  // A palette with one shade row and a zero translucency table.
  Bytes small(PALETTE_BYTES);
  for (size_t i = 0; i < small.size(); ++i) small[i] = static_cast<uint8_t>(i % 64);
  put_u16(small, 1);
  for (int c = 0; c < 256; ++c) small.push_back(static_cast<uint8_t>(c));
  small.resize(small.size() + TRANSLUCENCY_BYTES);
  seeds.add("one-shade-row", small);
}
