#include "game_sound_services.h"

#include "runtime/service_slots.h"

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
    [](int32_t) {},
    []() {},
    []() {},
    []() {},
};

// Every slot is in the list below; a new slot must be added there too.
static_assert(sizeof(GameSoundServices) == 13 * sizeof(void (*)()));

GameSoundServices INSTALLED = STAND_INS;

// Each slot with its name; installing and the start-up check walk it alike.
constexpr auto EACH_SLOT = [](auto visit) {
  using S = GameSoundServices;
  visit(&S::clamp_sound_locks, "clamp_sound_locks");
  visit(&S::play_song_file, "play_song_file");
  visit(&S::open_music_output, "open_music_output");
  visit(&S::open_effects_output, "open_effects_output");
  visit(&S::close_effects_output, "close_effects_output");
  visit(&S::close_music_output, "close_music_output");
  visit(&S::start_taunt_sounds, "start_taunt_sounds");
  visit(&S::taunt_lump_count, "taunt_lump_count");
  visit(&S::play_taunt_sound, "play_taunt_sound");
  visit(&S::drop_voice, "drop_voice");
  visit(&S::drop_all_voices, "drop_all_voices");
  visit(&S::pause_song, "pause_song");
  visit(&S::resume_song, "resume_song");
};

}  // namespace

void set_game_sound_services(const GameSoundServices& s) { install_slots(INSTALLED, s, STAND_INS, EACH_SLOT); }

std::vector<std::string> unfilled_game_sound_services() {
  return unfilled_slots(INSTALLED, STAND_INS, "GameSoundServices", EACH_SLOT);
}

const GameSoundServices& game_sound_services() { return INSTALLED; }

}  // namespace tolmar
