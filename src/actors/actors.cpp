/*
 * Creates sprites and answers questions about what a picture stands for. A new sprite passes
 * through fixed stages: a slot is allocated, the sprite record is filled, the actor state beside
 * it is reset from that record, and the script header of its picture then supplies strength,
 * flags, action and move. The sprite and its state share one index, and slots are reused, so
 * whatever a stage leaves out keeps the value of the previous occupant. The picture tests combine
 * fixed lists with tables that the scripts fill.
 */
#include "actors.h"

#include <algorithm>
#include <iterator>

#include "actor_seams.h"
#include "engine/automap_bits.h"
#include "gamedef.h"
#include "pictures.h"
#include "sound_voices.h"

namespace tolmar {

ActorState actor_states[MAX_SPRITES];

namespace {

constexpr int16_t ENEMY_PICTURES[] = {
    675,  1267, 1550, 1680, 1681, 1682, 1715, 1725, 1741, 1742, 1744, 1820, 1880,
    1920, 1921, 1960, 2000, 2001, 2045, 2120, 2150, 2160, 2165, 2360, 2370, 2371,
    2372, 2373, 2374, 2375, 2376, 2377, 2420, 2630, 2710, 2760, 4740};
static_assert(std::size(ENEMY_PICTURES) == 37);

constexpr int16_t INVENTORY_PICTURES[] = {53, 55, 56, 57, 59, 61, 1348};

// Both ends belong to the range, so a single picture has the same number twice.
struct PictureRange {
  int16_t first;
  int16_t last;
};
constexpr PictureRange WALL_SWITCH_PICTURES[] = {
    {130, 130},   {132, 141},   {146, 149},   {162, 170},   {712, 713},   {860, 865},
    {1111, 1112}, {1122, 1123}, {1142, 1143}, {1155, 1156}};

bool valid_sprite_index(int32_t sprite) { return sprite >= 0 && sprite < MAX_SPRITES; }

// Eight flags to a byte, lowest bit first: n = 13 is bit 5 of byte 1.
bool bit_set(const uint8_t* bits, int32_t n) { return (bits[n >> 3] >> (n & 7)) & 1; }

void put_bit(uint8_t* bits, int32_t n, bool on) {
  uint8_t mask = static_cast<uint8_t>(1u << (n & 7));
  bits[n >> 3] = on ? (bits[n >> 3] | mask) : (bits[n >> 3] & ~mask);
}

// Leaves extra and hitag alone, as take_actor_header sets both for a new sprite whether or not its
// picture has a script.
void reset_sprite_fields(SpriteRecord& s, int32_t x, int32_t y, int32_t z, int16_t picture, int8_t shade,
                         uint8_t xrepeat, uint8_t yrepeat, int16_t angle, int16_t forward_velocity,
                         int16_t vertical_velocity, int16_t owner) {
  s.x = x;
  s.y = y;
  s.z = z;
  s.cstat = 0;
  s.picnum = picture;
  s.shade = shade;
  s.xrepeat = xrepeat;
  s.yrepeat = yrepeat;
  s.remap = 0;
  s.clipdist = 0;
  s.offset_x = 0;
  s.offset_y = 0;
  s.ang = angle;
  s.owner_sprite = owner;
  s.vel_x = forward_velocity;
  s.vel_y = 0;
  s.vel_z = vertical_velocity;
  s.lotag = 0;
}

// The record's reset; hit_angle keeps what the slot held. An owner outside
// the sprite table (never passed by the game) lends the new sprite's own
// values rather than reading past the table.
void reset_actor_state(int16_t index, int16_t owner) {
  ActorState& a = actor_states[index];
  // When the owner is not valid, the floor and ceiling heights are those the slot already held,
  // and the weapon picture is the new sprite's own.
  int16_t parent = valid_sprite_index(owner) ? owner : index;
  const SpriteRecord& s = sprites[index];
  a.prev_x = s.x;
  a.prev_y = s.y;
  a.prev_z = s.z;
  a.hit_weapon_picture = sprites[parent].picnum;
  a.hit_damage = -1;
  a.hit_owner = owner;
  a.floor_probe_countdown = 0;
  a.move_result = 0;
  a.saved_palette = 0;
  a.stay_sector = -1;
  a.shown_picture = 0;
  a.sleep_timer = 0;
  a.target_x = 0;
  a.target_y = 0;
  a.floor_under = actor_states[parent].floor_under;
  a.ceiling_under = actor_states[parent].ceiling_under;
  // The action and move temps are missing here because take_actor_header writes them next.
  a.script_temps[TEMP_COUNTER] = 0;
  a.script_temps[TEMP_ACTION_COUNT] = 0;
  a.script_temps[TEMP_FRAME_OFFSET] = 0;
  a.script_temps[TEMP_AI] = 0;
}

}  // namespace

int16_t create_sprite(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t picture, int8_t shade,
                      uint8_t xrepeat, uint8_t yrepeat, int16_t angle, int16_t forward_velocity,
                      int16_t vertical_velocity, int16_t owner, int8_t status) {
  int16_t index = -1;
  // A sector out of range is not passed to the allocator and ends in the same exit as a full
  // sprite table.
  if (sector >= 0 && sector < MAX_SECTORS) index = allocate_sprite(sector, status);
  if (index < 0) {
    exit_game_seam(" Too many sprites spawned.", GameExitCode::Failure);
    // Reached only when an installed exit handler returns, so callers under such a handler must
    // cope with -1.
    return -1;
  }
  reset_sprite_fields(sprites[index], x, y, z, picture, shade, xrepeat, yrepeat, angle, forward_velocity,
                      vertical_velocity, owner);
  // Has to follow the field reset, since the previous position is copied from the sprite's new
  // one.
  reset_actor_state(index, owner);
  take_actor_header(index, HeaderFor::new_sprite);
  // The sprite is on the automap from the start if its sector has been seen. The bit is written
  // either way, because a reused slot may still have it set.
  put_bit(automap_sprites_seen, index, bit_set(automap_sectors_seen, sector));
  return index;
}

// Strength, action and move are taken over for new and existing sprites alike, but an existing
// sprite keeps a hitag that is not zero: with header flags 3, a hitag of 5 stays and a hitag of 0
// becomes 3. Without a header the action and move are cleared, and only a new sprite loses its
// strength and hitag.
void take_actor_header(int16_t index, HeaderFor who) {
  SpriteRecord& s = sprites[index];
  ActorState& a = actor_states[index];
  const ScriptCell* h = actor_header_of(s.picnum);
  if (!h) {
    if (who == HeaderFor::new_sprite) {
      s.extra = 0;
      s.hitag = 0;
    }
    a.script_temps[TEMP_ACTION] = 0;
    a.script_temps[TEMP_MOVE] = 0;
    return;
  }
  s.extra = static_cast<int16_t>(h[ACTOR_HEADER_STRENGTH]);
  a.script_temps[TEMP_ACTION] = h[ACTOR_HEADER_ACTION];
  a.script_temps[TEMP_MOVE] = h[ACTOR_HEADER_MOVE];
  if (who == HeaderFor::new_sprite || (h[ACTOR_HEADER_FLAGS] != 0 && s.hitag == 0)) {
    s.hitag = static_cast<int16_t>(h[ACTOR_HEADER_FLAGS]);
  }
}

const int64_t* actor_header_of(int16_t picture) {
  ScriptCell header = (picture >= 0 && picture < MAX_TILES) ? actor_code_by_picture[picture] : 0;
  // Cell 0 means that the picture has no script. The second test makes sure the whole header lies
  // inside the script cells, so callers may read each of its fields.
  if (header <= 0 || header + ACTOR_HEADER_CELLS > SCRIPT_CELL_COUNT) return nullptr;
  return &script_cells[header];
}

bool picture_is_enemy(int16_t picture) {
  // The fixed list counts even when no script gives the picture a kind.
  if (picture_listed(ENEMY_PICTURES, picture)) return true;
  return picture >= 0 && picture < MAX_TILES && actor_kind_by_picture[picture] != 0;
}

bool sprite_is_enemy(const SpriteRecord& sprite) { return picture_is_enemy(sprite.picnum); }

bool picture_is_inventory(const SpriteRecord& sprite) { return picture_listed(INVENTORY_PICTURES, sprite.picnum); }

// Takes a sprite index, not a picture number, and answers false for an index outside the table.
bool picture_is_wall_switch(int16_t sprite) {
  if (!valid_sprite_index(sprite)) return false;
  int16_t picture = sprites[sprite].picnum;
  return std::any_of(std::begin(WALL_SWITCH_PICTURES), std::end(WALL_SWITCH_PICTURES),
                     [picture](PictureRange r) { return picture >= r.first && picture <= r.last; });
}

// A sector of -1 accepts the locator anywhere. If several match, the first in list order wins, and
// the guard ends the walk even if the links form a loop.
int16_t find_locator(int16_t tag, int16_t sector) {
  int32_t guard = 0;
  for (int16_t i = status_list_head[LOCATOR_STATUS]; valid_sprite_index(i) && guard < MAX_SPRITES;
       i = status_list_next[i], ++guard) {
    if (sprites[i].lotag == tag && (sector == -1 || sprites[i].sector_index == sector)) return i;
  }
  return -1;
}

void play_first_sight_sound(int16_t sprite) {
  if (!valid_sprite_index(sprite)) return;
  const SpriteRecord& s = sprites[sprite];
  // A sprite with no strength left makes no sound.
  if (s.extra <= 0) return;
  switch (s.picnum) {
    case GRAVEL_MITE_PICTURE: case GRAVEL_MITE_2_PICTURE: case GRAVEL_MITE_LYING_PICTURE:
    case GRAVEL_MITE_LEAPING_PICTURE: case GRAVEL_MITE_CURLED_PICTURE: case GRAVEL_MITE_CURLED_2_PICTURE:
    case GRAVEL_MITE_CURLED_3_PICTURE:
      play_sprite_sound(111, sprite);
      break;
    case HEAVY_PICTURE: case HEAVY_POSTED_PICTURE: play_sprite_sound(141, sprite); break;
    case SENTRY_PICTURE: play_sprite_sound(131, sprite); break;
    case LAMP_HOUND_PICTURE: case LAMP_HOUND_POSTED_PICTURE: play_sprite_sound(136, sprite); break;
    case PATROL_FLYER_PICTURE: play_sprite_sound(126, sprite); break;
    case SPOREHEAD_PICTURE: case BEAST_PICTURE: play_sprite_sound(121, sprite); break;
    case WICK_STALKER_PICTURE: case WICK_SQUAT_PICTURE: case WICK_POSTED_PICTURE: case WICK_TALL_PICTURE:
      play_sprite_sound(117, sprite);
      break;
    case CRAWLER_PICTURE: play_sprite_sound(26, sprite); break;
    case ROBOT_PICTURE: play_sprite_sound(146, sprite); break;
    case GIANT_MACHINE_PICTURE: play_global_sound(97); break;
    // The giants are heard everywhere instead of from their place, and remap 1 selects another
    // sound for this one and the next.
    case GIANT_BRUTE_PICTURE: play_global_sound(s.remap == 1 ? 102 : 294); break;
    case GIANT_HORNED_PICTURE: play_global_sound(s.remap == 1 ? 151 : 284); break;
    case GIANT_PICTURE: case GIANT_POSTED_PICTURE:
      // Here remap 1 adds a sound, and 371 plays in both cases.
      if (s.remap == 1) play_global_sound(342);
      play_global_sound(371);
      break;
    default: break;
  }
}

}  // namespace tolmar
