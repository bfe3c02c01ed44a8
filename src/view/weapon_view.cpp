/*
 * Draws one player's held weapon, special hands, splats and scuba mask as screen tiles.
 * draw_weapon_view checks the player, gathers sway, look, height and palette once into a Hold, and
 * passes that to the draw functions, which offset their pictures from it. The exit hand, knuckles,
 * tipping hand and key card are tried in that order, and the first to draw ends the layer.
 * Otherwise the legs come next, then either a shrunk player's fists or the weapon and the splats.
 * Player and sprite records are only read.
 */
#include "view/weapon_view.h"

#include <algorithm>
#include <cstdlib>

#include "actors/game_settings.h"
#include "actors/input_record.h"
#include "actors/player_record.h"
#include "engine/tables.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "view/overlay_pass.h"
#include "view/screen_calls.h"
#include "view/sprite_frames.h"
#include "view/view_common.h"

namespace tolmar {

// draw_fists adds half the sprite's speed at each drawing without the jetpack, so the swing stops
// when the player does. sine() masks it to one turn, so it may run past 2047.
int32_t fist_phase = 0;

namespace {

constexpr uint8_t FROZEN_REMAP = 1;
constexpr int8_t MOST_SHADE = 24;
constexpr int8_t FLASH_SHADE = -128;
constexpr int8_t GLOW_SHADE = -32;
constexpr uint8_t MIRRORED = 4;
constexpr int16_t HALF_TURN = 1024;
constexpr int32_t FULL_SCALE = 65536;

// The hands of the special animations and the splats.
constexpr int16_t EXIT_HAND = 1640;
constexpr int16_t FIST = 1640;
constexpr int16_t KNUCKLES = 2324;
constexpr int16_t TIPPING_HAND = 2576;
constexpr int16_t KEY_CARD_HAND = 2563;
constexpr int16_t KEY_CARD_TURNED = 2568;
constexpr int16_t LEG = 2521;
constexpr int16_t LEG_RAISED = 2522;
constexpr int16_t SPLAT = 1637;
constexpr int16_t SCUBA_MASK = 2581;

// The weapons' pictures.
constexpr int16_t PISTOL = 2524;
constexpr int16_t PISTOL_HAND = 2528;
constexpr int16_t PISTOL_CLIP_HAND = 2529;
constexpr int16_t PISTOL_CLIP = 2530;
constexpr int16_t PISTOL_RELOADED = 2532;
constexpr int16_t SHOTGUN = 2613;
constexpr int16_t SHOTGUN_FLASH = 2615;
constexpr int16_t SHOTGUN_FIRED = 2616;
constexpr int16_t SHOTGUN_PUMP = 2617;
constexpr int16_t SHOTGUN_OPEN = 2618;
constexpr int16_t SHOTGUN_LOADED = 2619;
constexpr int16_t CHAINGUN_BODY = 2536;
constexpr int16_t CHAINGUN_BARRELS = 2537;
constexpr int16_t CHAINGUN_FLASH = 2541;
constexpr int16_t LAUNCHER = 2544;
constexpr int16_t PIPEBOMB_HAND = 2573;
constexpr int16_t SHRINKER_GLOW = 2559;
constexpr int16_t SHRINKER_GLOW_IDLE = 2558;
constexpr int16_t SHRINKER = 2556;
constexpr int16_t GROWER = 2554;
constexpr int16_t DEVASTATOR = 2510;
constexpr int16_t DEVASTATOR_FIRED = 2511;
constexpr int16_t TRIPBOMB = 2566;
constexpr int16_t TRIPBOMB_HAND = 2563;
constexpr int16_t FREEZER = 2548;
constexpr int16_t FREEZER_FIRED = 2550;
constexpr int16_t FREEZER_FLAME = 2551;
constexpr int16_t REMOTE = 2570;

// How high the hands stand, by their count (tipping, key card); counts
// past the table keep the hand down out of sight.
constexpr int32_t HAND_RISE[] = {0,    -8,   -16,  -32,  -64,  -84,  -108, -108, -108, -108, -108,
                                 -108, -108, -108, -108, -108, -96,  -72,  -64,  -32,  -16};
// Indexed without entry(), so these twelve values must cover the timers 1 to 11 that
// draw_stomp_leg lets through.
constexpr int32_t LEG_RISE[] = {0, -8, -16, -32, -64, -84, -108, -108, -108, -72, -32, -8};
// Indexed by half the knuckle count: counts 6 and 7 take entry 3 and show picture 2324 + 2 = 2326.
// From 22 on, entry() gives 0, the first picture.
constexpr int32_t KNUCKLE_FRAMES[] = {0, 1, 2, 2, 3, 3, 3, 2, 2, 1, 0};
constexpr int32_t PISTOL_FRAMES[] = {0, 1, 2, 0, 0};
constexpr int32_t DEVASTATOR_RECOIL[] = {0, 4, 12, 24, 12, 4, 0};
constexpr int32_t FREEZER_FLAMES[] = {0, 0, 1, 1, 2, 2};
constexpr int32_t REMOTE_FRAMES[] = {0, 1, 1, 2, 1, 1, 0, 0, 0, 0, 0};

template <size_t N>
int32_t entry(const int32_t (&table)[N], int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(N) ? table[i] : 0;
}

int32_t sine(int32_t angle) { return sine_by_angle[angle & 2047]; }

// What every picture of the layer is placed by.
struct Hold {
  int16_t player;
  int8_t shade;     // S
  int32_t x0;       // X0, the sideways sway
  int32_t half_look;  // H
  int32_t look_drop;  // L
  int32_t lowered;    // G
  int32_t turn;       // T
  int32_t frame;      // k
  uint8_t palette;    // P
  uint8_t colour;     // P, or the player's colour over a floor palette of 0
  bool frozen;
  int32_t eye_tilt;   // 8 x hard landing + the pitch's part of the hands' height
};

bool frozen_player(const PlayerState& p) { return sprites[p.sprite].remap == FROZEN_REMAP; }

uint8_t floor_palette(const PlayerState& p) {
  return valid_sector(p.current_sector) ? sectors[p.current_sector].floor_remap : 0;
}

// Indexes players and sprites unchecked, so the caller must first pass valid_player and
// live_sprite, as draw_weapon_view does.
Hold hold_of(int16_t player) {
  const PlayerState& p = players[player];
  const SpriteRecord& s = sprites[p.sprite];
  Hold h{};
  h.player = player;
  h.shade = std::min<int8_t>(s.shade, MOST_SHADE);
  h.x0 = 70 - sine((p.weapon_sway >> 1) + 512) / 1536;
  h.half_look = p.look_offset >> 1;
  h.look_drop = std::abs(p.look_offset) / 9;
  // Below xrepeat 32 the bob runs eight times as fast over the sway and twice as deep. The
  // absolute value makes it push the weapon down, never up.
  const int32_t bob =
      s.xrepeat < 32 ? std::abs(sine(p.weapon_sway * 4) >> 9) : std::abs(sine(p.weapon_sway >> 1) >> 10);
  // Larger values are lower on the screen. With a level look and no landing or bob, a raise of 0
  // gives -80 and puts the pistol at y 244 - 80 = 164; a raise of 9 gives 81 - 80 = 1 and y 245,
  // past the 200 rows.
  h.lowered = p.weapon_raise * p.weapon_raise + 8 * p.hard_landing + bob - 80;
  h.turn = current_inputs[player].turn >> 4;
  h.frame = p.weapon_frame;
  h.frozen = frozen_player(p);
  h.palette = h.frozen ? FROZEN_REMAP : floor_palette(p);
  // The freezing remap is not 0 either, so a frozen player's legs lose the player's own colour
  // just as they do over a floor with a palette.
  h.colour = h.palette == 0 ? p.color_palette : h.palette;
  h.eye_tilt = 8 * p.hard_landing + ((p.pitch - p.slope_pitch) >> 4);
  return h;
}

// A jitter of 0..mask that a frozen weapon never shows.
int32_t jitter(const Hold& h, int32_t mask) { return h.frozen ? 0 : presentation_random() & mask; }

void weapon_tile(int32_t x, int32_t y, int16_t tile, int8_t shade, uint8_t flags, uint8_t palette) {
  draw_weapon_tile_pal(static_cast<int16_t>(x), static_cast<int16_t>(y), tile, shade, flags, palette);
}

void piece(const Hold& h, int32_t x, int32_t y, int16_t tile, uint8_t flags = 0) {
  weapon_tile(x, y, tile, h.shade, flags, h.palette);
}

// Each hand animation draws itself and ends the layer, or draws nothing.
bool draw_exit_hand(const Hold& h, const PlayerState& p) {
  if (p.exit_count < 1) return false;
  // From count 32 on the hand keeps its last pose. By then the scale's angle has gone 64 * 32 =
  // 2048, one full turn, and the height's angle two.
  const int32_t n = std::min<int32_t>(p.exit_count, 32);
  int32_t scale = std::min(FULL_SCALE - 4 * sine(512 + 64 * n), 90612);
  if (scale < 40920) scale = 40290;
  put_tile(h.turn - n + 222, h.look_drop + 194 + (sine(768 + 128 * n) >> 9), EXIT_HAND, h.shade, h.palette, 2,
           whole_frame(), 0, scale);
  return true;
}

bool draw_knuckles(const Hold& h, const PlayerState& p, bool alive) {
  if (p.knuckle_count < 1 || !alive) return false;
  const int16_t tile = static_cast<int16_t>(KNUCKLES + entry(KNUCKLE_FRAMES, p.knuckle_count / 2));
  put_tile(h.turn - h.half_look + 160, h.look_drop - h.eye_tilt + 180, tile, h.shade, h.palette, 6, view_window_box(),
           HALF_TURN);
  return true;
}

bool draw_tipping_hand(const Hold& h, const PlayerState& p) {
  if (p.tip_count < 1) return false;
  // Counts 11 to 26 shift down to 0 and show picture 2576; counts 1 to 10 give 1 and show 2577.
  const int16_t tile = static_cast<int16_t>(TIPPING_HAND + ((26 - p.tip_count) >> 4));
  put_tile(h.turn - h.half_look + 170, (entry(HAND_RISE, p.tip_count) >> 1) + h.look_drop - h.eye_tilt + 240, tile,
           h.shade, h.palette, 2, view_window_box());
  return true;
}

bool draw_key_card(const Hold& h, const PlayerState& p, bool alive) {
  if (p.key_use_count < 1 || !alive) return false;
  const int32_t count = p.key_use_count;
  const uint8_t palette = live_sprite(p.key_use_sprite) ? sprites[p.key_use_sprite].remap : 0;
  const int32_t rise = entry(HAND_RISE, count);
  const int32_t x = h.turn - h.half_look + (rise >> 2) + 170;
  const int32_t y = rise + h.look_drop - h.eye_tilt + 266;
  // Counts 11 to 15 show 2563 + 1 = 2564 and 16 to 20 show 2565. From 10 down the turned card
  // takes over, with the mirror bit and a half turn.
  if (count > 10) {
    put_tile(x, y, static_cast<int16_t>(KEY_CARD_HAND + (count >> 3)), h.shade, palette, 2, view_window_box());
  } else {
    put_tile(x, y, KEY_CARD_TURNED, h.shade, palette, 6, view_window_box(), HALF_TURN);
  }
  return true;
}

void draw_stomp_leg(const Hold& h, const PlayerState& p, bool alive) {
  if (p.stomp_timer < 1 || p.stomp_timer > 11 || !alive) return;
  const int32_t rise = LEG_RISE[p.stomp_timer];
  const int32_t x = static_cast<uint8_t>(h.turn + 105) + (rise >> 2) - h.half_look;
  put_tile(x, rise + h.look_drop - h.eye_tilt + 280, LEG, h.shade, h.colour, 6, view_window_box(), HALF_TURN);
}

// Separate from the kick weapon, so it can appear beside whatever is held: draw_kick puts its leg
// at x0 + 162, while this one mirrors the same pictures to the left at x0 + 22.
void draw_quick_kick(const Hold& h, const PlayerState& p) {
  if (p.quick_kick_count == 0) return;
  if (p.quick_kick_count >= 5 && p.quick_kick_count <= 9) {
    weapon_tile(h.x0 + 86 - h.half_look, h.look_drop + h.lowered + 214, LEG_RAISED, h.shade, MIRRORED, h.colour);
  } else {
    weapon_tile(h.x0 + 22 - h.half_look, h.look_drop + h.lowered + 250, LEG, h.shade, MIRRORED, h.colour);
  }
}

void draw_fists(const Hold& h, const PlayerState& p) {
  const SpriteRecord& s = sprites[p.sprite];
  int32_t base = h.look_drop;
  // With the jetpack on, the swing holds still and base stays at the look's drop. Otherwise a
  // speed of 64 cancels the 32 rows, so faster forward movement lifts the fists higher.
  if (!p.jetpack_on) {
    fist_phase += s.vel_x >> 1;
    base = h.look_drop + 32 - s.vel_x / 2;
  }
  // Both fists use one sine with opposite signs, so they part and close sideways while one rises
  // and the other sinks.
  const int32_t a = sine(fist_phase);
  draw_weapon_tile(static_cast<int16_t>(h.x0 + 192 - h.half_look + (a >> 10)),
                   static_cast<int16_t>(base + 258 - std::abs(a >> 8)), FIST, h.shade, 0);
  draw_weapon_tile(static_cast<int16_t>(h.x0 - 18 - h.half_look - (a >> 10)),
                   static_cast<int16_t>(base + 200 + std::abs(a >> 8)), FIST, h.shade, MIRRORED);
}

void draw_kick(const Hold& h) {
  const int32_t k = h.frame;
  if (k == 0) return;
  if (k >= 5 && k <= 9) {
    weapon_tile(h.x0 + 102 - h.half_look, h.look_drop + h.lowered + 214, LEG_RAISED, h.shade, 0, h.colour);
  } else {
    weapon_tile(h.x0 + 162 - h.half_look, h.look_drop + h.lowered + 250, LEG, h.shade, 0, h.colour);
  }
}

// Long: the pistol's frames in the order of its reload.
void draw_pistol(const Hold& h) {
  const int32_t k = h.frame;
  const int32_t x = -h.half_look;
  const int32_t y = h.look_drop + h.lowered;
  if (k <= 4) {
    // max() catches a negative frame and the branch keeps k at 4 or less, so the index stays
    // inside the five entries. Only these frames follow the sway in x0; the reload pictures move
    // sideways with the look alone.
    piece(h, h.x0 + (k == 2 ? 122 : 125) + x, y + 244, static_cast<int16_t>(PISTOL + PISTOL_FRAMES[std::max(k, 0)]), 2);
  } else if (k <= 9) {
    piece(h, 194 + x, y + 230, PISTOL_HAND);
  } else if (k <= 14) {
    // The clip drops away to the left: before the look offset, it goes from x 164, y + 290 at
    // frame 10 to x 132, y + 354 at frame 14.
    piece(h, 244 + x - 8 * k, y + 130 + 16 * k, PISTOL_CLIP);
    piece(h, 224 + x, y + 220, PISTOL_CLIP_HAND);
  } else if (k <= 19) {
    piece(h, 124 + 2 * k + x, y + 430 - 8 * k, PISTOL_CLIP);
    piece(h, 224 + x, y + 220, PISTOL_CLIP_HAND);
  } else if (k <= 22) {
    piece(h, 184 + x, y + 235, PISTOL_RELOADED);
    piece(h, 224 + x, y + 210, PISTOL_CLIP_HAND);
  } else if (k <= 24) {
    piece(h, 164 + x, y + 245, PISTOL_RELOADED);
    piece(h, 224 + x, y + 220, PISTOL_CLIP_HAND);
  } else if (k <= 26) {
    piece(h, 194 + x, y + 235, PISTOL_CLIP_HAND);
  }
}

// Long: the shotgun's frames of firing and pumping.
void draw_shotgun(const Hold& h) {
  const int32_t k = h.frame;
  if (k > 30) return;
  const int32_t x = h.x0 - h.half_look;
  const int32_t y = h.look_drop + h.lowered;
  if (k == 1 || k == 2) {
    weapon_tile(x + 102, y + 201, SHOTGUN_FLASH, FLASH_SHADE, 0, h.palette);
    piece(h, x + 80, y + 202, SHOTGUN);
  } else if (k == 0 || (k >= 6 && k <= 8)) {
    piece(h, x + 80, y + 202, SHOTGUN);
  } else if (k == 3 || k == 4) {
    weapon_tile(x + 132, y + 234, SHOTGUN_FLASH, FLASH_SHADE, 0, h.palette);
    piece(h, x + 112, y + 260, SHOTGUN_FIRED);
  } else if (k == 5 || (k >= 9 && k <= 12)) {
    piece(h, x + 92, y + 220, SHOTGUN_FIRED);
  } else if (k >= 13 && k <= 15) {
    piece(h, x + 132, y + 210, SHOTGUN_PUMP);
  } else if (k >= 20 && k <= 23) {
    piece(h, x + 174, y + 196, SHOTGUN_LOADED);
  } else if (k >= 28) {
    piece(h, x + 122, y + 206, SHOTGUN_PUMP);
  } else {
    // Takes the frames no branch above claims: 16 to 19 and 24 to 27, on either side of the loaded
    // picture.
    piece(h, x + 168, y + 196, SHOTGUN_OPEN);
  }
}

// Long: the body, then the barrels' flashes with their jitter, then the barrels.
void draw_chaingun(const Hold& h) {
  const int32_t k = h.frame;
  const int32_t m = h.lowered + (k >= 1 ? sine(128 * k) >> 12 : 0);
  const int32_t c = k >= 1 && !h.frozen ? h.x0 - 57 - (presentation_random() & 3) : h.x0 - 58;
  const int32_t x = c - h.half_look;
  const int32_t y = h.look_drop + m;
  piece(h, x + 168, y + 260, CHAINGUN_BODY);
  if (k == 0) {
    piece(h, x + 178, y + 233, CHAINGUN_BARRELS);
    return;
  }
  if (k >= 5 && k <= 11) {
    // Frames 5 to 8 give 2541 and 9 to 11 give 2542. Each flash draws its own jitter, the same in
    // x and y, so the two flicker apart.
    const int16_t flash = static_cast<int16_t>(CHAINGUN_FLASH + (k - 4) / 5);
    const int32_t j = jitter(h, 7);
    piece(h, x + j + 136, y + j + 208 - k / 2, flash);
    const int32_t j2 = jitter(h, 7);
    piece(h, x + j2 + 180, y + j2 + 208 - k / 2, flash);
  }
  if (k <= 7) {
    const int32_t i = jitter(h, 7);
    piece(h, x + i + 158, y + i + 208 - k / 2, static_cast<int16_t>(CHAINGUN_FLASH + (k - 2) / 5));
    // k / 2 reaches 3 at frame 7, picture 2540; one frame more would run into CHAINGUN_FLASH at
    // 2541, so later frames go back to the first barrels.
    piece(h, x + 178, y + 233, static_cast<int16_t>(CHAINGUN_BARRELS + k / 2));
  } else {
    piece(h, x + 178, y + 233, CHAINGUN_BARRELS);
  }
}

void draw_launcher(const Hold& h) {
  const int32_t k = h.frame;
  const int32_t s = sine((128 * k + 768) & 1920) >> 11;
  const int32_t x = h.x0 + 106 - s;
  const int32_t y = 2 * h.look_drop + h.lowered + 176 - s;
  // Frame 7 shows 2547, the last picture before FREEZER at 2548, so the range must not grow. The
  // plain launcher is drawn after it at the same place.
  if (k >= 1 && k <= 7) piece(h, x, y, static_cast<int16_t>(LAUNCHER + k / 2));
  piece(h, x, y, LAUNCHER);
}

void draw_pipebomb(const Hold& h) {
  const int32_t k = h.frame;
  const int32_t x = h.x0 + 132 - h.half_look;
  if (k == 0) {
    piece(h, x, h.look_drop + h.lowered + 260, PIPEBOMB_HAND);
    return;
  }
  int32_t lowered = h.lowered;
  // Frames 1 to 6 lower the hand by 10 to 60, frames 7 to 11 bring it from 60 below to 20 above,
  // and 12 to 19 sink it from 18 above to 45 below.
  if (k <= 6) lowered += 10 * k;
  else if (k <= 11) lowered += 200 - 20 * k;
  else if (k <= 19) lowered += 9 * k - 126;
  const int32_t frame = k <= 4 ? 0 : k <= 11 ? 1 : k <= 20 ? 2 : 0;
  piece(h, x, h.look_drop + lowered + 250, static_cast<int16_t>(PIPEBOMB_HAND + frame));
}

void draw_shrinker(const Hold& h, bool grower) {
  const uint8_t glow_palette = grower ? 2 : 0;
  const int32_t x = h.x0 - h.half_look;
  const int32_t y = h.look_drop + h.lowered + 258;
  if (h.frame != 0) {
    // The glow and the gun share one jitter, so they shake as one; the mask on the frame keeps the
    // glow within pictures 2559 to 2562.
    const int32_t i = jitter(h, 3);
    const int32_t j = jitter(h, 3);
    weapon_tile(x + 154 + i, y - j, static_cast<int16_t>(SHRINKER_GLOW + (h.frame & 3)), GLOW_SHADE, 0, glow_palette);
    piece(h, x + 158 + i, y - j, static_cast<int16_t>((grower ? GROWER : SHRINKER) + 1));
    return;
  }
  const int32_t glow = 16 - (sine(players[h.player].weapon_cycle) >> 10);
  weapon_tile(x + 154, y, SHRINKER_GLOW_IDLE, static_cast<int8_t>(glow), 0, glow_palette);
  piece(h, x + 158, y, grower ? GROWER : SHRINKER);
}

void draw_devastator(const Hold& h) {
  const int32_t k = h.frame;
  const int32_t x = h.x0 - h.half_look;
  const int32_t y = h.look_drop + h.lowered;
  if (k == 0) {
    piece(h, x + 210, y + 238, DEVASTATOR);
    piece(h, x - 28, y + 240, DEVASTATOR, MIRRORED);
    return;
  }
  const int32_t c = entry(DEVASTATOR_RECOIL, k);
  const int16_t fired = k > 3 ? DEVASTATOR_FIRED : DEVASTATOR;
  // throw_hold picks the side that fires. With 1 at frame 3 the recoil is 24, so the right one
  // stands at x + 222, y + 262 while the left keeps its resting place.
  if (players[h.player].throw_hold == 1) {
    weapon_tile(x + 210 + c / 2, y + 238 + c, fired, GLOW_SHADE, 0, h.palette);
    piece(h, x - 28, y + 240, DEVASTATOR, MIRRORED);
  } else {
    weapon_tile(x - 28 - c / 2, y + 240 + c, fired, GLOW_SHADE, MIRRORED, h.palette);
    piece(h, x + 210, y + 238, DEVASTATOR);
  }
}

void draw_tripbomb(const Hold& h) {
  const int32_t k = h.frame;
  const int32_t x = h.x0 - h.half_look;
  if (k < 4) piece(h, x + 92, h.look_drop + h.lowered + 244, TRIPBOMB);
  // The hands jump down 56 rows at frame 7 and a further 8 with each frame after it.
  const int32_t y = h.look_drop + h.lowered + 259 + (k > 6 ? 8 * k : 0);
  const int16_t hand = static_cast<int16_t>(TRIPBOMB_HAND + k / 4);
  piece(h, x + 80, y, hand);
  piece(h, x + 102, y, hand, MIRRORED);
}

void draw_freezer(const Hold& h) {
  const int32_t k = h.frame;
  const int32_t x = h.x0 + 152 - h.half_look;
  const int32_t y = h.look_drop + h.lowered;
  if (k == 0) {
    piece(h, x, y + 261, FREEZER);
    return;
  }
  const int32_t i = jitter(h, 3);
  const int32_t j = jitter(h, 3);
  weapon_tile(x + i, y + 277 + j, FREEZER_FIRED, GLOW_SHADE, 0, h.palette);
  // The double remainder turns a negative frame into a valid index: -1 gives 5.
  weapon_tile(x + i, y + 251 + j, static_cast<int16_t>(FREEZER_FLAME + FREEZER_FLAMES[((k % 6) + 6) % 6]), GLOW_SHADE,
              0, h.palette);
}

void draw_remote(const Hold& h) {
  const int16_t tile = static_cast<int16_t>(REMOTE + entry(REMOTE_FRAMES, h.frame));
  piece(h, 102 - h.half_look, h.look_drop + h.lowered + 258, tile);
}

void draw_weapon(const Hold& h, int16_t weapon) {
  switch (weapon) {
    case WEAPON_KICK: return draw_kick(h);
    case WEAPON_PISTOL: return draw_pistol(h);
    case WEAPON_SHOTGUN: return draw_shotgun(h);
    case WEAPON_CHAINGUN: return draw_chaingun(h);
    case WEAPON_RPG: return draw_launcher(h);
    case WEAPON_PIPEBOMB: return draw_pipebomb(h);
    case WEAPON_SHRINKER: return draw_shrinker(h, false);
    case WEAPON_DEVASTATOR: return draw_devastator(h);
    case WEAPON_TRIPBOMB: return draw_tripbomb(h);
    case WEAPON_FREEZER: return draw_freezer(h);
    case WEAPON_REMOTE: return draw_remote(h);
    case WEAPON_GROWER: return draw_shrinker(h, true);
    default: return;
  }
}

bool draws_weapon_view(const PlayerState& p) {
  if (p.camera_sprite >= 0 || game_settings.active_camera >= 0 || p.behind_view) return false;
  // A frozen player passes even with extra at 0; he then counts as not alive, which drops the
  // knuckles, key card and stomp leg.
  return sprites[p.sprite].extra > 0 || frozen_player(p);
}

}  // namespace

void draw_weapon_view(int16_t player) {
  if (!valid_player(player) || !live_sprite(players[player].sprite)) return;
  const PlayerState& p = players[player];
  if (!draws_weapon_view(p)) return;
  const Hold h = hold_of(player);
  const bool alive = sprites[p.sprite].extra > 0;
  if (draw_exit_hand(h, p) || draw_knuckles(h, p, alive) || draw_tipping_hand(h, p) || draw_key_card(h, p, alive)) {
    return;
  }
  draw_stomp_leg(h, p, alive);
  draw_quick_kick(h, p);
  // The fists replace the weapon below xrepeat 40, and this return also leaves out the splats that
  // close the weapon's path.
  if (sprites[p.sprite].xrepeat < 40) {
    draw_fists(h, p);
    return;
  }
  // A prev_weapon of 0 or more wins over weapon, so that one stays in view until the field turns
  // negative.
  draw_weapon(h, p.prev_weapon >= 0 ? p.prev_weapon : p.weapon);
  draw_screen_splats(player);
}

void draw_screen_splats(int16_t player) {
  if (!valid_player(player)) return;
  const PlayerState& p = players[player];
  if (p.splat_timer == 0 || p.splat_count == 0) return;
  const int32_t turn = current_inputs[player].turn;
  // Keeps i below MAX_SPLATS, and a negative count draws nothing.
  const int32_t count = std::clamp<int32_t>(p.splat_count, 0, MAX_SPLATS);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t d = p.splat_timer + i;
    const int32_t x = p.splat_x[i] + (sine(64 * (d & 31)) >> 10) - turn;
    // When the timer falls by 1, a splat slides 4 rows down and the scale below shrinks by 512:
    // timer 8 and i 2 give 512 * 10 - 512 + 4096 = 8704 of 65536.
    const int32_t y = p.splat_y[i] - 4 * p.splat_timer + 200;
    const int16_t angle = static_cast<int16_t>(256 - (std::abs(sine(32 * (d & 63))) >> 5));
    put_tile(x, y, SPLAT, 0, 0, 2, whole_frame(), angle, 512 * d - 256 * i + 4096);
  }
}

void draw_screen_mask(int16_t player) {
  if (!valid_player(player) || !live_sprite(players[player].sprite)) return;
  const PlayerState& p = players[player];
  if (!p.scuba_on) return;
  const uint8_t palette = frozen_player(p) ? FROZEN_REMAP : floor_palette(p);
  const int32_t y = (game_settings.view_size >= 5 ? 192 : 200) - tile_height[SCUBA_MASK];
  // The halves stand at 43 and 277, each 117 from the middle column 160. The second adds the
  // mirror bit, 18 + 4 = 22, with a half turn.
  put_tile(43, y, SCUBA_MASK, 0, palette, 18, whole_frame());
  put_tile(277, y, SCUBA_MASK, 0, palette, 22, whole_frame(), HALF_TURN);
}

}  // namespace tolmar
