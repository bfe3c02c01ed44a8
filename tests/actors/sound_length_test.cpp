// A sound's length in ticks is worked out in whole numbers: the lengths that
// a floating-point quotient rounds across a whole tick on one processor and
// not on another come out exact.
#include <gtest/gtest.h>

#include <cstdint>

#include "actors/sound_voices.h"

namespace {

struct LengthCase {
  const char* label;
  uint64_t samples;
  uint32_t numerator;
  uint32_t denominator;
  int32_t ticks;
};

TEST(SoundLength, TicksArePlayingTimeRoundedUp) {
  const LengthCase cases[] = {
      // 66400 / 8000 * 30 is 249 exactly; in doubles it comes to a hair over.
      {"exactly_249_ticks", 66400, 8000, 1, 249},
      {"one_sample_more_takes_a_tick_more", 66401, 8000, 1, 250},
      {"one_second", 11025, 11025, 1, 30},
      {"time_constant_165", 1000, 1000000, 91, 3},
      {"time_constant_156_is_10000_hz", 10000, 1000000, 100, 30},
      {"a_single_sample_still_takes_a_tick", 1, 44100, 1, 1},
      {"no_samples_take_a_tick", 0, 11025, 1, 1},
      {"the_longest_is_capped", UINT64_MAX, 1, 1, 1000000000},
  };
  for (const LengthCase& c : cases) {
    EXPECT_EQ(tolmar::ticks_to_play(c.samples, c.numerator, c.denominator), c.ticks) << c.label;
  }
}

}  // namespace
