#pragma once
// The movers of the status lists that the game tick runs, in its fixed
// order, beside the dormant actors' wake-up (movement.h) and the sector
// effectors' mover (effectors.h). Each runs once per tick while the game is
// not paused. The mover of the active actors first deletes a sprite outside
// the world or of zero width, then runs its picture's built-in behaviour
// and, for most pictures, its script with the nearest player and his
// distance. Main thread only.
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

}  // namespace tolmar
