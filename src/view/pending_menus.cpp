// Until the menus come: an open menu does what its quit page will, the
// ordinary quit; no menu sound plays and the big font draws nothing.
#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "view/menus.h"

namespace tolmar {

void run_menus() {
  if (!valid_player(local_player)) return;
  PlayerState& p = players[local_player];
  if (p.flow_flags & FLOW_MENU) p.flow_flags |= FLOW_QUIT;
}

void play_menu_sound() {}

int32_t draw_big_font_text(int32_t x, int32_t, int8_t, uint8_t, const char*) { return x; }

}  // namespace tolmar
