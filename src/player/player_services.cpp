#include "player/player_services.h"

namespace tolmar {

namespace {

PlayerServices INSTALLED;

void no_demo() {}

bool no_save_request(uint8_t*, uint8_t*) { return false; }

}  // namespace

void set_player_services(const PlayerServices& services) {
  INSTALLED.close_demo_recording = services.close_demo_recording ? services.close_demo_recording : &no_demo;
  INSTALLED.take_save_request = services.take_save_request ? services.take_save_request : &no_save_request;
}

const PlayerServices& player_services() {
  if (!INSTALLED.close_demo_recording) set_player_services({});
  return INSTALLED;
}

}  // namespace tolmar
