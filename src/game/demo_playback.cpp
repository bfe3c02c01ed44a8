#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "game/demos.h"
#include "game/level_setup.h"

namespace tolmar {

int32_t play_demos() {
  start_new_game(static_cast<uint8_t>(game_settings.episode_choice), static_cast<uint8_t>(game_settings.level_choice),
                 static_cast<uint8_t>(game_settings.skill_choice));
  begin_level(FLOW_IN_GAME);
  return 0;
}

}  // namespace tolmar
