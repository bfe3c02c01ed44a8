#pragma once
// The simulation's routines behind the lower folders' slots: the player's
// probes, weapons, hit reactions, resets and sector operations, the menus'
// save requests and the demo's end as the tick reaches them, and the
// predicted copy carried by moving floors. The game installs them first and
// then its own (the view, the menus, the sound); a headless run of the
// simulation installs these alone. Main thread only.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolmar {

// One installer of the set, by name ("player_routines", "weapon_routines",
// "hit_reactions", "player_services", "player_resets", "sector_routines",
// "sector_hooks").
struct SlotInstaller {
  const char* name;
  void (*install)();
};
std::span<const SlotInstaller> simulation_slot_installers();

// Runs every installer of the set; a test run of a tool may name one to
// leave out (see that a run without it is told apart).
void install_simulation_slots(std::string_view left_out = {});
// The slots the simulation relies on that hold their stand-ins, as
// "Record.slot": the actors', the effectors' and the player's records less
// the slots the view and the saves fill (the behind view, the menu page, the
// last save slot), which a headless run leaves to their stand-ins, and the
// moving floors' hook of the predicted copy.
std::vector<std::string> unfilled_simulation_slots();

}  // namespace tolmar
