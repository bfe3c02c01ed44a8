#include "effector_services.h"

namespace tolmar {

namespace {

const EffectorServices STAND_INS = {
    [](int16_t, int16_t) -> int16_t { return -1; },
    [](int16_t, int16_t) { return true; },
    [](int16_t, int16_t) {},
    [](int16_t, int16_t) {},
    [](int16_t) { return false; },
    [](int16_t) {},
};

// Every slot is copied one by one below; a new slot must be added there too.
static_assert(sizeof(EffectorServices) == 6 * sizeof(void (*)()));

EffectorServices INSTALLED = STAND_INS;

template <typename F>
void take(F& slot, F given, F stand_in) {
  slot = given ? given : stand_in;
}

}  // namespace

void set_effector_services(const EffectorServices& s) {
  EffectorServices& d = INSTALLED;
  const EffectorServices& e = STAND_INS;
  take(d.trigger_sector_sounds, s.trigger_sector_sounds, e.trigger_sector_sounds);
  take(d.operate_warp_elevator, s.operate_warp_elevator, e.operate_warp_elevator);
  take(d.fire_activators_by_tag, s.fire_activators_by_tag, e.fire_activators_by_tag);
  take(d.toggle_force_fields, s.toggle_force_fields, e.toggle_force_fields);
  take(d.activators_in_motion, s.activators_in_motion, e.activators_in_motion);
  take(d.arm_master_switches, s.arm_master_switches, e.arm_master_switches);
}

const EffectorServices& effector_services() { return INSTALLED; }

}  // namespace tolmar
