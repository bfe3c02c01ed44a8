#include "actor_seams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tolmar {

namespace {

GameExitHandler EXIT_HANDLER = nullptr;
SpriteSoundPlayer SPRITE_SOUND = nullptr;
GlobalSoundPlayer GLOBAL_SOUND = nullptr;

}  // namespace

void set_game_exit_handler(GameExitHandler handler) { EXIT_HANDLER = handler; }

void exit_game_seam(const char* text, GameExitCode code) {
  const char* message = text ? text : "";
  if (EXIT_HANDLER) {
    EXIT_HANDLER(message, code);
    return;
  }
  if (message[0] != '\0' && std::strcmp(message, " ") != 0) std::printf("\n%s\n", message);
  std::fflush(stdout);
  std::exit(static_cast<int>(code));
}

void set_sound_players(SpriteSoundPlayer sprite_player, GlobalSoundPlayer global_player) {
  SPRITE_SOUND = sprite_player;
  GLOBAL_SOUND = global_player;
}

void play_sprite_sound_seam(int32_t sound, int16_t sprite) {
  if (SPRITE_SOUND) SPRITE_SOUND(sound, sprite);
}

void play_global_sound_seam(int32_t sound) {
  if (GLOBAL_SOUND) GLOBAL_SOUND(sound);
}

}  // namespace tolmar
