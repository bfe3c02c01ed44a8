/*
 * Paints the 2D layers over the 3D view, driven by draw_overlay. The palette is set first; an open
 * help page then takes over the pass, otherwise each layer is painted over the ones before it,
 * from the weapon or camera frame out to the debug text. viewed_player supplies what is seen,
 * while local_player owns the menu flags and the crosshair. Escape is taken between the messages
 * and the menus, so a menu it opens is already flagged when the menu step runs. The order of the
 * calls is therefore part of the behaviour.
 */
#include "view/overlay_pass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/interpolation.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "engine/automap_bits.h"
#include "engine/engine_math.h"
#include "engine/game_clock.h"
#include "engine/overhead_map.h"
#include "engine/palette.h"
#include "engine/sprite_shape.h"
#include "engine/tiles.h"
#include "engine/view_window.h"
#include "engine/world.h"
#include "gamesound/sound_startup.h"
#include "gamesound/sounds.h"
#include "gamesound/taunts.h"
#include "platform/input.h"
#include "runtime/cache.h"
#include "view/automap.h"
#include "view/fonts.h"
#include "view/frame_view.h"
#include "view/menus.h"
#include "view/message_log.h"
#include "view/screen_calls.h"
#include "view/status_bar.h"
#include "view/view_common.h"
#include "view/view_services.h"
#include "view/weapon_view.h"

namespace tolmar {

int32_t frame_rate_clocks[FRAME_RATE_SLOTS] = {};
uint8_t frame_rate_index = 0;

namespace {

constexpr int32_t FRACTION_ONE = 65536;
constexpr int16_t HELP_PAGE_PICTURES[3] = {0, 3280, 2445};
constexpr uint8_t HELP_PAGE_FLAGS = 90;
constexpr uint16_t WALL_HIDES_BEYOND = 0x71;
constexpr int16_t SEALED_SECTOR = 32767;
constexpr int16_t CROSSHAIR_PICTURE = 2523;
constexpr uint8_t CROSSHAIR_FLAGS = 3;
constexpr int32_t IN_GAME_MENU_PAGE = 50;
constexpr int32_t LAST_CLOSING_PAGE = 50;
constexpr uint8_t SAVE_PICTURE_FREE_LOCK = 199;
constexpr uint8_t SPLAT_TINT[3] = {0, 64, 0};
constexpr int32_t FRAME_RATE_CLOCKS = 1920;  // 16 frames of 120 clock counts a second
constexpr int32_t DEBUG_TEXT_COLOUR = 31;
constexpr int16_t FRAME_RATE_BACKGROUND = -21;  // transparent
constexpr int16_t CAMERA_STATIC_PICTURE = 351;
constexpr int16_t CAMERA_CORNER = 2482;
constexpr int16_t CAMERA_EDGE = 2483;
constexpr int16_t CAMERA_LAMP = 2484;
constexpr int32_t MAP_TITLE_LOW_ROWS[2] = {188, 194};
constexpr int32_t MAP_TITLE_ROWS[2] = {153, 159};

int32_t clock_now() { return game_clock.load(std::memory_order_relaxed); }

// Falls back to the base palette for an invalid player number or a player with no palette set, so
// the result can be read without a null check.
const uint8_t* palette_of(int16_t player) {
  const uint8_t* palette = valid_player(player) ? players[player].screen_palette : nullptr;
  return palette ? palette : base_palette;
}

// Every component moved toward the tint's by amount / 64 (rounded down).
void apply_tint(const uint8_t* from, const uint8_t* tint, int32_t amount) {
  uint8_t tinted[PALETTE_BYTES];
  for (int32_t i = 0; i < PALETTE_BYTES; ++i) {
    const int32_t c = from[i];
    // With c = 100, tint 0 and amount 32 the step is -3200 >> 6 = -50, giving 50. Amount 64 lands
    // exactly on the tint; callers may pass up to 127, which overshoots it (c = 10, tint 0 gives
    // -10), hence the clamp before the cast to a byte.
    tinted[i] = static_cast<uint8_t>(std::clamp(c + (((tint[i % 3] - c) * amount) >> 6), 0, 255));
  }
  apply_brightness(game_settings.gamma_level >> 2, tinted);
}

// At most one of three cases runs per frame. A tint is applied only while no splat runs, and it
// sets palette_changed; the first later frame without a tint restores the plain palette once and
// clears the flag. A splat that begins during a tint thus waits one frame for that restore.
void set_screen_palette(const PlayerState& p) {
  if (p.tint_amount > 0 && p.splat_timer == 0) {
    apply_tint(palette_of(local_player), p.tint_color, p.tint_amount & 127);
    palette_changed = 1;
  } else if (palette_changed) {
    apply_brightness(game_settings.gamma_level >> 2, palette_of(viewed_player));
    palette_changed = 0;
  } else if (p.splat_timer > 0) {
    // The strength is half the timer: at 40 the amount is 20, which lifts a green component of 0
    // to 20. At 1 the amount is 0, the palette without tint.
    apply_tint(palette_of(local_player), SPLAT_TINT, (p.splat_timer >> 1) & 127);
  }
}

// Input and the game clock are halted and resumed only in this case; with other players or a demo
// playing the menus leave them alone.
bool one_player_live_game() { return !multiplayer() && game_settings.demo_state != DEMO_PLAYING; }

// Sampling goes on from the last sample, as if no time had passed.
void resume_input() {
  view_services().set_input_enabled(1);
  const int32_t resumed = view_services().last_tic_clock();
  game_clock.store(resumed, std::memory_order_relaxed);
  third_person_clock = resumed;
}

bool escape_pressed() { return key_down[SCAN_ESCAPE] != 0; }

void release_escape() { key_down[SCAN_ESCAPE] = 0; }

void draw_help_page() {
  const int32_t page = game_settings.help_page;
  // Page 0 means no help, so its table entry is not drawn. A page above 2 shows no picture, yet
  // Escape below still closes it.
  if (page >= 1 && page <= 2) put_tile(0, 0, HELP_PAGE_PICTURES[page], 0, 0, HELP_PAGE_FLAGS, whole_frame());
  if (!escape_pressed()) return;
  release_escape();
  game_settings.help_page = 0;
  if (one_player_live_game()) {
    view_services().set_input_enabled(1);
    game_clock.store(view_services().last_tic_clock(), std::memory_order_relaxed);
  }
  view_services().update_view_window();
}

// One bit per sector, eight to a byte: sector 13 is byte 1, mask 32.
void mark_seen(int32_t sector) { automap_sectors_seen[sector >> 3] |= static_cast<uint8_t>(1 << (sector & 7)); }

// The player's sector and the open rooms next to it count as explored.
void mark_seen_sectors(const PlayerState& p) {
  if (!valid_sector(p.current_sector)) return;
  mark_seen(p.current_sector);
  const Sector& sec = sectors[p.current_sector];
  for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) {
    if (!valid_wall(w)) continue;
    const Wall& wall = walls[w];
    if (!valid_sector(wall.other_sector) || !valid_wall(wall.other_wall)) continue;
    // The flags of both sides are joined, so a blocking bit on either wall hides the room beyond.
    if ((wall.cstat | walls[wall.other_wall].cstat) & WALL_HIDES_BEYOND) continue;
    const Sector& beyond = sectors[wall.other_sector];
    // Heights grow downward, so an open gap has its ceiling value below its floor value. Equal
    // heights, as in a shut door, leave the room unexplored.
    if (beyond.lotag != SEALED_SECTOR && beyond.ceiling_height < beyond.floor_height) mark_seen(wall.other_sector);
  }
}

struct MapPlace {
  int32_t x, y;
  int16_t angle;
};

// Chooses the map's centre and heading: the free scroll position, the player's stored previous
// position while a camera is viewed, or the interpolated eye. In scroll mode each call also
// advances the stored position, so it must be called just once per drawn map.
MapPlace map_place(const PlayerState& p, int32_t fraction) {
  if (game_settings.map_scroll) {
    int32_t* follow = game_settings.map_follow;  // speed, turn speed, x, y, angle
    // Angles run 0..2047 and the mask wraps them: 2040 with turn speed 128 gives 2040 + 16 = 2056,
    // which becomes 8. The turn comes first, so the two moves below use the new heading.
    follow[4] = (follow[4] + (follow[1] >> 3)) & 2047;
    // The product is widened to 64 bits before the shift, so a high speed cannot overflow it.
    follow[2] += static_cast<int32_t>((int64_t{follow[0]} * sine_at(512 - follow[4])) >> 14);
    follow[3] += static_cast<int32_t>((int64_t{follow[0]} * sine_at(1024 - follow[4])) >> 14);
    return {follow[2], follow[3], static_cast<int16_t>(follow[4])};
  }
  if (p.camera_sprite >= 0) return {p.prev_x, p.prev_y, p.prev_yaw};
  const ViewEye eye = interpolated_eye(viewed_player, fraction);
  return {eye.x, eye.y, eye.angle};
}

void draw_map_titles() {
  const int32_t episode = game_settings.episode, level = game_settings.level;
  const int32_t* rows = game_settings.view_size > 0 ? MAP_TITLE_ROWS : MAP_TITLE_LOW_ROWS;
  // One byte longer than a title, so a title that fills its field still ends in a zero. The second
  // copy overwrites the whole field, leaving nothing of the episode's title behind.
  char text[TITLE_BYTES + 1] = {};
  if (episode >= 0 && episode < VOLUME_COUNT) {
    std::memcpy(text, episode_titles[episode], TITLE_BYTES);
    draw_small_text(1, static_cast<int16_t>(rows[0]), text, 0, TEXT_FLAGS);
  }
  const int32_t entry = episode * LEVELS_PER_VOLUME + level;
  if (episode >= 0 && level >= 0 && level < LEVELS_PER_VOLUME && entry < LEVEL_TABLE_SIZE) {
    std::memcpy(text, level_titles[entry], TITLE_BYTES);
    draw_small_text(1, static_cast<int16_t>(rows[1]), text, 0, TEXT_FLAGS);
  }
}

void draw_map(const PlayerState& p, int32_t fraction) {
  // Paired with interp_restore below. Both map drawings belong between the two, and a return added
  // there would skip the restore.
  interp_apply(std::clamp(fraction, 0, FRACTION_ONE));
  const MapPlace at = map_place(p, fraction);
  // Mode 2 replaces the view, so it clears the window first and gets titles; other modes lay the
  // map's lines over the 3D picture.
  if (game_settings.map_mode == 2) {
    clear_view_window(0);
    draw_textured_map(at.x, at.y, p.map_zoom, at.angle);
  }
  draw_automap(at.x, at.y, p.map_zoom, at.angle);
  interp_restore();
  if (game_settings.map_mode == 2) draw_map_titles();
}

// What lies over the view: the weapon or the camera's frame, the map.
void draw_view_layers(const PlayerState& p, int32_t fraction) {
  if (game_settings.map_mode != 2) {
    if (p.camera_sprite >= 0) {
      draw_camera_overlay(p.camera_sprite);
    } else {
      draw_weapon_view(viewed_player);
      if (p.behind_view == 0) draw_screen_mask(viewed_player);
    }
  }
  scroll_cloud_ceilings();
  if (game_settings.map_mode != 0) draw_map(p, fraction);
}

void close_menus(PlayerState& local) {
  release_escape();
  local.flow_flags &= static_cast<uint8_t>(~FLOW_MENU);
  if (one_player_live_game()) {
    resume_input();
    third_person_distance = FRACTION_ONE;
  }
  // Lowers the lock to 199, the highest value draw_cache_debug does not list as locked.
  tile_lock[SAVE_PICTURE_TILE] = SAVE_PICTURE_FREE_LOCK;
  view_services().update_view_window();
}

void open_menus(PlayerState& local) {
  release_escape();
  // Sounds are stopped before the menu sound starts; the other way round it would be cut off at
  // once.
  stop_all_sounds();
  clamp_sound_locks();
  play_menu_sound();
  const uint8_t old_flags = local.flow_flags;
  local.flow_flags |= FLOW_MENU;
  if (one_player_live_game()) view_services().set_input_enabled(0);
  set_menu_page((old_flags & FLOW_IN_GAME) ? IN_GAME_MENU_PAGE : MAIN_MENU_PAGE);
  // Brings the view back to the player at this machine if another one was being watched.
  viewed_player = local_player;
}

// Opens or closes the menus on Escape. The key is released only when it is acted on: with a map,
// help page, camera, message entry or a menu page above 50, it stays down for other code to read.
// Releasing it on use also keeps a single press from opening and closing the menus on successive
// frames.
void take_escape() {
  if (!escape_pressed() || game_settings.map_mode != 0 || game_settings.help_page || !valid_player(local_player))
    return;
  PlayerState& local = players[local_player];
  if (local.camera_sprite >= 0) return;
  if ((local.flow_flags & FLOW_MENU) && menu_page <= LAST_CLOSING_PAGE)
    close_menus(local);
  else if (!(local.flow_flags & (FLOW_MENU | FLOW_MESSAGE_ENTRY)))
    open_menus(local);
}

void draw_crosshair(const PlayerState& local) {
  if (local.camera_sprite >= 0 || game_settings.map_mode != 0 || !game_settings.show_crosshair) return;
  if (game_settings.active_camera != -1) return;
  const ClipBox clip = view_window_box();
  // The centre shifts by half the look offset, against its sign: an offset of 20 puts it at x =
  // 150. Positions are 16.16 fixed point.
  screen_calls().draw_screen_tile((160 - (local.look_offset >> 1)) * 65536, 100 << 16, FRACTION_ONE, 0,
                                  CROSSHAIR_PICTURE, 0, 0, CROSSHAIR_FLAGS, clip.x1, clip.y1, clip.x2, clip.y2);
}

void draw_frame_rate() {
  const int32_t now = clock_now();
  // The slot holds the clock of 16 frames ago, since the index has gone once round the ring. The
  // mask works because the slot count is a power of two.
  int32_t& slot = frame_rate_clocks[frame_rate_index & (FRAME_RATE_SLOTS - 1)];
  // Guards the division. Otherwise 64 counts over 16 frames give 1920 / 64 = 30 frames a second.
  if (now != slot) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", FRAME_RATE_CLOCKS / (now - slot));
    screen_calls().draw_engine_text(view_x1, view_y1, DEBUG_TEXT_COLOUR, FRAME_RATE_BACKGROUND, text,
                                    EngineFont::small);
    slot = now;
  }
  frame_rate_index = static_cast<uint8_t>((frame_rate_index + 1) & (FRAME_RATE_SLOTS - 1));
}

void debug_line(int32_t x, int32_t y, const char* text) {
  screen_calls().draw_engine_text(x, y, DEBUG_TEXT_COLOUR, -1, text, EngineFont::small);
}

}  // namespace

// Long: the pass's steps in their fixed order.
void draw_overlay(int32_t fraction) {
  if (!valid_player(viewed_player)) return;
  PlayerState& p = players[viewed_player];
  set_screen_palette(p);
  // A help page ends the pass here, so take_escape does not see the key that closes it.
  if (game_settings.help_page) {
    draw_help_page();
    return;
  }
  mark_seen_sectors(p);
  // Any active_camera other than -1 drops the weapon and map layers; draw_crosshair makes the same
  // test.
  if (game_settings.active_camera == -1) draw_view_layers(p, fraction);
  draw_status_bar(viewed_player);
  draw_messages();
  take_escape();
  if (!valid_player(local_player)) return;
  const PlayerState& local = players[local_player];
  draw_crosshair(local);
  if (local.flow_flags & FLOW_MESSAGE_ENTRY)
    view_services().enter_chat_message();
  else
    run_menus();
  // The menu flag is read after the menus have run, so the pause text gives way to an open menu.
  if (game_settings.paused == 1 && !(players[local_player].flow_flags & FLOW_MENU)) {
    draw_big_font_text(160, 100, 0, 0, "GAME PAUSED");
  }
  if (game_settings.show_coordinates) draw_coordinates(viewed_player);
  if (game_settings.show_frame_rate) draw_frame_rate();
}

void draw_weapon_tile(int16_t x, int16_t y, int16_t tile, int8_t shade, uint8_t flags) {
  // Remap 0 stands in when there is no valid viewed player or sector to take a floor remap from.
  uint8_t remap = 0;
  if (valid_player(viewed_player) && valid_sector(players[viewed_player].current_sector)) {
    remap = sectors[players[viewed_player].current_sector].floor_remap;
  }
  draw_weapon_tile_pal(x, y, tile, shade, flags, remap);
}

void draw_weapon_tile_pal(int16_t x, int16_t y, int16_t tile, int8_t shade, uint8_t flags, uint8_t remap) {
  // 1024 is half of the 2048-step circle.
  const int16_t angle = (flags & 4) ? 1024 : 0;
  put_tile(x, y, tile, shade, remap, static_cast<uint8_t>(flags | 2), view_window_box(), angle);
}

void draw_camera_overlay(int16_t camera) {
  const ClipBox clip = view_window_box();
  if (camera >= 0 && camera < MAX_SPRITES && actor_states[camera].script_temps[0] != 0) {
    // A broken camera shows flickering static.
    const uint8_t flags = static_cast<uint8_t>(((clock_now() * 2) & 0x30) | 2);
    // The grid runs past the right and bottom of a 320 x 200 screen; the clip box cuts the excess.
    for (int32_t y = 0; y <= 192; y += 64) {
      for (int32_t x = 0; x <= 384; x += 64) put_tile(x, y, CAMERA_STATIC_PICTURE, 0, 0, flags, clip);
    }
    return;
  }
  put_tile(24, 33, CAMERA_CORNER, 0, 0, 2, clip);
  put_tile(294, 34, CAMERA_EDGE, 0, 0, 2, clip);
  put_tile(22, 163, CAMERA_EDGE, 0, 0, 6, clip, 512);
  put_tile(300, 163, CAMERA_EDGE, 0, 0, 2, clip, 512);
  // The lamp is lit for 16 clock counts and dark for the next 16.
  if (clock_now() & 16) put_tile(46, 32, CAMERA_LAMP, 0, 0, 2, clip);
}

void draw_coordinates(int16_t player) {
  if (!valid_player(player)) return;
  const PlayerState& p = players[player];
  int32_t top = 0;
  // Moves the block down in multiplayer to leave the top rows free: 8 rows for up to four players,
  // 16 from five on.
  if (multiplayer_match()) top = players_connected() >= 5 ? 16 : 8;
  const int32_t lotag = valid_sector(p.current_sector) ? sectors[p.current_sector].lotag : 0;
  const struct {
    const char* format;
    int32_t value;
    int32_t row;
  } lines[] = {
      {"X= %d", p.x, 0},
      {"Y= %d", p.y, 7},
      {"Z= %d", p.z, 14},
      {"A= %d", p.yaw, 21},
      {"ZV= %d", p.vel_z, 28},
      {"OG= %d", p.feet_on_floor, 35},
      {"AM= %d", p.ammo[WEAPON_GROWER], 43},
      {"LFW= %d", p.last_full_weapon, 50},
      {"SECTL= %d", lotag, 57},
      {"SEED= %d", static_cast<int32_t>(random_state), 64},
      {"THOLD= %d", p.transport_hold, 71},
  };
  for (const auto& line : lines) {
    // The longest label takes 7 characters and the longest 32-bit value 11, so 19 bytes with the
    // zero are enough.
    char text[32];
    std::snprintf(text, sizeof text, line.format, line.value);
    debug_line(250, top + line.row, text);
  }
}

void draw_cache_debug() {
  int32_t y = 0;
  char text[64];
  for (int32_t i = 0; i < cacnum && i < MAXCACHEOBJECTS; ++i) {
    const CacheEntry& e = cache_entries[i];
    // Entries without a lock pointer are skipped before it is read. Only listed entries advance y,
    // so the rows stay packed and the taunts continue beneath them.
    if (!e.lock || *e.lock <= 199) continue;
    std::snprintf(text, sizeof text, "Locked- %d: Leng:%d, Lock:%d", i, e.length, *e.lock);
    debug_line(0, y, text);
    y += 6;
  }
  for (int32_t lump = 1; lump <= 10 && lump < TAUNT_LOCK_COUNT; ++lump) {
    if (taunt_cache_locks[lump] <= 199) continue;
    std::snprintf(text, sizeof text, "VRK Locked %d:", lump);
    debug_line(0, y, text);
    y += 6;
  }
}

}  // namespace tolmar
