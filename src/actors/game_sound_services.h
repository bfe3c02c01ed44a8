#pragma once
// Calls from the game code below the sound module (actors, player, game
// flow) into it: the locks the level changes release, music, the start-up
// and shut-down of sound, and the taunt sounds. The sound module sits above
// these folders and fills the slots at start-up; tests fill them with
// recording fakes. An empty slot does what is said beside it. The game's
// own count of its voices, and the hearing slots of its sounds, are in
// sound_voices.h.
#include <cstdint>
#include <string>
#include <vector>

namespace tolmar {

struct GameSoundServices {
  // Every loaded sound and taunt may be evicted again. Empty: nothing.
  void (*clamp_sound_locks)();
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
// The slots that hold their stand-ins, as "GameSoundServices.name".
std::vector<std::string> unfilled_game_sound_services();

}  // namespace tolmar
