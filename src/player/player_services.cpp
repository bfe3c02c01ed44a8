#include "player/player_services.h"

#include "actors/game_settings.h"
#include "actors/player_record.h"

namespace tolmar {

namespace {

PlayerServices INSTALLED;

void no_demo() {}

int16_t own_yaw() { return valid_player(local_player) ? players[local_player].yaw : 0; }

bool no_save_request(uint8_t*, uint8_t*) { return false; }

}  // namespace

void set_player_services(const PlayerServices& services) {
  INSTALLED.close_demo_recording = services.close_demo_recording ? services.close_demo_recording : &no_demo;
  INSTALLED.predicted_yaw = services.predicted_yaw ? services.predicted_yaw : &own_yaw;
  INSTALLED.take_save_request = services.take_save_request ? services.take_save_request : &no_save_request;
}

const PlayerServices& player_services() {
  if (!INSTALLED.close_demo_recording) set_player_services({});
  return INSTALLED;
}

}  // namespace tolmar
