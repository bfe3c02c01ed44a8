#pragma once
// The movers of the status lists that the game tick runs, in its fixed
// order, beside the dormant actors' wake-up (movement.h) and the sector
// effectors' mover (effectors.h). Each runs once per tick while the game is
// not paused. Each walks its list from the head, taking a sprite's
// successor before handling it, so a handler may delete the sprite or move
// it to another list. The mover of the active actors first deletes a sprite
// outside the world or of zero width, then runs its picture's built-in
// behaviour and, for most pictures, its script with the nearest player and
// his distance. The projectiles' mover flies every shot one tick and ends it
// in its impact. Main thread only.
#include <cstdint>

namespace tolmar {

// Status 1.
void move_active_actors();
// Status 4.
void move_projectiles();
// Status 9.
void carry_through_transports();
// Status 10.
void move_player_sprites();
// Status 12.
void move_falling_sprites();
// Status 5.
void move_effect_sprites();
// Status 6.
void update_standing_objects();
// Status 11.
void move_ambient_sound_sprites();
// Status 13, before the players' updates.
void update_dummy_players();
// The shade cyclers, on every second tick.
void run_shade_cyclers();

struct SpriteRecord;
// In a game of one, the enemies' cheat: mode 1 hides the sprite (false: it
// does nothing more this tick), mode 2 makes it solid again.
bool apply_enemy_cheat(SpriteRecord& s);

}  // namespace tolmar
