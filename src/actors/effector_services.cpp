#include "effector_services.h"

#include "runtime/service_slots.h"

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

// Every slot is in the list below; a new slot must be added there too.
static_assert(sizeof(EffectorServices) == 6 * sizeof(void (*)()));

EffectorServices INSTALLED = STAND_INS;

// Each slot with its name; installing and the start-up check walk it alike.
constexpr auto EACH_SLOT = [](auto visit) {
  using S = EffectorServices;
  visit(&S::trigger_sector_sounds, "trigger_sector_sounds");
  visit(&S::operate_warp_elevator, "operate_warp_elevator");
  visit(&S::fire_activators_by_tag, "fire_activators_by_tag");
  visit(&S::toggle_force_fields, "toggle_force_fields");
  visit(&S::activators_in_motion, "activators_in_motion");
  visit(&S::arm_master_switches, "arm_master_switches");
};

}  // namespace

void set_effector_services(const EffectorServices& s) { install_slots(INSTALLED, s, STAND_INS, EACH_SLOT); }

std::vector<std::string> unfilled_effector_services() {
  return unfilled_slots(INSTALLED, STAND_INS, "EffectorServices", EACH_SLOT);
}

const EffectorServices& effector_services() { return INSTALLED; }

}  // namespace tolmar
