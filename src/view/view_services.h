#pragma once
// What the presentation needs of the game flow above it: the view window set
// from the view size, the message entry line, input sampling switched on and
// off with the clock put back to the last sample, and the local player's
// predicted movement in a network game. The game installs them at start-up;
// an empty slot does what is said beside it, which is also what the tests
// start from. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace tolmar {

// The predicted copy of the local player's movement: the start of the tick
// and now, as the view draws it.
struct PredictedView {
  int32_t prev_x, prev_y, prev_z;
  int32_t x, y, z;
  int16_t prev_yaw, yaw;
  int16_t prev_pitch, pitch;
  int16_t prev_slope_pitch, slope_pitch;
  int16_t sector;
};

struct ViewServices {
  // Sets the view window from the view size and asks for a border and a
  // status-bar redraw. Empty: only the two requests.
  void (*update_view_window)();
  // One frame of the message entry line. Empty: nothing.
  void (*enter_chat_message)();
  // Whether input sampling runs. Empty: a flag of the view's own, set.
  uint8_t (*input_enabled)();
  void (*set_input_enabled)(uint8_t on);
  // The game clock at the last input sample. Empty: the clock as it is.
  int32_t (*last_tic_clock)();
  // The local player's predicted movement, or null while nothing is
  // predicted. Empty: null, and the view draws from the player record.
  const PredictedView* (*predicted_view)();
  // Whether the opening's logo was shown once already. Empty: never.
  uint8_t (*logo_shown)();
  // Tells the other players this one is ready and waits for all of them.
  // Empty: nothing.
  void (*wait_until_all_ready)();
};

// Installs the slots; an entry left null keeps doing what an empty slot does.
void set_view_services(const ViewServices& services);
const ViewServices& view_services();
// The slots that hold their stand-ins, as "ViewServices.name".
std::vector<std::string> unfilled_view_services();

}  // namespace tolmar
