#pragma once
// Small exact helpers of the actors' arithmetic: the inline draw of the
// simulation's random generator, sine and cosine from the engine's table.
#include <cstdint>

#include "engine/engine_math.h"
#include "engine/tables.h"

namespace tolmar {

// One draw: steps the generator and gives its whole new state, of which
// every rule takes its own bits (most take state >> 16, as engine_random
// returns it). Every machine must draw exactly as often, in the same order.
inline uint32_t draw_random() {
  random_state = random_state * 27584621u + 1u;
  return random_state;
}

inline int32_t sine_of(int32_t angle) { return sine_by_angle[angle & (FULL_TURN - 1)]; }
inline int32_t cosine_of(int32_t angle) { return sine_by_angle[(angle + 512) & (FULL_TURN - 1)]; }

// A value with its top two bits dropped and the rest sign-extended: what a
// move scaled by four ticks and divided back again leaves of it.
inline int32_t drop_top_two_bits(int32_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v) << 2) >> 2;
}

}  // namespace tolmar
