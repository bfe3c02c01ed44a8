/*
 * Fills two callback tables so that game code can start, move and stop sounds without calling the
 * sound module directly. One table serves the game's counted voices, the other the music, the
 * output start-up and shut-down, and the taunts. Both are built complete and then installed whole.
 */
#include "gamesound/gamesound.h"

#include "actors/game_sound_services.h"
#include "actors/sound_voices.h"
#include "gamesound/sound_startup.h"
#include "gamesound/sounds.h"
#include "gamesound/taunts.h"
#include "sound/mixer.h"
#include "sound/sound_settings.h"

namespace tolmar {

namespace {

// Wrapped because the slot returns nothing, while the mixer's result is dropped here.
void drop_voice(int32_t handle) { (void)mixer_drop_voice(handle); }

void drop_all_voices() { (void)mixer_drop_all_voices(); }

// The song goes on only when music is on.
void resume_song() {
  if (music_toggle) mixer_unpause_song();
}

}  // namespace

void install_gamesound_services() {
  // Built from an empty table, not from the installed one, so a slot left unassigned here holds
  // its default value.
  SoundHearing hearing{};
  hearing.start_voice = start_heard_voice;
  hearing.start_global_voice = start_global_voice;
  hearing.start_ambience_voice = start_ambience_voice;
  hearing.start_global_ambience_voice = start_global_ambience_voice;
  hearing.stop_voice = [](int32_t handle) { (void)mixer_drop_voice(handle); };
  hearing.stop_every_voice = [] {
    // Without an effects device the mixer is not called at all.
    if (fx_device != NO_SOUND_DEVICE) (void)mixer_drop_all_voices();
  };
  hearing.place_voices = place_heard_voices;
  set_sound_hearing(hearing);

  GameSoundServices sounds{};
  sounds.clamp_sound_locks = clamp_sound_locks;
  sounds.play_song_file = play_song_file;
  sounds.open_music_output = open_music_output;
  sounds.open_effects_output = open_effects_output;
  sounds.close_effects_output = close_effects_output;
  sounds.close_music_output = close_music_output;
  sounds.start_taunt_sounds = start_taunt_sounds;
  // The count is read at each call, not fixed at installation.
  sounds.taunt_lump_count = [] { return numlumps; };
  sounds.play_taunt_sound = play_taunt_sound;
  sounds.drop_voice = drop_voice;
  sounds.drop_all_voices = drop_all_voices;
  sounds.pause_song = mixer_pause_song;
  sounds.resume_song = resume_song;
  set_game_sound_services(sounds);
}

}  // namespace tolmar
