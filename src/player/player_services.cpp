#include "player/player_services.h"

#include "runtime/service_slots.h"

namespace tolmar {

namespace {

void no_demo() {}

bool no_save_request(uint8_t*, uint8_t*) { return false; }

// What each slot does while nothing fills it.
constexpr PlayerServices STAND_INS = {&no_demo, &no_save_request};

PlayerServices INSTALLED = STAND_INS;

// Each slot with its name; installing and the start-up check walk it alike.
constexpr auto EACH_SLOT = [](auto visit) {
  using S = PlayerServices;
  visit(&S::close_demo_recording, "close_demo_recording");
  visit(&S::take_save_request, "take_save_request");
};
static_assert(sizeof(PlayerServices) == 2 * sizeof(void (*)()), "a new slot belongs in EACH_SLOT");

}  // namespace

void set_player_services(const PlayerServices& services) { install_slots(INSTALLED, services, STAND_INS, EACH_SLOT); }

std::vector<std::string> unfilled_player_services() {
  return unfilled_slots(INSTALLED, STAND_INS, "PlayerServices", EACH_SLOT);
}

const PlayerServices& player_services() { return INSTALLED; }

}  // namespace tolmar
