#include "game_sound_services.h"

namespace tolmar {

namespace {

// What each slot does while nothing fills it.
const GameSoundServices STAND_INS = {
    []() {},
    [](const char*) {},
    []() {},
    []() {},
    []() {},
    []() {},
    [](const char*) {},
    []() -> int32_t { return 0; },
    [](int32_t) -> int32_t { return -2; },
};

// Every slot is copied one by one below; a new slot must be added there too.
static_assert(sizeof(GameSoundServices) == 9 * sizeof(void (*)()));

GameSoundServices INSTALLED = STAND_INS;

template <typename F>
void take(F& slot, F given, F stand_in) {
  slot = given ? given : stand_in;
}

}  // namespace

void set_game_sound_services(const GameSoundServices& s) {
  GameSoundServices& d = INSTALLED;
  const GameSoundServices& e = STAND_INS;
  take(d.clamp_sound_locks, s.clamp_sound_locks, e.clamp_sound_locks);
  take(d.play_song_file, s.play_song_file, e.play_song_file);
  take(d.open_music_output, s.open_music_output, e.open_music_output);
  take(d.open_effects_output, s.open_effects_output, e.open_effects_output);
  take(d.close_effects_output, s.close_effects_output, e.close_effects_output);
  take(d.close_music_output, s.close_music_output, e.close_music_output);
  take(d.start_taunt_sounds, s.start_taunt_sounds, e.start_taunt_sounds);
  take(d.taunt_lump_count, s.taunt_lump_count, e.taunt_lump_count);
  take(d.play_taunt_sound, s.play_taunt_sound, e.play_taunt_sound);
}

const GameSoundServices& game_sound_services() { return INSTALLED; }

}  // namespace tolmar
