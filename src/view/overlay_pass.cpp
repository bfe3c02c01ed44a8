#include "view/overlay_pass.h"

#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "engine/palette.h"
#include "platform/input.h"

namespace tolmar {

namespace {

constexpr uint8_t SCAN_ESCAPE = 1;

void load_changed_palette() {
  if (!palette_changed) return;
  const uint8_t* palette = valid_player(local_player) ? players[local_player].screen_palette : nullptr;
  apply_brightness(game_settings.gamma_level >> 2, palette ? palette : base_palette);
  palette_changed = 0;
}

}  // namespace

void draw_overlay(int32_t) {
  load_changed_palette();
  if (!key_down[SCAN_ESCAPE] || !valid_player(local_player)) return;
  key_down[SCAN_ESCAPE] = 0;
  players[local_player].flow_flags |= FLOW_QUIT;
}

}  // namespace tolmar
