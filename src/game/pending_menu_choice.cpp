// Until the menus start games themselves, menus opened without a demo take
// their first choice at once: a new game of the chosen episode, level and
// skill.
#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "game/demos.h"
#include "game/level_setup.h"

namespace tolmar {

void take_first_menu_choice() {
  GameSettings& g = game_settings;
  start_new_game(static_cast<uint8_t>(g.episode_choice), static_cast<uint8_t>(g.level_choice),
                 static_cast<uint8_t>(g.skill_choice));
  begin_level(FLOW_IN_GAME);
}

}  // namespace tolmar
