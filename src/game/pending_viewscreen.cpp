#include "game/game_view.h"

namespace tolmar {

// Leaves the screen's picture as it is until the viewscreen rendering lands.
void render_viewscreen_into_tile(int16_t, int16_t) {}

}  // namespace tolmar
