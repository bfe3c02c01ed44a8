#pragma once
// The test switch TOLMAR_RANDOM_INPUT=SEED: a player's controls made by a
// small generator of their own instead of the keyboard, the same records on
// every machine for the same seed. The game samples it in place of the local
// controls; the simulation driver feeds it to the tick directly. It never
// draws from the simulation's random generator.
#include <cstdint>
#include <optional>

#include "actors/input_record.h"

namespace tolmar {

// A record that keeps its intent for a while, so that the player walks
// about rather than trembling on the spot.
class RandomInput {
 public:
  explicit RandomInput(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
  InputRecord next();

 private:
  uint32_t draw();
  int32_t between(int32_t low, int32_t high);
  void choose_intent();
  uint32_t state_;
  InputRecord intent_{};
};

// The generator of a player when the switch holds a decimal seed (each
// player's seed offset by his index), none otherwise.
std::optional<RandomInput> random_input_from_switch(int16_t player);

}  // namespace tolmar
