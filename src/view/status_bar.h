#pragma once
// The status bar under the view (view size 5 and up), the compact display
// over the view (view size 4), the frag bar at the top in games against
// others, and the inventory strip. The full bar keeps what it last showed
// and redraws only the fields whose values changed, clearing each one's
// rectangle with the bar's own picture first. Main thread only.
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

inline constexpr int16_t STATUS_DIGIT_BASE = 2424;  // tile = base + character
inline constexpr int16_t SMALL_DIGIT_BASE = 2962;
inline constexpr int16_t STATUS_BAR_PICTURE = 2462;
inline constexpr int32_t STATUS_BAR_TOP = 166;  // in 200ths of the frame's height

// The values the full bar last showed.
struct StatusBarCache {
  int16_t kills[MAX_PLAYERS];
  uint16_t key_cards;
  int16_t health;
  int16_t armor;
  int16_t weapon;
  int16_t ammo[10];  // weapons 1..9 (entry 0 unused)
  uint8_t has_weapon[10];
  uint8_t selected_item;
  int16_t holo_sprite;
  uint8_t jetpack_on;
  uint8_t night_vision_on;
  int16_t item_charges[8];  // by item number (entry 0 unused)
};
extern StatusBarCache status_bar_cache;

// The status bar, compact display, frag bar and inventory strip of one player.
void draw_status_bar(int16_t player);
// Decimal value in the status digits, centred on x.
void draw_digit_string(int16_t x, int16_t y, int32_t value, int8_t shade, uint8_t flags);
// 0..255 in the small digits, right-aligned to end at x + 4 + a digit's width.
void draw_small_digits(int16_t x, int16_t y, uint8_t value, int8_t shade, uint8_t flags);
// Names and scores of every connected player at the top of the screen.
void draw_frag_bar();
// The owned items in a row with a marker under the selected one.
void draw_inventory_strip(const PlayerState& player);
// The nine weapon entries; `changed` holds the bar's change bits.
void draw_weapon_list(const PlayerState& player, int16_t x, int16_t y, int32_t changed);
// One weapon entry with numbers of up to two digits, or of any length.
void draw_weapon_entry_short(int8_t slot, int16_t x, int16_t y, int16_t ammo, int32_t limit, int8_t shade);
void draw_weapon_entry_long(int8_t slot, int16_t x, int16_t y, int16_t ammo, int32_t limit, int8_t shade);

// The bar's change bits for the viewed player, updating the cache: all set
// when a full redraw is due.
int32_t status_bar_changes(const PlayerState& player);

}  // namespace tolmar
