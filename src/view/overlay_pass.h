#pragma once
// The 2D pass over the view, once per frame after it. Until the status bar
// and the menus come, it loads the palette again when a player's screen
// palette changed, and it takes Escape: it asks for the ordinary quit (the
// local player's FLOW_QUIT), as the menus' quit page will. Main thread only.
#include <cstdint>

namespace tolmar {

void draw_overlay(int32_t fraction);

}  // namespace tolmar
