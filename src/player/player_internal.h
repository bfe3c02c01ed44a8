#pragma once
// Small helpers the player files share: the player's sprite, his buttons for
// the tick, the screen tint, the inventory items and their charges, sounds
// at his sprite. For this folder only.
#include <cstdint>
#include <initializer_list>

#include "actors/actor_seams.h"
#include "actors/actor_services.h"
#include "actors/input_record.h"
#include "actors/player_record.h"
#include "actors/sound_voices.h"
#include "engine/world.h"

namespace tolmar {

// Button bits of the input record.
inline constexpr uint32_t BUTTON_JUMP = 1u << 0;
inline constexpr uint32_t BUTTON_CROUCH = 1u << 1;
inline constexpr uint32_t BUTTON_FIRE = 1u << 2;
inline constexpr uint32_t BUTTON_AIM_UP = 1u << 3;
inline constexpr uint32_t BUTTON_AIM_DOWN = 1u << 4;
inline constexpr uint32_t BUTTON_RUN = 1u << 5;
inline constexpr uint32_t BUTTON_LOOK_LEFT = 1u << 6;
inline constexpr uint32_t BUTTON_LOOK_RIGHT = 1u << 7;
inline constexpr int32_t BUTTON_WEAPON_SHIFT = 8;
inline constexpr uint32_t BUTTON_WEAPON_MASK = 15;
inline constexpr uint32_t BUTTON_STEROIDS = 1u << 12;
inline constexpr uint32_t BUTTON_LOOK_UP = 1u << 13;
inline constexpr uint32_t BUTTON_LOOK_DOWN = 1u << 14;
inline constexpr uint32_t BUTTON_NIGHT_VISION = 1u << 15;
inline constexpr uint32_t BUTTON_MEDKIT = 1u << 16;
inline constexpr uint32_t BUTTON_CENTER_VIEW = 1u << 18;
inline constexpr uint32_t BUTTON_HOLSTER = 1u << 19;
inline constexpr uint32_t BUTTON_INVENTORY_LEFT = 1u << 20;
inline constexpr uint32_t BUTTON_PAUSE = 1u << 21;
inline constexpr uint32_t BUTTON_QUICK_KICK = 1u << 22;
inline constexpr uint32_t BUTTON_MOUSE_AIMING = 1u << 23;
inline constexpr uint32_t BUTTON_HOLO = 1u << 24;
inline constexpr uint32_t BUTTON_JETPACK = 1u << 25;
inline constexpr uint32_t BUTTON_INVENTORY_RIGHT = 1u << 27;
inline constexpr uint32_t BUTTON_TURN_AROUND = 1u << 28;
inline constexpr uint32_t BUTTON_INVENTORY = 1u << 30;

// A sprite slot of the world that is in use.
inline bool sprite_in_use(int32_t sprite) {
  return sprite >= 0 && sprite < MAX_SPRITES && sprites[sprite].statnum >= 0 && sprites[sprite].statnum < MAX_STATUS;
}
inline bool sector_in_level(int32_t sector) { return sector >= 0 && sector < sector_count; }

// The buttons of the player's record for this tick; none while his input
// is locked.
inline uint32_t tick_buttons(int16_t player) {
  return players[player].input_lock > 0 ? 0 : current_inputs[player].buttons;
}

inline void set_tint(PlayerState& p, uint8_t red, uint8_t green, uint8_t blue, int32_t amount) {
  p.tint_color[0] = red;
  p.tint_color[1] = green;
  p.tint_color[2] = blue;
  p.tint_amount = amount;
}

// The charge of an inventory item 1..7; null for any other number.
int16_t* item_charge(PlayerState& p, int32_t item);
// Selects the first item of the order with a charge left, 0 when none has.
void select_first_charged(PlayerState& p, std::initializer_list<uint8_t> order);

inline bool sound_playing(int32_t sound) { return is_sound(sound) && sound_cache[sound].playing > 0; }
inline void play_at_player(int32_t sound, const PlayerState& p) { play_sprite_sound(sound, p.sprite); }
// Plays the sound at the player's sprite unless a voice of it plays.
inline void play_once_at_player(int32_t sound, const PlayerState& p) {
  if (!sound_playing(sound)) play_at_player(sound, p);
}
inline void stop_if_playing(int32_t sound) {
  if (sound_playing(sound)) stop_latest_voice_of_sound(sound);
}

}  // namespace tolmar
