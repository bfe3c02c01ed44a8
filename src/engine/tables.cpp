/*
 * Fills the engine's fixed lookup tables once per run. load_tables_file has the computed tables
 * built first, then reads the file into a buffer; parse_tables copies from it at fixed byte
 * offsets only after the full length has arrived, so a short file never leaves a table half
 * filled.
 */
#include "tables.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine_math.h"
#include "runtime/bytes.h"
#include "runtime/grp.h"

namespace tolmar {

int16_t sine_by_angle[2048];
int16_t atan_table[1280];
int32_t reciprocal_table[2048];
uint8_t font_8x8[128][8];
uint8_t font_small[128][8];
uint8_t brightness_table[16][64];
uint8_t tables_loaded;

namespace {

// Byte offsets, packed without gaps: 2048 two-byte sines end at 4096, and the 640 stored
// arctangents take 1280 bytes more, up to 5376.
constexpr int32_t SINE_AT = 0;
constexpr int32_t ATAN_AT = 4096;
constexpr int32_t FONT_8X8_AT = 5376;
constexpr int32_t FONT_SMALL_AT = 6400;
constexpr int32_t BRIGHTNESS_AT = 7424;
constexpr int32_t ATAN_STORED = 640;

void build_reciprocal_table() {
  // The shift needs 64 bits, but the quotients fit in 32: the largest, at i = 0, is 2^30.
  for (int32_t i = 0; i < 2048; ++i) reciprocal_table[i] = static_cast<int32_t>((int64_t{1} << 41) / (2048 + i));
}

void parse_tables(const uint8_t* bytes) {
  for (int32_t i = 0; i < 2048; ++i) sine_by_angle[i] = read_le16(bytes + SINE_AT + 2 * i);
  for (int32_t j = 0; j < ATAN_STORED; ++j) atan_table[j] = read_le16(bytes + ATAN_AT + 2 * j);
  // The file holds the negative half; the other half mirrors it.
  for (int32_t j = 0; j < ATAN_STORED; ++j) atan_table[1279 - j] = static_cast<int16_t>(-atan_table[j]);
  std::memcpy(font_8x8, bytes + FONT_8X8_AT, sizeof font_8x8);
  std::memcpy(font_small, bytes + FONT_SMALL_AT, sizeof font_small);
  std::memcpy(brightness_table, bytes + BRIGHTNESS_AT, sizeof brightness_table);
}

}  // namespace

void load_tables_file() {
  if (tables_loaded) return;
  build_sqrt_tables();
  build_reciprocal_table();
  // Set before the file is opened, so a failed read is not tried again.
  tables_loaded = 1;
  int32_t handle = group_open_file("tables.dat", 0);
  if (handle < 0) return;
  std::vector<uint8_t> bytes(TABLES_FILE_BYTES);
  int32_t got = group_read(handle, bytes.data(), TABLES_FILE_BYTES);
  group_close_file(handle);
  if (got != TABLES_FILE_BYTES) {
    std::printf("Bad tables file tables.dat: holds %d bytes, needs %d\n", got < 0 ? 0 : got, TABLES_FILE_BYTES);
    return;
  }
  parse_tables(bytes.data());
}

}  // namespace tolmar
