#pragma once
#include "grp_writer.h"

namespace sampledata {

// The sector effector maps, one effector of every kind among them: turning
// and sliding sectors, trains and a shuttle, a turret, moving floors and
// ceilings, lights and the rest.
inline constexpr const char* EFFECTOR_TURNING_MAP = "TSETURN.MAP";
inline constexpr const char* EFFECTOR_TRAIN_MAP = "TSETRAIN.MAP";
inline constexpr const char* EFFECTOR_TURRET_MAP = "TSETURET.MAP";
inline constexpr const char* EFFECTOR_LIFT_MAP = "TSELIFT.MAP";
inline constexpr const char* EFFECTOR_LIGHT_MAP = "TSELIGHT.MAP";
// Transports of every kind, a sector open to space, and the standing
// objects, effects and cycling lights the movers run.
inline constexpr const char* EFFECTOR_TRANSPORT_MAP = "TSEPORT.MAP";

void add_effector_maps(GroupWriter& grp);

}  // namespace sampledata
