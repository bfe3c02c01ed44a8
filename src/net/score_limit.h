#pragma once
// The frag limit of a network game, shared with the game's score test.
// Written under the session lock by the network layer, read by the main
// thread without it: hence atomics.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tolmar {

extern std::atomic<int32_t> SCORE_LIMIT;

// Stores the limit; a negative value as 0.
void set_score_limit(int32_t limit);
// The limit as one datagram byte: clamped to 0..255.
uint8_t score_limit_byte();

// TOLMAR_FRAGLIMIT, read on the first call only: a decimal number that fits
// 32 bits (one leading sign allowed, nothing else), otherwise 0.
int32_t read_score_limit_override();
// The value of such a text, or nothing.
std::optional<int32_t> parse_score_limit_override(std::string_view text);
// The larger of the override and SCORE_LIMIT.
int32_t effective_score_limit();

}  // namespace tolmar
