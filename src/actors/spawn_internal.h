#pragma once
// Shared by the spawning files of this folder only: the sprite being set up
// and the rules several picture families apply.
#include <cstdint>

#include "actors.h"
#include "engine/world.h"

namespace tolmar {

struct SpawnTarget {
  int16_t i;       // the sprite worked on
  int16_t parent;  // -1 for a map sprite
  bool map;

  SpriteRecord& s() const { return sprites[i]; }
  ActorState& a() const { return actor_states[i]; }
  const SpriteRecord& p() const { return sprites[parent]; }
  // The parent's picture, or -1 for a map sprite.
  int16_t parent_picture() const { return map ? static_cast<int16_t>(-1) : sprites[parent].picnum; }
};

// One draw of the simulation's generator: the new state >> 16.
int32_t spawn_draw();

bool single_player();
bool cooperative();

// Size 0 x 0: the renderer skips the sprite.
void hide_sprite(SpriteRecord& s);
// Hidden and moved to the list; the set-up ends there.
void hide_to(const SpawnTarget& t, int16_t status);
void to_status(const SpawnTarget& t, int16_t status);
// A single-player game drops sprites of a non-zero remap (hidden, list 5);
// true when it did.
bool single_player_rule(const SpawnTarget& t);
// A sprite above the skill level is dropped (hidden, list 5); true when it was.
bool skill_rule(const SpawnTarget& t);
// One more enemy in every player's level statistics.
void count_enemy();

// The families of pictures; each answers false for a picture not its own.
bool spawn_marker(const SpawnTarget& t);
bool spawn_pickup(const SpawnTarget& t);
bool spawn_prop(const SpawnTarget& t);
bool spawn_effect(const SpawnTarget& t);
bool spawn_builtin_enemy(const SpawnTarget& t);

}  // namespace tolmar
