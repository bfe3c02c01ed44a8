#pragma once
// Damage is never applied where it is caused: blasts, shots and crushers
// leave a pending hit in the victim's ActorState (what hit it, from where,
// how hard, whom to credit) and the victim's own mover or script takes it
// with apply_pending_hit. Here are the blast that hands out pending hits,
// their consumer, the crush test, the queue that bounds the corpses and the
// search for a sector's flash sprite. Main thread only, integer-exact.
#include <cstdint>

#include "engine/world.h"
#include "gamedef_tables.h"
#include "pictures.h"

namespace tolmar {

// Corpses kept; -1 for an empty slot. dead_body_limit (the script's) is the
// number of slots in use.
extern int16_t dead_body_queue[DEAD_BODY_LIMIT_MAX];
extern int16_t dead_body_next;

// Everything within the radius of the exploding sprite is hit: ceilings and
// walls through the hit reactions, sprites of the damageable lists with
// pending hits from the distance bands damage1..2 (far), 2..3, 3..4 (near).
// Draws the random generator once, and once more per damaged sprite.
void radius_damage(int16_t source, int32_t radius, int32_t damage1, int32_t damage2, int32_t damage3,
                   int32_t damage4);
// Takes the actor's pending hit from its health: the picture that hit it,
// or -1 when no hit was taken (a refused hit stays pending).
int16_t apply_pending_hit(int16_t actor);
// Whether the sprite is crushed between its floor and ceiling; tells the
// player so. A frozen sprite (remap 1) is hurt instead and never reported.
bool is_squished(int16_t sprite, int16_t player);
// Keeps the corpse, making the oldest of a full queue vanish.
void queue_dead_body(int16_t sprite);
// Empties the queue, as every level starts.
void reset_dead_body_queue();
// The first flash sprite (picture 1890) of the effects list in the sector, or -1.
int16_t find_sector_effect_sprite(int16_t sector);

// The cheap 3D distance between two sprites, with the height difference
// taken at a 16th.
int32_t sprite_distance_estimate(const SpriteRecord& a, const SpriteRecord& b);

}  // namespace tolmar
