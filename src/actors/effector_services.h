#pragma once
// Calls of the sector effectors and standing objects into the sector module:
// the sounds a sector makes when its effector starts or stops, the warp
// elevators, activators, force fields and master switches. The owners fill the slots at start-up; the tests fill
// them with recording fakes. An empty slot does what is said beside it.
#include <cstdint>
#include <string>
#include <vector>

namespace tolmar {

struct EffectorServices {
  // Plays the sector's sounds on behalf of the actor; the ambient sound
  // handled, or -1. Empty: nothing plays (-1).
  int16_t (*trigger_sector_sounds)(int16_t sector, int16_t actor);
  // Starts (-1 up, +1 down) or stops (0) a warp elevator; true when no
  // partner qualified. Empty: nothing happens (true).
  bool (*operate_warp_elevator)(int16_t effector, int16_t direction);
  // Fires the activators of the tag for the player (-1 none). Empty: nothing.
  void (*fire_activators_by_tag)(int16_t tag, int16_t player);
  // Switches the force-field walls of the tag (-1 all). Empty: nothing.
  void (*toggle_force_fields)(int16_t sprite, int16_t tag);
  // Whether the activators of the tag stand in sectors that still move.
  // Empty: never.
  bool (*activators_in_motion)(int16_t tag);
  // Arms the idle master switches of the tag. Empty: nothing.
  void (*arm_master_switches)(int16_t tag);
};

// Installs the slots; a null entry keeps its stand-in, and a record of
// nulls empties every slot.
void set_effector_services(const EffectorServices& services);
// The slots as installed, every entry callable.
const EffectorServices& effector_services();
// The slots that hold their stand-ins, as "EffectorServices.name".
std::vector<std::string> unfilled_effector_services();

}  // namespace tolmar
