#pragma once
// The FM instruments: the timbre bank "TLMTIMBR.TMB" of the game data, 256
// records of 13 bytes. 0..127 are the melodic programs, 128..255 the drum
// sounds of MIDI channel 10 (128 + note).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tolmar {

inline constexpr size_t TIMBRE_SIZE = 13;
inline constexpr size_t TIMBRE_COUNT = 256;
inline constexpr size_t TIMBRE_BANK_SIZE = TIMBRE_SIZE * TIMBRE_COUNT;  // 3,328

// One instrument, byte by byte as stored: the modulator's and the carrier's
// operator registers (0..9), feedback and connection (10), the signed
// transpose or a drum's note (11) and the signed velocity offset (12).
using Timbre = std::array<uint8_t, TIMBRE_SIZE>;

enum TimbreByte : size_t {
  MOD_CHARACTER = 0,
  CAR_CHARACTER = 1,
  MOD_LEVEL = 2,
  CAR_LEVEL = 3,
  MOD_ATTACK_DECAY = 4,
  CAR_ATTACK_DECAY = 5,
  MOD_SUSTAIN_RELEASE = 6,
  CAR_SUSTAIN_RELEASE = 7,
  MOD_WAVEFORM = 8,
  CAR_WAVEFORM = 9,
  FEEDBACK_CONNECTION = 10,
  TRANSPOSE = 11,
  VELOCITY_OFFSET = 12,
};

// The bank's 256 timbres in order; a bank shorter than 3,328 bytes is
// padded with zeros, bytes beyond are not read.
std::vector<Timbre> split_timbre_bank(std::span<const uint8_t> bytes);

// Replaces the shared bank (TIMBRE_BANK) with the bank's timbres; a null
// pointer does nothing. Song players copy the bank when they are created.
void store_timbre_bank(const uint8_t* bank, size_t length);

// A copy of the shared bank; empty until a bank was stored.
std::vector<Timbre> copy_timbre_bank();

// Tests only: empties the shared bank.
void clear_timbre_bank_for_tests();

}  // namespace tolmar
