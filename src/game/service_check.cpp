#include "game/service_check.h"

#include <algorithm>
#include <iterator>

#include "actors/actor_services.h"
#include "actors/effector_services.h"
#include "actors/game_sound_services.h"
#include "game/game_exit.h"
#include "player/player_services.h"
#include "view/menu_services.h"
#include "view/view_services.h"

namespace tolmar {

namespace {

// Slots whose stand-in is the very routine the game uses.
constexpr const char* STAND_INS_IN_USE[] = {
    "ActorServices.player_buttons",      // the buttons of the tick's input record
    "MenuServices.edit_text_line",       // the presentation's own line editor
    "MenuServices.set_typing_position",  // that editor's position
};

// Compares the whole "Record.slot" text, so a renamed slot must be renamed in the list too, or it
// counts as unfilled.
bool stand_in_in_use(const std::string& slot) {
  return std::find(std::begin(STAND_INS_IN_USE), std::end(STAND_INS_IN_USE), slot) != std::end(STAND_INS_IN_USE);
}

}  // namespace

std::vector<std::string> unfilled_service_slots() {
  std::vector<std::string> unfilled;
  for (auto list : {unfilled_actor_services, unfilled_effector_services, unfilled_game_sound_services,
                    unfilled_player_services, unfilled_view_services, unfilled_menu_services}) {
    for (std::string& slot : list())
      if (!stand_in_in_use(slot)) unfilled.push_back(std::move(slot));
  }
  return unfilled;
}

void require_service_slots() {
  std::vector<std::string> unfilled = unfilled_service_slots();
  if (unfilled.empty()) return;
  std::string text;
  // All names are joined before the exit, so one run reports every unfilled slot.
  for (const std::string& slot : unfilled) text += "Service slot " + slot + " is not filled.\n";
  exit_game_with_code(text.c_str(), 1);
}

}  // namespace tolmar
