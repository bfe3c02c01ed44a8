/*
 * Turns events of the tick into changes of one player's view: a quote with its timer, a jolt of
 * pitch and roll, or the return from a camera. Each function ignores a player index that fails
 * valid_player, then writes straight into that player's record. Nothing is drawn here; what must
 * be drawn or loaded again is passed on through the shared flags.
 */
#include "player_screen.h"

#include "actor_services.h"
#include "game_settings.h"
#include "movement.h"
#include "pictures.h"
#include "player_record.h"
#include "engine/engine_math.h"
#include "engine/geometry.h"
#include "engine/world.h"

namespace tolmar {

uint8_t redraw_border = 0;
uint8_t redraw_status_bar = 0;
uint8_t palette_changed = 0;
int32_t flash_until_clock = 0;

namespace {

constexpr int16_t HOLDING_QUOTES[] = {115, 116};
constexpr int16_t ALWAYS_REDRAWN_QUOTE = 26;

bool holding_quote(int16_t quote) { return quote == HOLDING_QUOTES[0] || quote == HOLDING_QUOTES[1]; }

}  // namespace

void show_player_quote(int16_t player, int16_t quote) {
  if (game_settings.show_messages != 1 || !valid_player(player)) return;
  PlayerState& p = players[player];
  // A showing 115 or 116 refuses every other quote, the other of the two as well.
  if (p.quote_timer > 0 && holding_quote(p.quote_number) && quote != p.quote_number) return;
  p.quote_timer = QUOTE_TICKS;
  if (quote != p.quote_number || quote == ALWAYS_REDRAWN_QUOTE) {
    p.quote_number = quote;
    redraw_border = 1;
    redraw_status_bar = 1;
  }
}

int32_t shake_player_view(int16_t player) {
  if (!valid_player(player)) return 0;
  PlayerState& p = players[player];
  int32_t r = engine_random() & 255;
  p.pitch += 64;
  p.recenter_count = 9;
  // A draw of 0 gives 64, 128 gives 0 and 255 gives -64, so the lean can go either way.
  p.look_offset = p.view_roll = static_cast<int16_t>((128 - r) >> 1);
  return r;
}

void end_camera_view(int16_t player) {
  if (!valid_player(player)) return;
  PlayerState& p = players[player];
  if (p.camera_sprite < 0) return;
  p.camera_sprite = -1;
  p.x = p.prev_x;
  p.y = p.prev_y;
  p.z = p.prev_z;
  p.yaw = p.prev_yaw;
  // The sector is looked up from the restored x and y, so this must follow the copies above.
  find_sector_of_point(p.x, p.y, &p.current_sector);
  actor_services().choose_player_palette(player);
  palette_changed = 1;
  int32_t guard = 0;
  for (int16_t i = status_list_head[STATUS_ACTORS]; i >= 0 && i < MAX_SPRITES && guard <= MAX_SPRITES;
       i = status_list_next[i], ++guard) {
    if (sprites[i].picnum == CAMERA_PICTURE) sprites[i].vel_y = 0;
  }
}

}  // namespace tolmar
