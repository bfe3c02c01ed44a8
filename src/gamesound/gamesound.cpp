#include "gamesound/gamesound.h"

#include "actors/actor_seams.h"
#include "actors/actor_services.h"
#include "actors/game_sound_services.h"
#include "gamesound/sound_startup.h"
#include "gamesound/sounds.h"
#include "gamesound/taunts.h"
#include "sound/mixer.h"
#include "sound/sound_settings.h"

namespace tolmar {

namespace {

int32_t voices_playing(int32_t sound) { return is_sound(sound) ? sound_cache[sound].playing : 0; }

int16_t first_voice_owner(int32_t sound) { return is_sound(sound) ? sound_sprite_voices[sound][0].sprite : -1; }

void sprite_sound(int32_t sound, int16_t sprite) { (void)play_sprite_sound(sound, sprite); }

void global_sound(int32_t sound) { (void)play_global_sound(sound); }

void drop_voice(int32_t handle) { (void)mixer_drop_voice(handle); }

void drop_all_voices() { (void)mixer_drop_all_voices(); }

// The song goes on only when music is on.
void resume_song() {
  if (music_toggle) mixer_unpause_song();
}

}  // namespace

void install_gamesound_services() {
  GameSoundServices sounds{};
  sounds.play_positional_sound = play_positional_sound;
  sounds.stop_voice_owned_by_sprite = stop_voice_owned_by_sprite;
  sounds.ambient_sounds_started = [] { return ambient_sounds_started; };
  sounds.clamp_sound_locks = clamp_sound_locks;
  sounds.update_positional_sounds = update_positional_sounds;
  sounds.play_song_file = play_song_file;
  sounds.open_music_output = open_music_output;
  sounds.open_effects_output = open_effects_output;
  sounds.close_effects_output = close_effects_output;
  sounds.close_music_output = close_music_output;
  sounds.start_taunt_sounds = start_taunt_sounds;
  sounds.taunt_lump_count = [] { return numlumps; };
  sounds.play_taunt_sound = play_taunt_sound;
  sounds.drop_voice = drop_voice;
  sounds.drop_all_voices = drop_all_voices;
  sounds.pause_song = mixer_pause_song;
  sounds.resume_song = resume_song;
  set_game_sound_services(sounds);

  // Only the sound entries: the other folders' slots stay as installed.
  ActorServices actors = actor_services();
  actors.sound_voices_playing = voices_playing;
  actors.stop_latest_voice_of_sound = stop_latest_voice_of_sound;
  actors.first_voice_owner = first_voice_owner;
  set_actor_services(actors);
  set_sound_players(sprite_sound, global_sound);
}

}  // namespace tolmar
