#pragma once
// The game's count of its voices as a test starts: empty, every sound 30
// ticks long without a file, and what would be heard written down through
// the fixture's own record function: "sound N SPRITE" for a counted start,
// "global N" for a global one, "stop N" when the game stops a heard voice.
// A heard voice's handle is its sound number + 1.
#include <algorithm>
#include <string>

#include "actors/sound_voices.h"

namespace soundfake {

inline constexpr int32_t SOUND_TICKS = 30;

inline void clear_voices() {
  using namespace tolmar;
  for (SoundCacheEntry& entry : sound_cache) entry = SoundCacheEntry{};
  for (auto& slots : sound_sprite_voices) std::fill(std::begin(slots), std::end(slots), SpriteVoiceSlot{});
  forget_sound_lengths();
  std::fill(std::begin(sound_tick_lengths), std::end(sound_tick_lengths), SOUND_TICKS);
  ambient_sounds_started = 0;
}

template <void (*Record)(const std::string&)>
void hear_through() {
  clear_voices();
  tolmar::SoundHearing hearing{};
  hearing.start_voice = [](int32_t sound, int16_t sprite, int32_t, int32_t, int32_t) {
    Record("sound " + std::to_string(sound) + " " + std::to_string(sprite));
    return sound + 1;
  };
  hearing.start_global_voice = [](int32_t sound) {
    Record("global " + std::to_string(sound));
    return sound + 1;
  };
  hearing.stop_voice = [](int32_t handle) { Record("stop " + std::to_string(handle - 1)); };
  tolmar::set_sound_hearing(hearing);
}

inline void hear_nothing() {
  clear_voices();
  tolmar::set_sound_hearing(tolmar::SoundHearing{});
}

// The sound counted as playing once, owned by the sprite.
inline void already_playing(int32_t sound, int16_t sprite) {
  tolmar::sound_cache[sound].playing = 1;
  tolmar::sound_sprite_voices[sound][0] = tolmar::SpriteVoiceSlot{sprite, sound + 1, SOUND_TICKS};
}

}  // namespace soundfake
