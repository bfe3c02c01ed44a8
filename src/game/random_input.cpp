#include "game/random_input.h"

#include <cstdlib>

namespace tolmar {

namespace {

// Never the save, pause, quit or Escape bits: those end or stop the game.
constexpr uint32_t ALLOWED_BUTTONS = 0x7B5DFFFFu;
constexpr uint32_t PERSISTENT_BUTTONS = 0x0000003Bu;
constexpr uint32_t BUTTON_WEAPON_BITS = 0xF00u;

}  // namespace

InputRecord RandomInput::next() {
  if ((draw() & 15) == 0) choose_intent();
  InputRecord r = intent_;
  // Button presses come and go on their own.
  r.buttons = intent_.buttons & (draw() | PERSISTENT_BUTTONS);
  return r;
}

uint32_t RandomInput::draw() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

int32_t RandomInput::between(int32_t low, int32_t high) {
  return low + static_cast<int32_t>(draw() % static_cast<uint32_t>(high - low + 1));
}

void RandomInput::choose_intent() {
  intent_.turn = static_cast<int8_t>(between(-24, 24));
  intent_.look = static_cast<int8_t>(between(-8, 8));
  intent_.move_x = static_cast<int16_t>(between(-2880, 2880));
  intent_.move_y = static_cast<int16_t>(between(-2880, 2880));
  uint32_t weapon = draw() % 13;
  intent_.buttons = (draw() & draw() & ALLOWED_BUTTONS & ~BUTTON_WEAPON_BITS) | (weapon << 8);
}

std::optional<RandomInput> random_input_from_switch(int16_t player) {
  const char* text = std::getenv("TOLMAR_RANDOM_INPUT");
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  // 64 bits on every machine, so that a large seed is cut down alike.
  unsigned long long seed = std::strtoull(text, &end, 10);
  if (!end || *end != '\0') return std::nullopt;
  return RandomInput(static_cast<uint32_t>(seed) + 7919u * static_cast<uint32_t>(player & 15));
}

}  // namespace tolmar
