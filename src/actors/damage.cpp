/*
 * Deals blast damage and turns stored hits into lost health, in two stages. A blast first breaks
 * ceilings and walls, spreading from sector to sector, then walks the sprite lists; plain targets
 * go straight to the hit_sprite service, while the others get weapon, angle, damage and attacker
 * written into their ActorState. Health falls only when apply_pending_hit is called for that
 * sprite, which reads the record and sets hit_damage back to -1. A newer blast overwrites a hit
 * still waiting. The crush test feeds the same record for frozen sprites, and a ring of dead
 * bodies limits how many stay visible.
 */
#include "damage.h"

#include <algorithm>
#include <iterator>

#include "actor_math.h"
#include "actor_services.h"
#include "actors.h"
#include "game_settings.h"
#include "movement.h"
#include "movement_internal.h"
#include "pictures.h"
#include "player_record.h"
#include "player_screen.h"
#include "sprite_walk.h"
#include "engine/clip_move.h"
#include "engine/geometry.h"
#include "engine/probes.h"
#include "runtime/util.h"

namespace tolmar {

// A ring of sprite numbers, -1 where no body has been queued. Only the first dead_body_limit
// entries are used.
int16_t dead_body_queue[DEAD_BODY_LIMIT_MAX];
int16_t dead_body_next = 0;

namespace {

// The queue starts empty, not full of sprite 0.
[[maybe_unused]] const bool DEAD_BODY_QUEUE_EMPTY = (reset_dead_body_queue(), true);

constexpr int16_t CRUSH_SAFE_SECTOR_TAG = 23;

// Blast order of the lists: standing objects and players before the
// dormant actors and effects.
constexpr int16_t BLAST_LISTS[] = {0, 1, 6, 10, 12, 2, 5};
// Breakables on the damageable lists that take the plain handling.
constexpr int16_t PLAIN_BREAKABLES[] = {908, 910, 951, 978, 990};
// Considered by a blast even when neither their blocking nor their hittable bit is set.
constexpr int16_t ALWAYS_DAMAGEABLE[] = {2566, 901, 902, 1518};
// These take the damage but keep their speed.
constexpr int16_t NEVER_PUSHED[] = {1960, 1975, 2360, 2630, 2710, 2760, 4740};
// These get the hit_sprite call in addition to the stored damage.
constexpr int16_t REACTING_TO_BLASTS[] = {753, 869, 901, 902, 1294, 1312, 1317, 1321, 1323, 1325, 1334, 1336,
                                         1353, 1395, 3450, 4864};
constexpr int16_t HARD_PUSHING_WEAPONS[] = {26, 981, 1079, 1238, 1247, 1670, 2605};

int32_t distance_between(int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz) {
  // Heights are sixteen times finer than map units, so a height difference of 16384 counts as
  // 1024.
  return approx_distance_3d(ax - bx, ay - by, (az - bz) >> 4);
}

int32_t manhattan(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  // Cheaper than a true distance and longer on diagonals: a point 300 by 400 away counts as 700,
  // not 500, so blasts reach walls in a diamond shape.
  return wrap_abs32(ax - bx) + wrap_abs32(ay - by);
}

// The sectors a blast reaches, each listed once, visited breadth first.
struct BlastSectors {
  int16_t list[MAX_SECTORS];
  int32_t count = 0;

  bool contains(int16_t sector) const {
    // Newest first, as neighbours tend to have been added lately. add itself does not look for
    // duplicates; the caller must ask first.
    for (int32_t i = count - 1; i >= 0; --i) {
      if (list[i] == sector) return true;
    }
    return false;
  }
  void add(int16_t sector) {
    if (count < MAX_SECTORS) list[count++] = sector;
  }
};

// The ceiling breaks when its first wall's start, or the point two walls
// further, lies within the radius.
void blast_ceiling(const SpriteRecord& src, int16_t sector, int32_t radius) {
  const Sector& sec = sectors[sector];
  // z grows downward, so a ceiling above the source gives a negative number and passes. Only one
  // far enough below is left out.
  if ((sec.ceiling_height - src.z) >> 8 >= radius) return;
  int16_t w0 = sec.first_wall;
  if (!wall_in_range(w0)) return;
  if (manhattan(walls[w0].x, walls[w0].y, src.x, src.y) < radius) {
    actor_services().hit_ceiling(sector);
    return;
  }
  int16_t w1 = walls[w0].next_point;
  int16_t w2 = wall_in_range(w1) ? walls[w1].next_point : -1;
  if (wall_in_range(w2) && manhattan(walls[w2].x, walls[w2].y, src.x, src.y) < radius) {
    actor_services().hit_ceiling(sector);
  }
}

// Walls whose start lies within the radius: their far sectors join the
// list, and a wall the blast sees from halfway to it breaks.
void blast_walls(int16_t source, int16_t sector, int32_t radius, BlastSectors& reached, int16_t* probe_sector) {
  const Sector& sec = sectors[sector];
  for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) {
    if (!wall_in_range(w)) break;
    const SpriteRecord& src = sprites[source];
    const Wall& wall = walls[w];
    if (manhattan(wall.x, wall.y, src.x, src.y) >= radius) continue;
    int16_t far = wall.other_sector;
    // Distance alone decides this, with no sight test, so the blast spreads through openings it
    // cannot see.
    if (sector_in_world(far) && !reached.contains(far)) reached.add(far);
    if (!wall_in_range(wall.next_point)) continue;
    const Wall& end = walls[wall.next_point];
    // The wall's middle, then halfway from there to the source. For a wall from (0,0) to (200,0)
    // and a source at (100,400) the probe lies at (100,200), clear of the wall itself.
    int32_t x = (((wall.x + end.x) >> 1) + src.x) >> 1;
    int32_t y = (((wall.y + end.y) >> 1) + src.y) >> 1;
    find_sector_of_point(x, y, probe_sector);
    if (*probe_sector < 0) continue;
    if (test_line_of_sight(x, y, src.z, *probe_sector, src.x, src.y, src.z, src.sector_index)) {
      actor_services().hit_wall(source, static_cast<int16_t>(w), wall.x, wall.y, src.z, src.picnum);
    }
  }
}

void blast_ceilings_and_walls(int16_t source, int32_t radius) {
  // On the stack: a wall broken by the blast may set off another blast.
  BlastSectors reached;
  reached.add(sprites[source].sector_index);
  int16_t probe_sector = 0;
  // The list grows while it is walked. It ends because a sector joins only once.
  for (int32_t cursor = 0; cursor < reached.count; ++cursor) {
    int16_t sector = reached.list[cursor];
    blast_ceiling(sprites[source], sector, radius);
    blast_walls(source, sector, radius, reached, &probe_sector);
  }
}

// The band a distance falls in, with its bounds; equal bounds are parted
// by raising the upper one for the rest of the blast.
struct Bands {
  // Bounds from the outer edge inwards: the far third of the radius draws between the first two,
  // the near third between the last two.
  int32_t damage[4];
  int32_t near_limit;
  int32_t middle_limit;

  int16_t draw_damage(int32_t distance) {
    int32_t band = distance < near_limit ? 2 : distance < middle_limit ? 1 : 0;
    int32_t& low = damage[band];
    int32_t& high = damage[band + 1];
    // Equal bounds would make the span 0 and the remainder below a division by zero. With both at
    // 100 the upper becomes 101 and the draw gives 100.
    if (low == high) high = static_cast<int32_t>(static_cast<uint32_t>(high) + 1u);
    int32_t v = static_cast<int32_t>(draw_random() >> 16);
    int32_t span = static_cast<int32_t>(static_cast<uint32_t>(high) - static_cast<uint32_t>(low));
    // The upper bound itself is not reached: bounds 75 and 100 give 75 to 99.
    return static_cast<int16_t>(static_cast<uint32_t>(low) + static_cast<uint32_t>(v % span));
  }
};

// No damage is worked out here; hit_sprite decides what happens. Only enemies need a clear line to
// the source, so other plain targets are reached through walls.
void plain_blast_hit(int16_t source, int16_t i, int32_t radius, int32_t height_offset) {
  const SpriteRecord& src = sprites[source];
  const SpriteRecord& s = sprites[i];
  if (src.picnum == SHRINK_BLAST_PICTURE && !(s.cstat & (SPRITE_BLOCKS_MOVEMENT | SPRITE_HITTABLE))) return;
  if (sprite_distance_estimate(src, s) >= radius) return;
  if (sprite_is_enemy(s) && !test_line_of_sight(s.x, s.y, s.z + height_offset, s.sector_index, src.x, src.y,
                                                src.z + height_offset, src.sector_index)) {
    return;
  }
  actor_services().hit_sprite(static_cast<uint16_t>(i), source);
}

bool blast_skips(int16_t source, int16_t i) {
  const SpriteRecord& src = sprites[source];
  const SpriteRecord& s = sprites[i];
  if (i == source || s.extra < 0) return true;
  bool candidate = picture_listed(ALWAYS_DAMAGEABLE, s.picnum) || sprite_is_enemy(s) ||
                   (s.cstat & (SPRITE_BLOCKS_MOVEMENT | SPRITE_HITTABLE));
  if (!candidate) return true;
  // A shrink blast spares its owner and whatever is already 23 or smaller, except the brute
  // picture.
  if (src.picnum == SHRINK_BLAST_PICTURE && s.picnum != BRUTE_PICTURE &&
      (i == src.owner_sprite || s.xrepeat <= 23)) {
    return true;
  }
  return src.picnum == BOUNCING_BOMB_PICTURE && i == src.owner_sprite;
}

// The owner of the blast is credited, and a player caught looking through
// a camera is brought back to his own view first.
void credit_blast(int16_t source, int16_t i) {
  if (sprites[i].picnum == BLAST_PICTURE) return;
  int16_t owner = sprites[source].owner_sprite;
  // An owner outside the table or on no active list gets no credit, and the previous hit_owner
  // stays.
  if (!sprite_slot(owner) || sprites[owner].statnum >= MAX_STATUS) return;
  // A player's sprite keeps his player number in vel_y.
  if (sprites[i].picnum == PLAYER_PICTURE) end_camera_view(sprites[i].vel_y);
  actor_states[i].hit_owner = owner;
}

void damaging_blast_hit(int16_t source, int16_t i, int32_t radius, Bands& bands) {
  const SpriteRecord& src = sprites[source];
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  // The tests come before the damage draw, so a target that is skipped, too far or hidden uses up
  // no random number there.
  if (blast_skips(source, i)) return;
  // For a player the distance is taken at eye height, above the sprite's own z.
  int32_t measured_z = s.picnum == PLAYER_PICTURE ? s.z - PLAYER_EYE_HEIGHT : s.z;
  int32_t distance = distance_between(src.x, src.y, src.z, s.x, s.y, measured_z);
  if (distance >= radius) return;
  // Both ends are raised, 2048 at the target and 3072 at the source, so the line does not run
  // along the floor.
  if (!test_line_of_sight(s.x, s.y, s.z - 2048, s.sector_index, src.x, src.y, src.z - 3072, src.sector_index)) return;
  // Points from the source to the target, so a push along it drives the target away.
  a.hit_angle = static_cast<int16_t>(angle_of_vector(s.x - src.x, s.y - src.y));
  if (src.picnum == SHRINK_BLAST_PICTURE) {
    // The shrinker's blast only marks what it touched; it deals nothing.
    a.hit_weapon_picture = SHRINK_BLAST_PICTURE;
    // Zero is a pending hit, unlike -1, so apply_pending_hit still reports the shrink weapon.
    if (src.extra == 0) a.hit_damage = 0;
  } else {
    bool grown = src.picnum == ROCKET_PICTURE && s.extra > 0;
    a.hit_weapon_picture = grown ? ROCKET_PICTURE : BLAST_PICTURE;
    a.hit_damage = bands.draw_damage(distance);
    if (!picture_listed(NEVER_PUSHED, s.picnum)) {
      // Backward speed is dropped first: at -50, a source with extra 100 gives 400, not 350.
      s.vel_x = static_cast<int16_t>(std::max<int32_t>(s.vel_x, 0) + 4 * src.extra);
    }
    if (picture_listed(REACTING_TO_BLASTS, s.picnum)) actor_services().hit_sprite(static_cast<uint16_t>(i), source);
  }
  credit_blast(source, i);
}

void blast_sprites(int16_t source, int32_t radius, Bands& bands) {
  // Drawn once for the blast, from -4096 to 4095, and shared by every sight test on plain enemies.
  int32_t height_offset = static_cast<int32_t>((draw_random() >> 16) & 0x1FFF) - 4096;
  for (int16_t list : BLAST_LISTS) {
    StatusListWalk walk(list);
    for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
      if (!sector_in_world(sprites[i].sector_index)) continue;
      // Lists 0, 2 and 5 are plain as a whole; on the others the picture decides.
      bool plain = list == 0 || list == 2 || list == 5 || picture_listed(PLAIN_BREAKABLES, sprites[i].picnum);
      if (plain) {
        plain_blast_hit(source, i, radius, height_offset);
      } else {
        damaging_blast_hit(source, i, radius, bands);
      }
    }
  }
}

void push_player(PlayerState& p, const ActorState& a) {
  // A hit of 10 gives a factor of 20, or 40 for the hard pushers. The unsigned sums below wrap
  // instead of overflowing.
  int32_t k = picture_listed(HARD_PUSHING_WEAPONS, a.hit_weapon_picture) ? 4 * a.hit_damage : 2 * a.hit_damage;
  p.vel_x = static_cast<int32_t>(static_cast<uint32_t>(p.vel_x) +
                                 static_cast<uint32_t>(cosine_of(a.hit_angle)) * static_cast<uint32_t>(k));
  p.vel_y = static_cast<int32_t>(static_cast<uint32_t>(p.vel_y) +
                                 static_cast<uint32_t>(sine_of(a.hit_angle)) * static_cast<uint32_t>(k));
}

bool is_player_sprite(int16_t sprite) { return sprite_slot(sprite) && sprites[sprite].picnum == PLAYER_PICTURE; }

int16_t apply_hit_to_player(int16_t actor) {
  SpriteRecord& s = sprites[actor];
  ActorState& a = actor_states[actor];
  // Shrinking still works on an invulnerable player.
  if (game_settings.invulnerable && a.hit_weapon_picture != SHRINK_BLAST_PICTURE) return -1;
  int16_t owner = a.hit_owner;
  // Any player's sprite as attacker counts here, the victim's own included.
  if (owner >= 0 && is_player_sprite(owner) && game_settings.game_mode == 1 && game_settings.friendly_fire == 0) {
    return -1;
  }
  s.extra = static_cast<int16_t>(s.extra - a.hit_damage);
  int16_t p = s.vel_y;
  // On a kill, health stops at 0 and the killer is noted. A freezer shot skips this, so its health
  // may stay below 0 and no killer is set.
  if (owner >= 0 && s.extra <= 0 && a.hit_weapon_picture != FREEZER_SHOT_PICTURE) {
    s.extra = 0;
    if (valid_player(p)) {
      players[p].killer_sprite = owner;
      // Only another player is noted as the last attacker, not the victim himself.
      if (is_player_sprite(owner) && sprites[owner].vel_y != p) players[p].last_attacker = sprites[owner].vel_y;
      a.hit_owner = players[p].sprite;
    }
  }
  // Must come before hit_damage is cleared, since the push is scaled by it.
  if (valid_player(p)) push_player(players[p], a);
  a.hit_damage = -1;
  return a.hit_weapon_picture;
}

int16_t apply_hit_to_other(int16_t actor) {
  SpriteRecord& s = sprites[actor];
  ActorState& a = actor_states[actor];
  // Something already shrunk below 24 does not react to a shrink hit again.
  if (a.hit_damage == 0 && a.hit_weapon_picture == SHRINK_BLAST_PICTURE && s.xrepeat < 24) return -1;
  s.extra = static_cast<int16_t>(s.extra - a.hit_damage);
  // The attacker replaces the owner only where the owner was a sprite in use; a negative mark,
  // such as the crane's for a held player, stays.
  if (s.picnum != PATROL_FLYER_PICTURE && sprite_slot(s.owner_sprite) &&
      sprites[s.owner_sprite].statnum < MAX_STATUS) {
    s.owner_sprite = a.hit_owner;
  }
  a.hit_damage = -1;
  return a.hit_weapon_picture;
}

}  // namespace

int32_t sprite_distance_estimate(const SpriteRecord& a, const SpriteRecord& b) {
  return distance_between(a.x, a.y, a.z, b.x, b.y, b.z);
}

void radius_damage(int16_t source, int32_t radius, int32_t damage1, int32_t damage2, int32_t damage3,
                   int32_t damage4) {
  if (!sprite_slot(source) || sprites[source].statnum == FREE_LIST) return;
  const SpriteRecord& src = sprites[source];
  if (!sector_in_world(src.sector_index)) return;
  bool breaks_nothing =
      src.picnum == SHRINK_BLAST_PICTURE || (src.picnum == ROCKET_PICTURE && src.xrepeat <= 10);
  if (!breaks_nothing) blast_ceilings_and_walls(source, radius);
  // A radius of 1000 gives limits of 333 and 666. The caller passes the damages in order from the
  // rim to the centre.
  Bands bands{{damage1, damage2, damage3, damage4}, radius / 3, (2 * radius) / 3};
  blast_sprites(source, radius, bands);
}

// Returns the picture of the weapon that hit, or -1 for no hit. A sprite with negative extra
// cannot be hurt, and its pending hit is thrown away.
int16_t apply_pending_hit(int16_t actor) {
  if (!sprite_slot(actor)) return -1;
  ActorState& a = actor_states[actor];
  if (a.hit_damage < 0 || sprites[actor].extra < 0) {
    a.hit_damage = -1;
    return -1;
  }
  if (sprites[actor].picnum == PLAYER_PICTURE) return apply_hit_to_player(actor);
  return apply_hit_to_other(actor);
}

bool is_squished(int16_t sprite, int16_t player) {
  if (!sprite_slot(sprite)) return false;
  SpriteRecord& s = sprites[sprite];
  if (s.picnum == PLAYER_PICTURE && game_settings.no_clip) return false;
  if (!sector_in_world(s.sector_index)) return false;
  const Sector& sec = sectors[s.sector_index];
  if (sec.lotag == CRUSH_SAFE_SECTOR_TAG) return false;
  int32_t gap = sec.floor_height - sec.ceiling_height;
  bool frozen = s.remap == 1;
  // Frozen sprites break under a wider gap, 8192 against 3072, but not in a sector with a negative
  // lotag.
  bool crushed = frozen ? (gap < 8192 && sec.lotag >= 0) : gap < 3072;
  if (!crushed) return false;
  show_player_quote(player, 10);
  if (sprite_is_enemy(s)) s.vel_x = 0;
  if (frozen) {
    // A frozen sprite is hurt by the crush instead, on every test.
    actor_states[sprite].hit_weapon_picture = CRUSH_PICTURE;
    // Only stored here; the health is lost at the sprite's next apply_pending_hit.
    actor_states[sprite].hit_damage = 1;
    return false;
  }
  return true;
}

void queue_dead_body(int16_t sprite) {
  if (!sprite_slot(sprite)) return;
  // With no bodies allowed the new one is hidden at once by its zero size; the sprite itself is
  // not deleted.
  if (dead_body_limit <= 0) {
    sprites[sprite].xrepeat = 0;
    sprites[sprite].yrepeat = 0;
    return;
  }
  int32_t limit = std::min<int32_t>(dead_body_limit, DEAD_BODY_LIMIT_MAX);
  // The limit may have shrunk since the last call, which would leave the index past the end.
  if (dead_body_next < 0 || dead_body_next >= limit) dead_body_next = 0;
  int16_t oldest = dead_body_queue[dead_body_next];
  // The slot may have been reused since; whatever sits there now vanishes,
  // as saved games and demos expect.
  if (sprite_slot(oldest)) sprites[oldest].xrepeat = 0;
  dead_body_queue[dead_body_next] = sprite;
  // With a limit of 3 the fourth body lands in entry 0 and hides the first.
  dead_body_next = static_cast<int16_t>((dead_body_next + 1) % limit);
}

void reset_dead_body_queue() {
  std::fill(std::begin(dead_body_queue), std::end(dead_body_queue), static_cast<int16_t>(-1));
  dead_body_next = 0;
}

int16_t find_sector_effect_sprite(int16_t sector) {
  int32_t guard = 0;
  // The guard ends the walk even if the list's links form a loop.
  for (int16_t i = status_list_head[STATUS_EFFECTS]; sprite_slot(i) && guard <= MAX_SPRITES;
       i = status_list_next[i], ++guard) {
    if (sprites[i].picnum == EXPLOSION_PICTURE && sprites[i].sector_index == sector) return i;
  }
  return -1;
}

}  // namespace tolmar
