#pragma once
// What the player code needs of the game flow above it: the demo being
// recorded, the local player's predicted facing, a save or load the menus
// asked for. The game fills the slots at start-up; tests fill them with
// fakes. An empty slot does what is said beside it.
#include <cstdint>
#include <string>
#include <vector>

namespace tolmar {

struct PlayerServices {
  // Closes the demo being recorded. Empty: nothing.
  void (*close_demo_recording)() = nullptr;
  // The local player's yaw as the prediction has it. Empty: his own yaw.
  int16_t (*predicted_yaw)() = nullptr;
  // Takes a save or load the menus asked for (slot 0..9, save 1 or load 0)
  // and clears it; false when none is pending. Empty: none ever is.
  bool (*take_save_request)(uint8_t* slot, uint8_t* save) = nullptr;
};

void set_player_services(const PlayerServices& services);
const PlayerServices& player_services();
// The slots that hold their stand-ins, as "PlayerServices.name".
std::vector<std::string> unfilled_player_services();

}  // namespace tolmar
