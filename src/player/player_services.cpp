#include "player/player_services.h"

#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "runtime/service_slots.h"

namespace tolmar {

namespace {

void no_demo() {}

int16_t own_yaw() { return valid_player(local_player) ? players[local_player].yaw : 0; }

bool no_save_request(uint8_t*, uint8_t*) { return false; }

// What each slot does while nothing fills it.
constexpr PlayerServices STAND_INS = {&no_demo, &own_yaw, &no_save_request};

PlayerServices INSTALLED = STAND_INS;

// Each slot with its name; installing and the start-up check walk it alike.
constexpr auto EACH_SLOT = [](auto visit) {
  using S = PlayerServices;
  visit(&S::close_demo_recording, "close_demo_recording");
  visit(&S::predicted_yaw, "predicted_yaw");
  visit(&S::take_save_request, "take_save_request");
};
static_assert(sizeof(PlayerServices) == 3 * sizeof(void (*)()), "a new slot belongs in EACH_SLOT");

}  // namespace

void set_player_services(const PlayerServices& services) { install_slots(INSTALLED, services, STAND_INS, EACH_SLOT); }

std::vector<std::string> unfilled_player_services() {
  return unfilled_slots(INSTALLED, STAND_INS, "PlayerServices", EACH_SLOT);
}

const PlayerServices& player_services() { return INSTALLED; }

}  // namespace tolmar
