#pragma once
// What the sector module's files share: range checks on the world tables,
// walks over the sprite lists, the pictures and tags it decides by. This
// folder's own header.
#include <cstdint>

#include "actors/actors.h"
#include "actors/pictures.h"
#include "actors/sound_voices.h"
#include "actors/sprite_walk.h"
#include "actors/tick_state.h"
#include "engine/world.h"

namespace tolmar {

inline bool sector_ok(int32_t s) { return s >= 0 && s < sector_count && s < MAX_SECTORS; }
inline bool wall_ok(int32_t w) { return w >= 0 && w < wall_count_total && w < MAX_WALLS; }
inline bool sprite_ok(int32_t i) { return i >= 0 && i < MAX_SPRITES; }
inline bool sprite_in_use(int32_t i) { return sprite_ok(i) && sprites[i].statnum >= 0 && sprites[i].statnum < MAX_STATUS; }

// The first sprite of the status list, or of the sector's list, for which
// the test holds; -1 for none.
template <typename F>
int16_t first_linked_sprite(int16_t first, const int16_t* next_of, F test) {
  int16_t found = -1;
  for_each_linked_sprite(first, next_of, [&](int16_t i) {
    if (found < 0 && test(i)) found = i;
  });
  return found;
}
template <typename F>
int16_t first_in_status(int16_t status, F test) {
  if (status < 0 || status >= MAX_STATUS) return -1;
  return first_linked_sprite(status_list_head[status], status_list_next, test);
}
template <typename F>
int16_t first_in_sector(int16_t sector, F test) {
  if (sector < 0 || sector >= MAX_SECTORS) return -1;
  return first_linked_sprite(sector_list_head[sector], sector_list_next, test);
}

inline int64_t& temp_of(int16_t sprite, int32_t n) { return actor_states[sprite].script_temps[n]; }

// Bits of a sector's low tag beside its operation kind.
inline constexpr int32_t SECTOR_KIND_MASK = 0x3FFF;
inline constexpr int32_t LOW_BYTE = 0xFF;
inline int32_t low_byte(int16_t tag) { return tag & LOW_BYTE; }
inline void toggle_open_bit(Sector& sec) { sec.lotag = static_cast<int16_t>(sec.lotag ^ 0x8000); }
inline bool open_bit(const Sector& sec) { return (sec.lotag & 0x8000) != 0; }

// Status lists the module walks.
inline constexpr int16_t STATUS_INERT = 0;
inline constexpr int16_t STATUS_SECTOR_EFFECTORS = 3;
inline constexpr int16_t STATUS_ACTIVATORS = 8;
inline constexpr int16_t STATUS_MASTER_SWITCHES = 6;
inline constexpr int16_t STATUS_RESPAWNS = 11;
inline constexpr int16_t STATUS_LIVE_ACTORS = 1;

// Sector effector kinds the module starts or reads (their low tags).
inline constexpr int16_t KIND_TURNTABLE = 0;
inline constexpr int16_t KIND_SWINGING_DOOR = 11;
inline constexpr int16_t KIND_FADING_LIGHT = 12;
inline constexpr int16_t KIND_SLIDING_DOOR = 15;
inline constexpr int16_t KIND_WARP_ELEVATOR = 17;
inline constexpr int16_t KIND_STEPPING_LIFT = 18;
inline constexpr int16_t KIND_BRIDGE = 20;
inline constexpr int16_t KIND_DELAYED_MOVE = 21;
inline constexpr int16_t KIND_PISTON_FOLLOWER = 22;
inline constexpr int16_t KIND_CONVEYOR = 24;
inline constexpr int16_t KIND_PISTON = 25;
inline constexpr int16_t KIND_SHUTTLE = 30;
inline constexpr int16_t KIND_TWO_HEIGHT_FLOOR = 31;
inline constexpr int16_t KIND_TWO_HEIGHT_CEILING = 32;
inline constexpr int16_t KIND_SECOND_CONVEYOR = 34;
inline constexpr int16_t KIND_SHOOTER = 36;

// Effector temps by their number.
inline constexpr int32_t T0 = 0;
inline constexpr int32_t T1 = 1;
inline constexpr int32_t T2 = 2;
inline constexpr int32_t T3 = 3;
inline constexpr int32_t T4 = 4;

inline bool is_effector(int16_t i) {
  return sprite_in_use(i) && sprites[i].picnum == EFFECTOR_PICTURE && sprites[i].statnum == STATUS_SECTOR_EFFECTORS;
}

// Sounds of the sector module.
inline constexpr int32_t MAX_SOUND = 449;
inline bool sound_ok(int32_t sound) { return sound >= 0 && sound <= MAX_SOUND; }
// The game's count of the sound's voices (0 for a number that is no sound).
inline int32_t voices_of(int32_t sound) { return sound_ok(sound) ? sound_cache[sound].playing : 0; }

}  // namespace tolmar
