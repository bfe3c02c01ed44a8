#include "view/frame_view.h"

#include "actors/interpolation.h"
#include "actors/player_record.h"
#include "engine/render_masked.h"
#include "engine/render_view.h"
#include "engine/view_window.h"
#include "engine/world.h"
#include "player/sector_anims.h"

namespace tolmar {

void draw_view(int16_t player, int32_t fraction) {
  if (!valid_player(player)) return;
  const PlayerState& p = players[player];
  if (p.current_sector < 0 || p.current_sector >= sector_count) {
    clear_view_window(0);
    return;
  }
  animate_camera_view();
  interp_apply(fraction);
  render_view(p.x, p.y, p.z, p.yaw, p.pitch, p.current_sector);
  draw_masked_pass();
  interp_restore();
}

void draw_view_border() {}

}  // namespace tolmar
