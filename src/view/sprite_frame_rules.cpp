// The rules of sprite animation by picture, and the direction frames.
#include "view/sprite_frame_rules.h"

#include <algorithm>
#include <iterator>

#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/interpreter.h"
#include "actors/movement.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/game_clock.h"
#include "engine/sprite_shape.h"
#include "engine/tables.h"
#include "engine/tiles.h"
#include "view/frame_view.h"
#include "view/sprite_frames.h"
#include "view/view_common.h"

namespace tolmar {

namespace {

// Hidden while the content lock is on.
constexpr int16_t CONTENT_LOCKED[] = {
    568,  577,  603,  693,  753,  768,  769,  774,  779,  869,  963,  964,  965,  1280, 1289,
    1294, 1298, 1306, 1312, 1317, 1321, 1323, 1324, 1325, 1334, 1335, 1336, 1347, 1358, 1359,
    1395, 2254, 2300, 2301, 2302, 2303, 2304, 2305, 2307, 2308, 2309, 3450, 4427, 4470, 4498,
    4545, 4557, 4560, 4561, 4562, 4591, 4592, 4864, 4866, 4871, 4872, 4874, 4946, 4947, 4957,
};
constexpr int16_t BODY_PIECES[] = {1520, 1528, 1536, 1768, 1772, 1776, 2201, 2205,
                                   2209, 2245, 2250, 2255, 2260, 2265, 2286};
constexpr int16_t SCRAPS[] = {2390, 2391, 2392, 2393, 2394, 2395, 2396, 2397, 2400, 2404, 2408, 2412, 2416};
constexpr int16_t BRIGHT[] = {1625, 1641, 1646, 1656, 2219, 2333, 2536};
constexpr int16_t LOCKED_WHEN_REMAP_2[] = {1233, 1234, 4389, 4410, 4411, 4460, 4461};
constexpr int16_t FOOTPRINTS_AND_POOLS[] = {550, 672, 673, 674, 1226};
constexpr int16_t UNSHADED[] = {925, 926, 1007, 1008, 1009, 1046};
constexpr int16_t PLAIN_SHADE_16[] = {952, 546, 547, 548, 549};
// A shade of 127 on these survives the first pass; other values give way to the sector's shade.
constexpr int16_t KEEP_SHADE_127[] = {550, 672, 673, 674, 1226, 4389};
constexpr int16_t MARKERS[] = {RESPAWN_MARKER_PICTURE, RESPAWN_MARKER_SECOND_PICTURE, RESPAWN_MARKER_THIRD_PICTURE};
constexpr int16_t NIGHT_VISION_REMAP_ONLY[] = {100, 1646, 2448, 2605};
constexpr int16_t FLAMES[] = {2270, 2271, 2310, 2311};

constexpr int16_t DEMO_CAMERA_KIND = 27;
constexpr int16_t DEMO_CAMERA_ON = 12;
constexpr int16_t DEMO_CAMERA_OFF = 11;
constexpr uint16_t CENTRED = 0x80;
constexpr int16_t CRAWLER_LAST = 2377;
constexpr int8_t DIM_SHADE = 16;
constexpr uint8_t GLOWING_REMAP = 6;
constexpr uint8_t LOCKED_REMAP = 2;
constexpr int16_t BROKEN_CAMERA_PICTURE = 351;

int32_t clock_now() { return game_clock.load(std::memory_order_relaxed); }

// Shade is a signed byte: -125 - 6 = -131 cast straight would wrap to 125 and turn a bright piece
// dark, while the clamp holds it at -128.
int8_t clamp_shade(int32_t shade) { return static_cast<int8_t>(std::clamp(shade, -128, 127)); }

// Under an open sky the ceiling lights the sprite, elsewhere the floor does. A shade of -127 or
// -128 becomes FULL_BRIGHT, and an entry without a valid sector keeps its own shade.
int8_t sector_shade_of(const VisibleSprite& t) {
  if (!valid_sector(t.sector_index)) return t.shade;
  const Sector& sec = sectors[t.sector_index];
  const int8_t shade = (sec.ceiling_flags & SURFACE_PARALLAX) ? sec.ceiling_shade : sec.floor_shade;
  return shade < -126 ? FULL_BRIGHT : shade;
}

const SpriteRecord* owner_of(const SpriteRecord& s) {
  return live_sprite(s.owner_sprite) ? &sprites[s.owner_sprite] : nullptr;
}

bool first_person_view_of(int16_t q) {
  const PlayerState& p = players[q];
  return !p.behind_view && game_settings.active_camera < 0 && !drawing_reflection;
}

int32_t toward_view(const VisibleSprite& t, const View& v) { return angle_of_vector(t.x - v.x, t.y - v.y); }

// The picture of a scrap or body piece by its frame counter; a crate's
// scraps show what the crate was.
int32_t piece_picture(const VisibleSprite& t, const SpriteRecord& s, const ActorState& a) {
  // Here the sprite's vel_y is not a speed but the picture to show; a negative value falls back to
  // the scrap frames picked by the counter.
  if (a.hit_weapon_picture == CRATE_PICTURE && s.picnum == PROP_SCRAP_PICTURE) {
    return s.vel_y >= 0 ? s.vel_y : PROP_SCRAP_PICTURE + a.script_temps[TEMP_COUNTER];
  }
  return t.picnum + a.script_temps[TEMP_COUNTER];
}

bool frame_empty(int64_t picture) { return picture < 0 || picture >= MAX_TILES || tile_width[picture] == 0; }

// Takes 64 bits so that a sum built from script values is tested before it is narrowed to the
// 16-bit picnum, where a large number could wrap into a valid tile.
void set_picture(VisibleSprite& t, int64_t picture) {
  if (picture >= 0 && picture < MAX_TILES)
    t.picnum = static_cast<int16_t>(picture);
  else
    hide(t);
}

void piece_rules(VisibleSprite& t, const SpriteRecord& s, const ActorState& a, bool body) {
  if (body) {
    if (game_settings.adult_lock) hide(t);
    // Has to come before the subtraction below: a glowing piece ends at -120 - 6 = -126, whatever
    // shade the sector gave it.
    if (t.remap == GLOWING_REMAP) t.shade = -120;
  }
  set_picture(t, piece_picture(t, s, a));
  t.shade = clamp_shade(t.shade - 6);
  apply_floor_remap(t);
}

// Flames on a burning owner; a player's own flames stay out of his eyes.
void flame_rules(VisibleSprite& t, const SpriteRecord& s, const View& v) {
  const SpriteRecord* owner = owner_of(s);
  t.shade = FULL_BRIGHT;
  if (!owner || (owner->picnum != BURNABLE_PICTURE && owner->picnum != SECOND_BURNABLE_PICTURE)) {
    if (valid_sector(t.sector_index)) t.z = sectors[t.sector_index].floor_height;
  }
  if ((s.picnum != FLAME_PICTURE && s.picnum != SECOND_FLAME_PICTURE) || !owner || owner->picnum != PLAYER_PICTURE) return;
  const int16_t q = owner->vel_y;
  if (valid_player(q) && q == viewed_player && first_person_view_of(q)) {
    hide(t);
    return;
  }
  // The angle is taken from the old position before x and y are replaced. The flame then sits on
  // the owner, shifted slightly toward the view so it draws in front of the body.
  const int32_t b = angle_of_vector(v.x - t.x, v.y - t.y);
  t.x = owner->x + (cosine_at(b) >> 10);
  t.y = owner->y + (sine_at(b) >> 10);
  t.ang = static_cast<int16_t>(b);
}

// A copy of its owner's look, for the fading afterimage.
void afterimage_rules(VisibleSprite& t, const SpriteRecord& s) {
  const SpriteRecord* owner = owner_of(s);
  if (!owner) return;
  const bool own_eyes = valid_player(viewed_player) && s.owner_sprite == players[viewed_player].sprite &&
                        game_settings.active_camera < 0 && !drawing_reflection && !players[viewed_player].behind_view;
  if (own_eyes) {
    t.owner_sprite = -1;
    return;
  }
  if (owner->cstat & SPRITE_INVISIBLE) return;
  // shown_picture is what was stored when the owner was last animated: this frame's picture if the
  // owner came earlier in the list, otherwise an older one.
  set_picture(t, actor_states[s.owner_sprite].shown_picture);
  t.remap = owner->remap;
  t.shade = owner->shade;
  t.ang = owner->ang;
  t.cstat = owner->cstat | SPRITE_TRANSLUCENT;
}

// The beam of a shrinker blast hides when it points away from the view.
void beam_rules(VisibleSprite& t, const SpriteRecord& s) {
  const SpriteRecord* owner = owner_of(s);
  if (s.statnum != STATUS_EFFECTS || !owner || !valid_player(viewed_player)) return;
  const PlayerState& p = players[viewed_player];
  if (!live_sprite(p.sprite)) return;
  const SpriteRecord& eye = sprites[p.sprite];
  const int32_t to_owner = angle_of_vector(owner->x - s.x, owner->y - s.y);
  const int32_t viewer_to_owner = angle_of_vector(owner->x - eye.x, owner->y - eye.y);
  // Brings the difference into -1024..1023, so the wrap at 2048 does not matter: 100 - 1900 gives
  // 248 and not -1800. Beyond 512 either way is more than a quarter turn.
  const int32_t turn = ((to_owner - viewer_to_owner + 1024) & 2047) - 1024;
  if ((turn > 512 || turn < -512) && point_distance_estimate(s.x, s.y, owner->x, owner->y) < point_distance_estimate(eye.x, eye.y, owner->x, owner->y)) hide(t);
}

void tripwire_rules(VisibleSprite& t, const SpriteRecord& s) {
  if (valid_sector(t.sector_index) && sectors[t.sector_index].lotag == 2) t.remap = 8;
  if (const SpriteRecord* owner = owner_of(s)) t.z = owner->z - 768;
  const bool night = valid_player(viewed_player) && players[viewed_player].night_vision_on;
  if (display_mode_2567 == 2 && !night) hide(t);
  t.shade = FULL_BRIGHT;
}

void shell_rules(VisibleSprite& t, const SpriteRecord& s, const ActorState& a) {
  const int64_t count = a.script_temps[TEMP_COUNTER];
  if (s.picnum == SHELL_PICTURE) set_picture(t, SHELL_PICTURE + (count & 1));
  // Both flips are cleared first, since a flip left in the entry would otherwise stay on. Counts 0
  // and 1 then turn the shell both ways, 2 turns it vertically, and other counts leave it
  // unflipped.
  t.cstat &= static_cast<uint16_t>(~(SPRITE_FLIP_X | SPRITE_FLIP_Y));
  if (count == 0 || count == 1)
    t.cstat |= SPRITE_FLIP_X | SPRITE_FLIP_Y;
  else if (count == 2)
    t.cstat |= SPRITE_FLIP_Y;
}

void viewscreen_rules(VisibleSprite& t, const SpriteRecord& s) {
  if (current_camera_sprite < 0 || !live_sprite(s.owner_sprite)) return;
  if (actor_states[s.owner_sprite].script_temps[TEMP_COUNTER] != 1) return;
  // A broken camera: static, flipped at random.
  t.picnum = BROKEN_CAMERA_PICTURE;
  const uint16_t r = presentation_random();
  t.cstat = static_cast<uint16_t>((t.cstat & ~(SPRITE_FLIP_X | SPRITE_FLIP_Y)) | (r & (SPRITE_FLIP_X | SPRITE_FLIP_Y)));
  t.xrepeat = static_cast<uint8_t>(t.xrepeat + 8);
  t.yrepeat = static_cast<uint8_t>(t.yrepeat + 8);
}

}  // namespace

// The entry stays in the list with zero size rather than being removed, so the others keep their
// index while the loops run.
void hide(VisibleSprite& t) { t.xrepeat = t.yrepeat = 0; }

// 1152 is a half turn (1024) plus half of one eighth (128), which centres each eighth on its
// direction. An entry facing the view squarely gives 0; one turned the same way as the view gives
// 1152 >> 8 = 4, its back.
int32_t facing_index(const VisibleSprite& t, int16_t view_angle) { return ((t.ang + 1152 - view_angle) >> 8) & 7; }

int32_t five_view_frame(VisibleSprite& t, int32_t k) {
  // With k in 0..7, directions 5, 6 and 7 become pictures 3, 2 and 1 mirrored.
  if (k > 4) {
    t.cstat |= SPRITE_FLIP_X;
    return 8 - k;
  }
  t.cstat &= static_cast<uint16_t>(~SPRITE_FLIP_X);
  return k;
}

int32_t seven_view_frame(VisibleSprite& t, int32_t toward) {
  const int32_t turn = (t.ang - toward + 1152) & 2046;
  // 3085 / 2^19 is close to 12 / 2048, so this counts twelfths of a turn without a division. A
  // turn of 1188 gives 6, the last unmirrored picture; 1190 gives 7, shown as picture 5 mirrored;
  // 2046 gives 12, shown as picture 0.
  const int32_t k = (turn * 3085) >> 19;
  if (turn < 1189) {
    t.cstat &= static_cast<uint16_t>(~SPRITE_FLIP_X);
    return k;
  }
  t.cstat |= SPRITE_FLIP_X;
  return 12 - k;
}

void apply_floor_remap(VisibleSprite& t) {
  if (valid_sector(t.sector_index) && sectors[t.sector_index].floor_remap != 0)
    t.remap = sectors[t.sector_index].floor_remap;
}

// Long: one case per picture family of the first pass.
void shade_entry(VisibleSprite& t, const View& v) {
  // The families are tested in order and the first match ends the pass, so moving a test can
  // change which rule wins. An entry without a live sprite is left as listed.
  if (!live_sprite(t.owner_sprite)) return;
  const SpriteRecord& s = sprites[t.owner_sprite];
  const int16_t p = s.picnum;
  if (picture_listed(MARKERS, p)) {
    if (!game_settings.show_markers) hide(t);
    return;
  }
  if (p >= WALL_SPLAT_FIRST_PICTURE && p <= WALL_SPLAT_LAST_PICTURE) {
    if (game_settings.adult_lock) {
      hide(t);
      t.shade = DIM_SHADE;
    } else {
      t.shade = t.remap == GLOWING_REMAP ? FULL_BRIGHT : DIM_SHADE;
    }
    return;
  }
  if (picture_listed(UNSHADED, p)) return;
  if (picture_listed(PLAIN_SHADE_16, p)) {
    t.shade = DIM_SHADE;
    return;
  }
  if (picture_listed(KEEP_SHADE_127, p)) {
    if (t.shade != 127) t.shade = sector_shade_of(t);
    return;
  }
  if (p == TURNING_BREAKABLE_PICTURE) {
    const int32_t k = five_view_frame(t, facing_index(t, v.angle));
    if (const SpriteRecord* owner = owner_of(s)) set_picture(t, int64_t{owner->picnum} + k);
    t.shade = sector_shade_of(t);
    return;
  }
  if (p >= CRAWLER_PICTURE && p <= CRAWLER_LAST) {
    t.shade = sector_shade_of(t);
    return;
  }
  // Wall-aligned sprites, living enemies and players keep the shade they brought; an enemy loses
  // that claim when its extra drops to zero.
  const bool lit_own =
      (t.cstat & SPRITE_ALIGN_WALL) || (sprite_is_enemy(s) && s.extra > 0) || s.statnum == STATUS_PLAYERS;
  if (!lit_own) t.shade = sector_shade_of(t);
}

bool early_rules(VisibleSprite& t, const SpriteRecord& s) {
  const int16_t p = s.picnum;
  if (game_settings.adult_lock && picture_listed(CONTENT_LOCKED, p)) {
    hide(t);
    // False makes animate_entry stop at once, so a locked entry is neither moved nor recorded in
    // shown_picture.
    return false;
  }
  if (p == LIGHTNING_STRIKE_PICTURE) t.shade = FULL_BRIGHT;
  if (p == EFFECTOR_PICTURE) {
    if (s.lotag == DEMO_CAMERA_KIND && game_settings.demo_state == DEMO_RECORDING) {
      t.picnum = (clock_now() & 8) ? DEMO_CAMERA_ON : DEMO_CAMERA_OFF;
      t.cstat |= CENTRED;
    } else {
      hide(t);
    }
  }
  return true;
}

// False ends the entry after it has been placed but before the frame, shadow, night vision and
// picture rules.
bool rules_before_frame(VisibleSprite& t, const SpriteRecord& s) {
  switch (s.picnum) {
    case TRIPBOMB_PICTURE:
      return false;
    case SHRINKER_AMMO_PICTURE:
      // The masked clock times 16 runs from 0 to 2032, one trip round the 2048-step sine table
      // every 128 ticks, so the item pulses smoothly between bright and dark.
      t.shade = static_cast<int8_t>(sine_by_angle[(clock_now() & 127) * 16] >> 10);
      return false;
    case SHRINK_BLAST_PICTURE:
      // This changes the base tile, to which choose_action_frame may still add an action frame;
      // hence true. Each of the four pictures lasts 16 ticks.
      t.picnum = static_cast<int16_t>(SHRINK_BLAST_PICTURE + ((clock_now() >> 4) & 3));
      return true;
    default:
      return true;
  }
}

void choose_action_frame(VisibleSprite& t, const SpriteRecord& s, const ActorState& a, const ActionChoice& action,
                         const View& v) {
  if (!valid_tile(s.picnum) || actor_code_by_picture[s.picnum] == 0) return;
  int64_t act = a.script_temps[TEMP_ACTION], frame = a.script_temps[TEMP_FRAME_OFFSET];
  if (action.from_player_start) {
    const int64_t* header = actor_header_of(PLAYER_PICTURE);
    act = header ? header[ACTOR_HEADER_ACTION] : 0;
    frame = 0;
  }
  if (act == 0 || !valid_definition(act, ACTION_DEF_CELLS)) {
    if (drawing_reflection) t.cstat |= SPRITE_FLIP_X;
    return;
  }
  const ScriptCell* cells = &script_cells[act];
  const int64_t first = cells[0], views = cells[2];
  // Numbers the script can make anything of are checked before they pick a tile.
  constexpr int64_t LIMIT = MAX_TILES;
  // Bounding all three keeps views * frame and the sum below well inside 64 bits. A script value
  // beyond these limits hides the entry instead of picking a stray tile.
  if (views < 0 || views > LIMIT || first < -LIMIT || first > LIMIT || frame < -LIMIT || frame > LIMIT) {
    hide(t);
    return;
  }
  int32_t k = 0;
  switch (views) {
    case 2:
      k = ((t.ang + 128 - v.angle) >> 8) & 1;
      break;
    case 3:
    case 4:
      // Steps of 128 masked to 8 values repeat after half a turn. Steps 4..7 fold back mirrored: 6
      // becomes picture 1 with the flip on.
      k = ((t.ang + 128 - v.angle) >> 7) & 7;
      if (k > 3) {
        t.cstat |= SPRITE_FLIP_X;
        k = 7 - k;
      } else {
        t.cstat &= static_cast<uint16_t>(~SPRITE_FLIP_X);
      }
      break;
    case 5:
      // Unlike facing_index this measures from the line of sight to the entry, so an actor at the
      // screen's edge shows the side really turned to the viewer.
      k = five_view_frame(t, ((t.ang - toward_view(t, v) + 1152) >> 8) & 7);
      break;
    case 7:
      k = seven_view_frame(t, toward_view(t, v));
      break;
    case 8:
      k = facing_index(t, v.angle);
      t.cstat &= static_cast<uint16_t>(~SPRITE_FLIP_X);
      break;
    default:
      break;
  }
  // t.picnum still holds the base tile here. With first 10, k 2, base 1000, views 5 and frame 1
  // the tile is 1017; if that is empty the search tries 1012, which keeps the direction and drops
  // one frame.
  int64_t picture = first + k + t.picnum + views * frame;
  // An empty frame falls back, frame by frame, toward the first.
  if (views > 0) {
    while (frame_empty(picture) && picture - views > 0) picture -= views;
  }
  set_picture(t, picture);
}

bool keeps_shade_in_night_vision(int16_t picture) { return picture_listed(NIGHT_VISION_REMAP_ONLY, picture); }

// Long: one case per picture family of the table.
void picture_rules(VisibleSprite& t, const SpriteRecord& s, const ActorState& a, const View& v) {
  const int16_t p = s.picnum;
  if (picture_listed(BODY_PIECES, p)) return piece_rules(t, s, a, true);
  if (picture_listed(SCRAPS, p)) return piece_rules(t, s, a, false);
  if (picture_listed(FLAMES, p)) return flame_rules(t, s, v);
  if (picture_listed(LOCKED_WHEN_REMAP_2, p) && game_settings.adult_lock && t.remap == LOCKED_REMAP) hide(t);
  if (picture_listed(BRIGHT, p)) t.shade = FULL_BRIGHT;
  if (picture_listed(FOOTPRINTS_AND_POOLS, p)) {
    if (t.remap == GLOWING_REMAP) t.shade = FULL_BRIGHT;
    if (game_settings.adult_lock && t.remap == LOCKED_REMAP) hide(t);
    return;
  }
  switch (p) {
    case SUPER_HEALTH_PICTURE:
      t.z -= 1024;
      t.shade = FULL_BRIGHT;
      break;
    case VIEWSCREEN_PICTURE:
    case SECOND_VIEWSCREEN_PICTURE:
      viewscreen_rules(t, s);
      break;
    case MACHINE_PICTURE:
      set_picture(t, MACHINE_PICTURE + a.script_temps[TEMP_ACTION_COUNT]);
      break;
    case CAMERA_PICTURE:
    case CRITTER_PICTURE:
      // Counting from p rather than t.picnum discards any action frame chosen before.
      set_picture(t, int64_t{p} + five_view_frame(t, facing_index(t, v.angle)));
      break;
    case BUBBLE_PICTURE:
      if (valid_sector(t.sector_index)) {
        const Sector& sec = sectors[t.sector_index];
        if (sec.floor_tile == SLIME_SURFACE_PICTURE)
          t.remap = 7;
        else if (sec.floor_remap != 0)
          t.remap = sec.floor_remap;
      }
      break;
    case FIREBALL_PICTURE:
      t.shade = FULL_BRIGHT;
      // The sprite's own shade serves as the frame counter, halved: a shade of 6 moves three
      // pictures on.
      set_picture(t, int64_t{t.picnum} + (s.shade >> 1));
      break;
    case WATER_SPLASH_PICTURE:
      set_picture(t, WATER_SPLASH_PICTURE + a.script_temps[TEMP_MOVE]);
      break;
    case WADING_PICTURE: {
      const int32_t k = five_view_frame(t, facing_index(t, v.angle));
      set_picture(t, WADING_PICTURE + k + (a.script_temps[TEMP_COUNTER] < 4 ? 5 : 0));
      if (const SpriteRecord* owner = owner_of(s)) t.shade = owner->shade;
      break;
    }
    case PLAYER_BODY_PICTURE:
      t.z += 6144;
      break;
    case EXPLOSION_PICTURE:
      t.shade = FULL_BRIGHT;
      // Drawing an explosion also writes shared state: the viewer's visibility, a flash lasting
      // until 32 ticks ahead and a palette change. This is repeated on each frame in which the
      // explosion gets this far.
      if (valid_player(viewed_player)) players[viewed_player].visibility = -127;
      flash_until_clock = clock_now() + 32;
      palette_changed = 1;
      break;
    case PATROL_FLYER_PICTURE: {
      const int32_t k = seven_view_frame(t, toward_view(t, v));
      const int64_t counter = a.script_temps[TEMP_FRAME_OFFSET];
      set_picture(t, k + ((counter >= 65 || counter <= -65) ? BANKING_FLYER_PICTURE : PATROL_FLYER_PICTURE));
      break;
    }
    case SHRINKER_SPARK_PICTURE:
      set_picture(t, SHRINKER_SPARK_PICTURE + ((clock_now() >> 4) & 3));
      t.shade = FULL_BRIGHT;
      break;
    case SHELL_PICTURE:
    case BIG_SHELL_PICTURE:
      shell_rules(t, s, a);
      break;
    case TRIPBOMB_BEAM_PICTURE:
      tripwire_rules(t, s);
      break;
    case SHELL_BURST_PICTURE:
      beam_rules(t, s);
      break;
    case ROCKET_PICTURE:
      set_picture(t, ROCKET_PICTURE + seven_view_frame(t, toward_view(t, v)));
      t.shade = FULL_BRIGHT;
      break;
    case AFTERIMAGE_PICTURE:
      // Runs after the shared steps, so the owner's picture, remap and shade replace whatever they
      // set.
      afterimage_rules(t, s);
      break;
    default:
      break;
  }
}

}  // namespace tolmar
