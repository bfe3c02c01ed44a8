#pragma once
// The sector module: the operations that sectors perform by their low tag
// (doors, lifts, elevators, sliding and swinging doors, warp elevators,
// bridges, pistons, turntables, shuttles), and how players act on the level:
// the use action of every player after his update, wall and sprite
// switches, key-card pads, combination locks, and the tags that a switch
// fires (activators, lock activators, shade cyclers, effectors, force
// fields, master switches, respawn triggers). The moving parts themselves
// run in sector_anims.h. Main thread only, inside the game tick.
#include <cstdint>

#include "engine/world.h"

namespace tolmar {

// Bits of a sector's low tag above its operation kind (bits 0..13).
inline constexpr uint16_t SECTOR_TAG_LOCKED = 0x4000;  // the use key cannot operate it
inline constexpr uint16_t SECTOR_TAG_OPEN = 0x8000;    // the sector's second state (a door open)

// When set, the next sector sound does nothing but clear it.
extern uint8_t mute_next_sector_sound;

// Performs the operation of the sector's kind once, on behalf of the sprite
// (a player's sprite, an activator, an effector, a scripted actor), whose
// place the sector's sounds come from.
void trigger_sector_by_tag(int16_t sector, int16_t actor);
// The kinds the use key may operate, and those it operates in the sector
// the player stands in when it finds nothing else (on the low byte).
bool sector_tag_is_usable(int32_t tag);
bool sector_tag_is_usable_inside(int32_t tag);

// The use action of one player for this tick: touch triggers of his sector,
// the Open key, viewscreens, the money cheat.
void player_use(int16_t player);

enum class SwitchKind : uint8_t { wall = 0, sprite = 1 };
// Presses the wall or sprite switch for the player; true when the press
// took effect. The player's timers press a key-card pad again when the card
// is in, and shots press the switches they hit.
bool press_switch(int16_t player, int16_t index, SwitchKind kind);
// Whether walls of the picture act as switches without changing picture.
bool picture_is_door_wall(int16_t picture);
// Fires a tag for the player (-1 none).
void fire_activators_by_tag(int16_t tag, int16_t player);
// Fires the activators standing in the sector, or operates the sector
// itself when it has none.
void activate_sector(int16_t sector, int16_t actor);
// Whether an activator of the tag stands in a sector that is still moving.
bool activators_in_motion(int16_t tag);
// Switches the force-field walls of the tag (-1 all) on or off; a shuttle
// (the sprite) switching one off unlinks it from its tag.
void toggle_force_fields(int16_t sprite, int16_t tag);
void arm_master_switches(int16_t tag);
void trigger_respawns(int16_t tag);
// The player's move touched a wall (0x8000 + wall) or sprite (0xC000 +
// sprite): force fields hurt and push back.
void touch_force_field(int16_t player, uint16_t clip);

// Puts the sector module's routines into the slots that the actors call.
void install_sector_routines();

}  // namespace tolmar
