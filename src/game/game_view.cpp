#include "game/game_view.h"

#include <algorithm>

#include "actors/game_settings.h"
#include "actors/player_screen.h"
#include "engine/video.h"
#include "engine/view_window.h"

namespace tolmar {

void update_view_window() {
  game_settings.view_size = std::clamp(game_settings.view_size, 0, MAX_VIEW_SIZE);
  if (frame_width > 0 && frame_height > 0) set_view_window(0, 0, frame_width - 1, frame_height - 1);
  redraw_border = 1;
  redraw_status_bar = 1;
}

}  // namespace tolmar
