/*
 * Turns a player record into the bytes of a saved game and back. One table of field runs drives
 * both directions, so writer and reader agree on each offset and width. Compile-time checks tie
 * that table to the struct, and a layout change that breaks them stops the build.
 */
#include "player_record.h"

#include <cstring>
#include <iterator>

namespace tolmar {

PlayerState players[MAX_PLAYERS];

namespace {

// The record as runs of integers of one width; the field offsets asserted
// in the header fix where each run begins and how wide its fields are.
struct FieldRun {
  uint16_t offset;
  uint8_t width;
  uint16_t count;
};

constexpr FieldRun PLAYER_RUNS[] = {
    {0, 4, 158},   // map_zoom .. tint_amount
    {632, 1, 4},   // reserved
    {636, 4, 2},   // idle_timer, aiming_setting
    {644, 2, 41},  // yaw .. key_cards
    {726, 1, 2},   // reserved
    {728, 2, 50},  // medkit_charge .. boots_charge
    {828, 4, 1},   // scream_voice
    {832, 1, 64},  // flow_flags .. padding
    {904, 1, 16},  // use_key_latch .. padding
};

// Each run must start where the one before ended; the only gap allowed is the palette's, where 896
// jumps to 904 before the last run brings the sum to 920.
constexpr bool runs_cover_the_record() {
  int32_t at = 0;
  for (const FieldRun& r : PLAYER_RUNS) {
    if (at == PLAYER_RUN_LOCAL_OFFSET) at += PLAYER_RUN_LOCAL_BYTES;
    if (r.offset != at) return false;
    at += r.width * r.count;
  }
  return at == PLAYER_RECORD_BYTES;
}
static_assert(runs_cover_the_record());
// Coverage counts bytes only, so these pin the run borders 632, 726 and 828 to the fields beside
// them.
static_assert(offsetof(PlayerState, tint_amount) + 4 == 632 && offsetof(PlayerState, key_cards) + 2 == 726);
static_assert(offsetof(PlayerState, boots_charge) + 2 == 828 && sizeof(PlayerState) == PLAYER_RECORD_BYTES);

// Narrow values come back zero-extended, even negative ones, which is harmless because callers use
// only the low `width` bytes.
uint32_t native_value(const uint8_t* at, int32_t width) {
  if (width == 4) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
  }
  if (width == 2) {
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
  }
  return *at;
}

void store_native(uint8_t* at, int32_t width, uint32_t v) {
  if (width == 4) {
    std::memcpy(at, &v, 4);
  } else if (width == 2) {
    uint16_t narrow = static_cast<uint16_t>(v);
    std::memcpy(at, &narrow, 2);
  } else {
    *at = static_cast<uint8_t>(v);
  }
}

}  // namespace

void write_player_record(const PlayerState& player, uint8_t* out) {
  // No run covers the palette pointer, so this clearing is what makes its bytes zero.
  std::memset(out, 0, PLAYER_RECORD_BYTES);
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&player);
  for (const FieldRun& r : PLAYER_RUNS) {
    for (int32_t k = 0; k < r.count; ++k) {
      int32_t at = r.offset + k * r.width;
      uint32_t v = native_value(base + at, r.width);
      // Shifting gives the same order on any machine: 0x1234 in a two-byte field is stored as 34,
      // then 12.
      for (int32_t b = 0; b < r.width; ++b) out[at + b] = static_cast<uint8_t>(v >> (8 * b));
    }
  }
}

void read_player_record(const uint8_t* in, PlayerState& player) {
  uint8_t* base = reinterpret_cast<uint8_t*>(&player);
  for (const FieldRun& r : PLAYER_RUNS) {
    for (int32_t k = 0; k < r.count; ++k) {
      int32_t at = r.offset + k * r.width;
      uint32_t v = 0;
      for (int32_t b = 0; b < r.width; ++b) v |= static_cast<uint32_t>(in[at + b]) << (8 * b);
      store_native(base + at, r.width, v);
    }
  }
  // The loop leaves this field untouched, so without the reset a pointer from before the load
  // would survive.
  player.screen_palette = nullptr;
}

}  // namespace tolmar
