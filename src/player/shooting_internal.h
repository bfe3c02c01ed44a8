#pragma once
// What the shot files share: where a shot starts, the aim, the hit ray and
// the small sprites it leaves. For the shooting files only.
#include <cstdint>

#include "engine/world.h"

namespace tolmar {

// The origin and direction of one shot, and who fires it.
struct Shot {
  int16_t shooter = -1;  // sprite
  int16_t picture = 0;
  int16_t player = -1;   // the player whose sprite fires, -1 for an actor
  int16_t sector = -1;
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  int32_t angle = 0;
};

// What a hit ray met.
struct RayResult {
  int16_t sector = -1;
  int16_t wall = -1;
  int16_t sprite = -1;
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
};

// High 16 bits of one step of the simulation's generator.
int32_t shot_draw();
// 100 - pitch - slope_pitch: the player's aim against the level.
int32_t level_aim(int16_t player);
// Where a sprite's aim point is: its z less its picture's height at its
// width's scale.
int32_t target_height(const SpriteRecord& target);
// The 2D estimate between two sprites, plus one: never zero.
int32_t sprite_gap(const SpriteRecord& a, const SpriteRecord& b);
// The muzzle glow of an enemy that can still be hurt.
void light_shooter(int16_t shooter);
// The sprite a player's shot aims at, or -1.
int16_t aim_for(const Shot& shot);
// Casts the shot's ray with the vertical speed, the shooter's own blocking
// bits off while it runs.
RayResult cast_shot_ray(const Shot& shot, int32_t z, int32_t vertical_speed);
// The wall's direction.
int32_t wall_angle(int16_t wall);
// A wall whose lower part was hit counts as its other side's when the hit
// lies at or below the far floor.
int16_t wall_taking_low_hit(int16_t wall, int32_t hit_z);
// Whether an effector of the kind stands in the sector.
bool sector_has_effector_kind(int16_t sector, int16_t kind);
// Wall marks (holes, splats) go only on plain walls: no tags, no force field,
// not a one-way wall, in untagged sectors on both sides with no effector of
// kind 13 behind.
bool wall_takes_marks(int16_t wall, int16_t hit_sector);
// Spawns a puff from the sprite.
int16_t spawn_puff(int16_t from);

// The hit-ray shots.
void shoot_kick(Shot& shot);
void shoot_bullet(Shot& shot);
void shoot_grower(Shot& shot);
void shoot_wall_splat(Shot& shot);
void shoot_tripbomb_laser(Shot& shot);

}  // namespace tolmar
