// Movement with collision for every mover, the floor and ceiling under an
// actor, and gravity for actors that do not run a 'fall'.
#include "actor_math.h"
#include "actors.h"
#include "gamedef.h"
#include "gamedef_tables.h"
#include "movement.h"
#include "movement_internal.h"
#include "pictures.h"
#include "weapon_routines.h"
#include "engine/clip_move.h"
#include "engine/geometry.h"
#include "engine/probes.h"
#include "engine/tiles.h"

namespace tolmar {

namespace {

// Turns a requested displacement into a position the level allows, and keeps actors settled on
// what lies below them. The mover slides a sprite horizontally first, turns enemies back from
// sectors closed to them, and only then tests the new height against floor_under and ceiling_under
// in the actor's state. It reads those two limits without computing them, so a floor probe or a
// fall has to run beforehand for the vertical test to match the sprite's place. The probe can
// itself call the mover, to push an actor off a sprite it may not stand on.
bool probes_floor(int16_t status) {
  return status == STATUS_ACTORS || status == STATUS_DORMANT || status == STATUS_PROJECTILES ||
         status == STATUS_STANDING || status == STATUS_PLAYERS;
}

// The order of the tests decides: an enemy with xrepeat above 60 gets 1024 whatever its picture,
// and 192 is left for enemies that no earlier test claims. A clipdist of 32 gives 128.
int32_t sprite_clip_radius(const SpriteRecord& s, bool enemy) {
  if (!enemy) return s.statnum == STATUS_PROJECTILES ? 8 : s.clipdist * 4;
  if (s.xrepeat > 60) return 1024;
  if (s.picnum == WICK_STALKER_PICTURE) return 292;
  if (s.picnum >= 0 && s.picnum < MAX_TILES && (actor_kind_by_picture[s.picnum] & 3) != 0) return s.clipdist * 4;
  return 192;
}

int16_t sector_lotag(int16_t sector) { return sector_in_world(sector) ? sectors[sector].lotag : 0; }

// Sectors that some enemies may not enter: water for most of them, and for
// one kind anything but its own ground.
bool sector_forbidden(const SpriteRecord& s, const ActorState& a, int16_t sector) {
  // A move that ends in no sector counts as forbidden, so an enemy is put back rather than left
  // outside the level.
  if (!sector_in_world(sector)) return true;
  // A stay_sector of -1 means no confinement; another value ties the actor to that one sector.
  if (a.stay_sector != -1 && a.stay_sector != sector) return true;
  int16_t lotag = sectors[sector].lotag;
  switch (s.picnum) {
    case GIANT_MACHINE_PICTURE: return lotag == 1;
    // With remap 0 it is held to sectors of lotag 3; with another remap only lotag 1 is closed to
    // it.
    case GIANT_BRUTE_PICTURE: return lotag == 1 || (s.remap == 0 && lotag != 3);
    case WICK_STALKER_PICTURE: return lotag == 1;
    case GRAVEL_MITE_PICTURE: return s.vel_z == 0 && lotag == 1;
    default: return false;
  }
}

// A projectile's floor may be its owner, a player, whom it passes through.
void floor_sprite_rules(int16_t i, int16_t under) {
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  const SpriteRecord& o = sprites[under];
  if ((o.cstat & SPRITE_ALIGN_MASK) != SPRITE_ALIGN_FACE) return;
  bool player_under = o.picnum == PLAYER_PICTURE;
  if ((sprite_is_enemy(o) && o.remap != 1) || (player_under && sprite_is_enemy(s))) {
    // Projectiles leave here, before the step back, and so keep the probed floor.
    if (s.statnum == STATUS_PROJECTILES) return;
    // Nothing stands on an enemy's head or lets an enemy stand on a player:
    // the actor steps back off.
    a.shown_picture = -4;
    s.vel_x = -256;
    move_sprite_clipped(i, -(cosine_of(s.ang) * 256) >> 14, -(sine_of(s.ang) * 256) >> 14, s.vel_z,
                        MOVER_CLIP_MASK);
  } else if (player_under && s.statnum == STATUS_PROJECTILES && s.owner_sprite == under) {
    // The probe reported the player's body as the floor. Putting the sector's own heights back
    // keeps a shot from being stopped vertically by the player who fired it.
    a.floor_under = sectors[s.sector_index].floor_height;
    a.ceiling_under = sectors[s.sector_index].ceiling_height;
  }
}

}  // namespace

int32_t gravity_in_sector(int16_t sector) {
  // The floor is tested first, so a sector with sky above and below gets 0 and not a sixth.
  if (floor_is_sky(sector)) return 0;
  if (ceiling_is_sky(sector) || sectors[sector].lotag == 2) return gravity_constant / 6;
  return gravity_constant;
}

void get_floor_ceiling_under(int16_t i) {
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  if (!sector_in_world(s.sector_index)) return;
  if (!probes_floor(s.statnum)) {
    a.floor_under = sectors[s.sector_index].floor_height;
    a.ceiling_under = sectors[s.sector_index].ceiling_height;
    return;
  }
  int32_t ceiling_hit = -1, floor_hit = -1;
  int32_t radius = s.statnum == STATUS_PROJECTILES ? 4 : 127;
  // Heights grow downward, so z - 256 starts the probe slightly above the sprite's own point.
  probe_floor_and_ceiling(s.x, s.y, s.z - 256, s.sector_index, &a.ceiling_under, &ceiling_hit, &a.floor_under,
                          &floor_hit, radius, MOVER_CLIP_MASK);
  HitTarget under = decode_hit_word(floor_hit);
  if (under.kind == HitKind::sprite && sprite_slot(under.index)) floor_sprite_rules(i, under.index);
}

void actor_fall(int16_t i) {
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  if (!sector_in_world(s.sector_index)) return;
  int32_t g = gravity_in_sector(s.sector_index);
  bool under_water = sectors[s.sector_index].lotag == 2;
  int16_t list = s.statnum;
  // Unlike get_floor_ceiling_under, projectiles take the plain sector heights here, and a sprite
  // found as the floor triggers no step back.
  if (list == STATUS_ACTORS || list == STATUS_DORMANT || list == STATUS_STANDING || list == STATUS_PLAYERS) {
    int32_t ceiling_hit = -1, floor_hit = -1;
    probe_floor_and_ceiling(s.x, s.y, s.z - 256, s.sector_index, &a.ceiling_under, &ceiling_hit, &a.floor_under,
                            &floor_hit, 127, MOVER_CLIP_MASK);
  } else {
    a.floor_under = sectors[s.sector_index].floor_height;
    a.ceiling_under = sectors[s.sector_index].ceiling_height;
  }
  if (s.z < a.floor_under - 256) {
    int32_t v = s.vel_z;
    // The limit is tested before gravity is added, so a dry fall can pass it for one tick: 6100
    // with g 176 becomes 6276, then 6144. Under water the speed settles at 3144 + g.
    v = under_water ? (v < 3123 ? v : 3144) + g : (v < 6144 ? v + g : 6144);
    s.vel_z = static_cast<int16_t>(v);
    s.z += s.vel_z;
    if (s.z < a.floor_under - 256) return;
  }
  // Reached on landing and also by a sprite already at or below its resting height, which is
  // lifted to 256 above the floor. Any vel_z it had is cleared without being applied.
  s.z = a.floor_under - 256;
  s.vel_z = 0;
}

int32_t move_sprite_clipped(int16_t i, int32_t dx, int32_t dy, int32_t dz, uint32_t cliptype) {
  if (!sprite_slot(i)) return 0;
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  bool enemy = sprite_is_enemy(s);
  if (s.statnum == STATUS_EFFECTS || (enemy && s.xrepeat < 4)) {
    s.x += drop_top_two_bits(dx);
    s.y += drop_top_two_bits(dy);
    s.z += drop_top_two_bits(dz);
    // Only the enemy is placed again through the engine; an effect sprite keeps its sector_index
    // here.
    if (enemy) set_sprite_position(i, s.x, s.y, s.z);
    return 0;
  }
  int32_t height = (s.picnum >= 0 && s.picnum < MAX_TILES) ? tile_height[s.picnum] : 0;
  // Clipping runs at a point above the sprite's foot: a tile 40 high at yrepeat 32 gives 2560
  // above it. It is a separate variable because the engine call may change it, while s.z must wait
  // for the height test below.
  int32_t probe_z = s.z - height * s.yrepeat * 2;
  int32_t old_x = s.x, old_y = s.y;
  int16_t sector = s.sector_index;
  // The engine advances by the velocity >> 14, so this moves at most half of
  // dx and dy: the movers' speeds are set for it.
  int32_t hit = move_with_clipping(&s.x, &s.y, &probe_z, &sector, dx << 13, dy << 13, sprite_clip_radius(s, enemy),
                                   1024, 1024, cliptype) & 0xFFFF;
  if (enemy && sector_forbidden(s, a, sector)) {
    // The clip call has already written the new x and y into the sprite, so both must be restored
    // by hand.
    s.x = old_x;
    s.y = old_y;
    // The stalker picks a new random heading whenever water stops it; the others, except the
    // hound, do so only on counts that leave 1 when divided by 4.
    if ((sector_lotag(sector) == 1 && s.picnum == WICK_STALKER_PICTURE) || ((a.script_temps[TEMP_COUNTER] & 3) == 1 && s.picnum != LAMP_HOUND_PICTURE)) {
      s.ang = static_cast<int16_t>((draw_random() >> 16) & 0x7FF);
    }
    set_sprite_position(i, old_x, old_y, s.z);
    // No sector is reported as 0, which still leaves the result nonzero and so distinct from a
    // free move.
    return CLIP_SECTOR + (sector < 0 ? 0 : sector);
  }
  // 768 of 2048 is a turn of 135 degrees away from the obstacle.
  if (enemy && (hit & HIT_WALL) && a.floor_probe_countdown == 0) s.ang = static_cast<int16_t>(s.ang + 768);
  if (sector_in_world(sector) && sector != s.sector_index) move_sprite_to_sector(i, sector);
  // Half of dz, in step with the halved horizontal move: 512 moves the sprite by 256.
  int32_t z = s.z + ((dz * 4) >> 3);
  if (a.ceiling_under < z && z <= a.floor_under) {
    s.z = z;
    return hit;
  }
  // A refused height does not undo the horizontal move. The hit word takes precedence over the
  // sector code when both apply.
  if (hit != 0) return hit;
  return CLIP_SECTOR + (sector < 0 ? 0 : sector);
}

bool move_sprite_forward(int16_t i, uint32_t cliptype) {
  // Needed because move_sprite_clipped returns 0 for a bad slot, which would read as a free move
  // here.
  if (!sprite_slot(i)) return false;
  const SpriteRecord& s = sprites[i];
  return move_sprite_clipped(i, (s.vel_x * cosine_of(s.ang)) >> 14, (s.vel_x * sine_of(s.ang)) >> 14, s.vel_z,
                             cliptype) == 0;
}

}  // namespace tolmar
