#pragma once
// Every player's controls reach the simulation as one 12-byte input record a
// tick. The ring keeps every player's records by tick number; the game tick
// copies the row it runs into current_inputs, which the interpreter, the
// transports and the player code read. They sit here, below the player and
// the game flow that fill them, because the actors read them during the
// tick. Main thread only.
#include <cstddef>
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

// The same layout in memory, in demo files and in saved games.
struct InputRecord {
  int8_t turn;
  int8_t look;
  int16_t move_x;  // movement velocity in world axes
  int16_t move_y;
  uint8_t spare[2];  // never written by the sampler
  uint32_t buttons;
};
static_assert(sizeof(InputRecord) == 12);
static_assert(offsetof(InputRecord, turn) == 0 && offsetof(InputRecord, look) == 1);
static_assert(offsetof(InputRecord, move_x) == 2 && offsetof(InputRecord, move_y) == 4);
static_assert(offsetof(InputRecord, spare) == 6 && offsetof(InputRecord, buttons) == 8);

// Button bits the game flow reads itself; the player code names the rest.
inline constexpr uint32_t BUTTON_SAVE_REQUEST = 1u << 17;  // with the save flag and the slot
inline constexpr uint32_t BUTTON_SAVE_FLAG = 1u << 18;     // with bit 17: 1 save, 0 load
inline constexpr int32_t BUTTON_SLOT_SHIFT = 19;            // with bit 17: the slot in bits 19..22
inline constexpr uint32_t BUTTON_SLOT_MASK = 15;
inline constexpr uint32_t BUTTON_QUIT = 1u << 26;           // the player leaves the game
inline constexpr uint32_t BUTTON_OPEN = 1u << 29;           // the use key
inline constexpr uint32_t BUTTON_ESCAPE = 1u << 31;

// Rows by tick number modulo the ring size, a column per player.
inline constexpr int32_t INPUT_RING_SIZE = 256;
extern InputRecord input_ring[INPUT_RING_SIZE][MAX_PLAYERS];
// Per player, the number of ticks whose record is in the ring; his next
// record goes to row input_ring_end mod 256.
extern int32_t input_ring_end[MAX_PLAYERS];
// The records of the tick being run.
extern InputRecord current_inputs[MAX_PLAYERS];

// The ring row of a tick number (never negative).
inline int32_t input_ring_row(int32_t tick) { return tick & (INPUT_RING_SIZE - 1); }

}  // namespace tolmar
