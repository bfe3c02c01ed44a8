/*
 * Puts the sector routines into the actors' and effectors' service tables, through which that code
 * calls them.
 */
#include "player/sector.h"

#include "actors/actor_services.h"
#include "actors/effector_services.h"
#include "player/sector_anims.h"

namespace tolmar {

void install_sector_routines() {
  // Each table is copied, changed and set back whole, so entries installed by others are kept;
  // starting from an empty table would drop them.
  ActorServices actors = actor_services();
  actors.trigger_sector_by_tag = trigger_sector_by_tag;
  actors.trigger_respawns = trigger_respawns;
  set_actor_services(actors);
  EffectorServices effectors = effector_services();
  effectors.trigger_sector_sounds = trigger_sector_sounds;
  effectors.operate_warp_elevator = operate_warp_elevator;
  effectors.fire_activators_by_tag = fire_activators_by_tag;
  effectors.toggle_force_fields = toggle_force_fields;
  effectors.activators_in_motion = activators_in_motion;
  effectors.arm_master_switches = arm_master_switches;
  set_effector_services(effectors);
}

}  // namespace tolmar
