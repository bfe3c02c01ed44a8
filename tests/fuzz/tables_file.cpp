// "tables.dat" as the engine reads it, through the group layer. A short
// file changes no table; a whole one gives the file's tables, the
// arctangent's other half mirroring the stored one.
#include <cstring>

#include "engine/tables.h"
#include "fuzz_support.h"
#include "runtime/bytes.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

Bytes current_tables() {
  Bytes t;
  auto add = [&t](const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    t.insert(t.end(), b, b + n);
  };
  add(sine_by_angle, sizeof sine_by_angle);
  add(atan_table, sizeof atan_table);
  add(font_8x8, sizeof font_8x8);
  add(font_small, sizeof font_small);
  add(brightness_table, sizeof brightness_table);
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  place_input("tables.dat", std::span(data, size));
  const Bytes before = current_tables();
  tables_loaded = 0;
  load_tables_file();
  FUZZ_CHECK(tables_loaded == 1);
  if (size < TABLES_FILE_BYTES) {
    FUZZ_CHECK(current_tables() == before);
    return 0;
  }
  for (int32_t i = 0; i < 2048; ++i) FUZZ_CHECK(sine_by_angle[i] == read_le16(data + 2 * i));
  for (int32_t j = 0; j < 640; ++j) {
    FUZZ_CHECK(atan_table[j] == read_le16(data + 4096 + 2 * j));
    FUZZ_CHECK(atan_table[1279 - j] == static_cast<int16_t>(-atan_table[j]));
  }
  FUZZ_CHECK(std::memcmp(font_8x8, data + 5376, sizeof font_8x8) == 0);
  FUZZ_CHECK(std::memcmp(font_small, data + 6400, sizeof font_small) == 0);
  FUZZ_CHECK(std::memcmp(brightness_table, data + 7424, sizeof brightness_table) == 0);
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) { seeds.add_sample_members("TABLES.DAT"); }
