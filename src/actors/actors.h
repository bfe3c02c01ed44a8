#pragma once
// The game record beside every sprite slot, the one way the game creates
// sprites at run time, and the small picture queries every mover uses.
// Main thread only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "engine/world.h"

namespace tolmar {

// Saved games store this record byte for byte, so its layout is fixed.
struct ActorState {
  uint8_t floor_probe_countdown;  // ticks until 'fall' probes the floor again; 0 = now
  int16_t hit_weapon_picture;     // what last hit the actor; at creation the parent's picture
  int16_t hit_angle;
  int16_t hit_damage;             // pending hit's damage, -1 = none
  int16_t hit_owner;              // attacker of the last hit; at creation the parent
  int16_t move_result;            // clip result of the last script move, 0 = free
  int16_t saved_palette;          // remap restored by 'getlastpal'; other movers reuse it
  int16_t stay_sector;            // sector the actor must not leave, -1 = free
  int16_t shown_picture;          // picture the view drew this frame
  int16_t sleep_timer;            // ticks before an idle actor goes dormant
  int32_t floor_under;            // z grows downward
  int32_t ceiling_under;
  int32_t target_x;
  int32_t target_y;
  int32_t prev_x;                 // position at the start of the tick
  int32_t prev_y;
  int32_t prev_z;
  // Scripted actors: [0] counter, [1] move, [2] action ticks, [3] frame
  // offset, [4] action, [5] ai. Other movers use all six freely.
  int64_t script_temps[6];
};
static_assert(sizeof(ActorState) == 96);
static_assert(offsetof(ActorState, floor_probe_countdown) == 0);
static_assert(offsetof(ActorState, hit_weapon_picture) == 2 && offsetof(ActorState, hit_angle) == 4);
static_assert(offsetof(ActorState, hit_damage) == 6 && offsetof(ActorState, hit_owner) == 8);
static_assert(offsetof(ActorState, move_result) == 10 && offsetof(ActorState, saved_palette) == 12);
static_assert(offsetof(ActorState, stay_sector) == 14 && offsetof(ActorState, shown_picture) == 16);
static_assert(offsetof(ActorState, sleep_timer) == 18 && offsetof(ActorState, floor_under) == 20);
static_assert(offsetof(ActorState, ceiling_under) == 24 && offsetof(ActorState, target_x) == 28);
static_assert(offsetof(ActorState, target_y) == 32 && offsetof(ActorState, prev_x) == 36);
static_assert(offsetof(ActorState, prev_y) == 40 && offsetof(ActorState, prev_z) == 44);
static_assert(offsetof(ActorState, script_temps) == 48);

// Roles of script_temps for scripted actors.
inline constexpr int32_t TEMP_COUNTER = 0;
inline constexpr int32_t TEMP_MOVE = 1;
inline constexpr int32_t TEMP_ACTION_COUNT = 2;
inline constexpr int32_t TEMP_FRAME_OFFSET = 3;
inline constexpr int32_t TEMP_ACTION = 4;
inline constexpr int32_t TEMP_AI = 5;

inline constexpr int16_t LOCATOR_STATUS = 7;

extern ActorState actor_states[MAX_SPRITES];
// The script temps of a sprite's actor record: all six, or one of them.
inline int64_t* temps(int16_t i) { return actor_states[i].script_temps; }
inline int64_t& temp(int16_t i, int32_t n) { return actor_states[i].script_temps[n]; }

// Keeps the sprite's position as its start of the tick (for the view's
// interpolation), as every mover does first.
inline void record_start_of_tick(int16_t sprite) {
  actor_states[sprite].prev_x = sprites[sprite].x;
  actor_states[sprite].prev_y = sprites[sprite].y;
  actor_states[sprite].prev_z = sprites[sprite].z;
}

// Creates a sprite linked into the status list, then the sector list, and
// resets its ActorState; the owner (0..4095) lends its picture and its floor
// and ceiling heights. With no free slot, or a sector outside 0..1023, the
// game ends with " Too many sprites spawned." (-1 when a test's exit handler
// returns).
int16_t create_sprite(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t picture, int8_t shade,
                      uint8_t xrepeat, uint8_t yrepeat, int16_t angle, int16_t forward_velocity,
                      int16_t vertical_velocity, int16_t owner, int8_t status);

// No sprite slot is free. Cosmetic pieces (debris, glass, scraps) ask this
// first and are left out, rather than ending the game for want of a shard.
inline bool sprite_table_full() { return status_list_head[FREE_LIST] < 0; }

// The four header cells (strength, action, move, move flags) of the
// picture's script code, or null when the script gives it none.
const int64_t* actor_header_of(int16_t picture);
// Strength, initial action and move, and move flags from the sprite's
// header. A map sprite keeps its strength when the script gives no header,
// and its own move flags when it has any.
enum class HeaderFor { new_sprite, map_sprite };
void take_actor_header(int16_t sprite, HeaderFor who);

// Whether the picture is one of the set's.
template <size_t N>
bool picture_listed(const int16_t (&set)[N], int16_t picture) {
  return std::find(std::begin(set), std::end(set), picture) != std::end(set);
}

bool picture_is_enemy(int16_t picture);
bool sprite_is_enemy(const SpriteRecord& sprite);
bool picture_is_inventory(const SpriteRecord& sprite);
bool picture_is_wall_switch(int16_t sprite);
// First locator (status 7) with the tag as lotag, in the sector unless it is -1.
int16_t find_locator(int16_t tag, int16_t sector);
// The sound an enemy makes when it first notices the player; none at 0 health.
void play_first_sight_sound(int16_t sprite);

}  // namespace tolmar
