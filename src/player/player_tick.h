#pragma once
// A player's part of the game tick: the special keys, run for every player
// of the chain, paused or not, and the player's update from his input
// record of the tick, run while the game is not paused: the floor and
// ceiling under him, damage and armour, death and the frags, the level
// exits, every countdown of his record, his movement and his weapons. Every
// machine of a game runs it alike: it draws only the simulation's random
// generator. Main thread only.
#include <cstdint>

namespace tolmar {

void player_special_keys(int16_t player);
void player_tick(int16_t player);

// The per-tick countdowns of the player's record; true when the rest of
// his tick is skipped (the knuckle crack runs).
bool tick_player_timers(int16_t player);
// Grey tint, health 0, the sprite hidden and broken into debris (unless
// the invulnerability setting is on).
void kill_player_instantly(int16_t player);
// The drowning damage of the tick, and the armour's share of what the
// player lost since the last tick.
void reduce_player_health(int16_t player);

}  // namespace tolmar
