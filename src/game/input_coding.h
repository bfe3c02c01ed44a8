#pragma once
// Input records as the in-game messages carry them: a flag byte, then only
// the fields that differ from the same player's record of the row before,
// little-endian, in a fixed order. Main thread only.
#include <cstddef>
#include <cstdint>

#include "actors/input_record.h"

namespace tolmar {

inline constexpr uint8_t DELTA_MOVE_X = 1;
inline constexpr uint8_t DELTA_MOVE_Y = 2;
inline constexpr uint8_t DELTA_TURN = 4;
inline constexpr uint8_t DELTA_BUTTONS_0 = 8;  // buttons byte n: 8 << n
inline constexpr uint8_t DELTA_LOOK = 128;

// The flag byte of `now` against `before`.
uint8_t delta_flags(const InputRecord& now, const InputRecord& before);
// The bytes the flags ask for (0..11).
size_t delta_length(uint8_t flags);
// Appends the flagged fields of `now`; returns the new end. `out` has room
// for delta_length(flags) bytes.
uint8_t* write_delta_fields(uint8_t flags, const InputRecord& now, uint8_t* out);
// Replaces the flagged fields of `record` from the bytes at `in`, reading at
// most `available` of them; the fields that do not fit keep their values.
// Returns the bytes read.
size_t read_delta_fields(uint8_t flags, const uint8_t* in, size_t available, InputRecord& record);

}  // namespace tolmar
