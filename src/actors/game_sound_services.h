#pragma once
// Calls from the game code below the sound module (actors, player, game
// flow) into it: positional sounds the movers start and stop, the
// positional update of the tick, the locks the level changes release,
// music, the start-up and shut-down of sound, and the taunt sounds. The
// sound module sits above these folders and fills the slots at start-up;
// tests fill them with recording fakes. An empty slot does what is said
// beside it. The sprite and global sounds of the interpreter are in
// actor_seams.h, and its voice queries in actor_services.h.
#include <cstdint>

namespace tolmar {

struct GameSoundServices {
  // A sound at a point on behalf of a sprite: the voice's handle, 0 when it
  // played as a global sound or its file is missing, -1 when refused, -2
  // when the mixer has no voice. Empty: -1.
  int32_t (*play_positional_sound)(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z);
  // Stops the sound's first voice that the sprite owns. Empty: nothing.
  void (*stop_voice_owned_by_sprite)(int32_t sound, int16_t sprite);
  // Ambient-sound voices counted by the last positional update. Empty: 0.
  int32_t (*ambient_sounds_started)();
  // Every loaded sound and taunt may be evicted again. Empty: nothing.
  void (*clamp_sound_locks)();
  // Re-pans or stops every tracked voice. Empty: nothing.
  void (*update_positional_sounds)();
  // Plays a song file of the game data, looping. Empty: nothing.
  void (*play_song_file)(const char* file_name);
  // Music and effects up at the game's start and down at its end.
  // Empty: nothing.
  void (*open_music_output)();
  void (*open_effects_output)();
  void (*close_effects_output)();
  void (*close_music_output)();
  // Loads the taunt-sound file when it exists. Empty: nothing.
  void (*start_taunt_sounds)(const char* file_name);
  // The number of taunt lumps loaded. Empty: 0.
  int32_t (*taunt_lump_count)();
  // Plays taunt 1..10 at full volume: the voice's handle, or -2 when it
  // does not play. Empty: -2.
  int32_t (*play_taunt_sound)(int32_t taunt);
  // Stops one voice by its handle and reports it finished. Empty: nothing.
  void (*drop_voice)(int32_t handle);
  // Stops every voice and reports each finished. Empty: nothing.
  void (*drop_all_voices)();
  // The song stops where it is, and goes on again when music is on.
  // Empty: nothing.
  void (*pause_song)();
  void (*resume_song)();
};

// Installs the slots; an entry left null does what an empty slot does.
void set_game_sound_services(const GameSoundServices& services);
// The slots as installed, with the empty ones filled by their stand-ins.
const GameSoundServices& game_sound_services();

}  // namespace tolmar
