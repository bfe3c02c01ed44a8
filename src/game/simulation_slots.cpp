#include "game/simulation_slots.h"

#include <algorithm>
#include <iterator>

#include "actors/actor_services.h"
#include "actors/effector_services.h"
#include "game/demos.h"
#include "game/game_tick.h"
#include "game/player_resets.h"
#include "game/prediction.h"
#include "player/hit_reactions.h"
#include "player/local_input.h"
#include "player/player_services.h"
#include "player/sector.h"
#include "player/sector_anims.h"
#include "player/shooting.h"

namespace tolmar {

namespace {

// Filled by the game's view and saves above the simulation.
constexpr const char* VIEW_SLOTS[] = {
    "ActorServices.reset_third_person_view",
    "ActorServices.last_save_slot",
    "ActorServices.open_menu_page",
};

bool view_slot(const std::string& slot) {
  return std::find(std::begin(VIEW_SLOTS), std::end(VIEW_SLOTS), slot) != std::end(VIEW_SLOTS);
}

// A save or load the menus asked for goes out with the next input record.
bool take_menu_save_request(uint8_t* slot, uint8_t* save) {
  if (save_request.state != 1) return false;
  *slot = save_request.slot;
  *save = save_request.save;
  save_request.state = 0;
  return true;
}

void install_player_services() {
  PlayerServices player;
  player.close_demo_recording = &close_demo_recording;
  player.take_save_request = &take_menu_save_request;
  set_player_services(player);
}

// The view's pictures of the camera sprites are the game's to add.
void install_sector_hooks() { set_sector_hooks({nullptr, &carry_predicted_player}); }

constexpr SlotInstaller INSTALLERS[] = {
    {"player_routines", &install_player_routines}, {"weapon_routines", &install_weapon_routines},
    {"hit_reactions", &install_hit_reactions},     {"player_services", &install_player_services},
    {"player_resets", &install_player_resets},     {"sector_routines", &install_sector_routines},
    {"sector_hooks", &install_sector_hooks},
};

}  // namespace

std::span<const SlotInstaller> simulation_slot_installers() { return INSTALLERS; }

void install_simulation_slots(std::string_view left_out) {
  for (const SlotInstaller& i : INSTALLERS)
    if (i.name != left_out) i.install();
}

std::vector<std::string> unfilled_simulation_slots() {
  std::vector<std::string> unfilled;
  for (auto list : {unfilled_actor_services, unfilled_effector_services, unfilled_player_services}) {
    for (std::string& slot : list())
      if (!view_slot(slot)) unfilled.push_back(std::move(slot));
  }
  // The view's camera pictures are the game's; the predicted copy is not.
  if (!sector_hooks().local_player_carried) unfilled.emplace_back("SectorHooks.local_player_carried");
  return unfilled;
}

}  // namespace tolmar
