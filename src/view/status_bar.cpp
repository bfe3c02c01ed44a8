/*
 * Paints the player's readouts on each call of draw_status_bar, which picks among them by view
 * size, menu page and kind of game. For the full bar, status_bar_changes compares the player with
 * status_bar_cache and turns each difference into change bits; draw_full_bar and its field
 * painters then repaint only what those bits name. The compact display and the inventory strip
 * keep no record and are painted whole. The frag bar shares the cached kills and the
 * redraw_status_bar request with the full bar, so it must be handled before status_bar_changes
 * updates the one and clears the other.
 */
#include "view/status_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_screen.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "engine/world.h"
#include "view/fonts.h"
#include "view/menus.h"
#include "view/screen_calls.h"
#include "view/view_common.h"

namespace tolmar {

// Starts zeroed, which already matches a player whose values are zero, so the first full paint
// depends on redraw_status_bar (or a view that covers the bar) and not on differences found here.
StatusBarCache status_bar_cache = {};

namespace {

// Change bits of the full bar.
constexpr int32_t BIT_HEALTH = 0x0001;
constexpr int32_t BIT_ARMOR = 0x0002;
constexpr int32_t BIT_AMMO = 0x0400;
constexpr int32_t BIT_ITEM = 0x0800;
constexpr int32_t BIT_ITEM_STATE = 0x1000;
constexpr int32_t BIT_ITEM_AMOUNT = 0x2000;
constexpr int32_t BIT_KEYS = 0x4000;
constexpr int32_t BIT_KILLS = 0x8000;
// BITS_WEAPON_LIST plus BIT_AMMO: a weapon switch changes the large ammunition number and the
// shades of both the old and the new list entry, so the whole list is repainted.
constexpr int32_t BIT_WEAPON = 0x107FC;
// Entries 1 to 8 use 0x0004 to 0x0200; the ninth has to use 0x10000 because the next bit up,
// 0x0400, is BIT_AMMO.
constexpr int32_t BITS_WEAPON_LIST = 0x103FC;
constexpr int32_t BITS_ITEM = 0x3800;
constexpr int32_t BITS_ITEM_SHOWN = 0x1800;
// Tested by equality to recognise a full redraw. Further bits ORed into -1 leave it -1, so the
// mark survives the rest of status_bar_changes.
constexpr int32_t ALL_BITS = -1;
// Per weapon 1..9: the bits its ammunition and ownership change.
constexpr int32_t WEAPON_BITS[10] = {0, 0x0404, 0x0408, 0x0410, 0x0420, 0x0440, 0x0480, 0x0500, 0x0600, 0x10400};

// Flags: 320 x 200 units on the whole frame by the top-left corner, queued;
// the same opaque; centred; the weapon list's digits.
constexpr uint8_t BAR_FLAGS = 154;
constexpr uint8_t BAR_OPAQUE_FLAGS = 218;
constexpr uint8_t WEAPON_DIGIT_FLAGS = 138;
constexpr uint8_t SMALL_DIGIT_FLAGS = 10;
constexpr uint8_t STRIP_FLAGS = 18;
constexpr int8_t BAR_SHADE = 4;
constexpr int8_t NUMBER_SHADE = -16;
constexpr uint8_t ICON_REMAP = 21;
constexpr uint8_t PERCENT_REMAP = 6;
constexpr uint8_t OFF_REMAP = 2;
constexpr uint8_t LABEL_REMAP = 7;
constexpr uint8_t FROZEN_REMAP = 1;

constexpr int16_t FRAG_BOX_PICTURE = 2458;
constexpr int16_t FRAG_BAR_PICTURE = 2465;
constexpr int32_t FRAG_BAR_ZOOM = 65600;
constexpr int16_t KEY_CARD_PICTURE = 2471;
constexpr int16_t PERCENT_PICTURE = 3076;
constexpr int16_t HEALTH_ICON = 30;
constexpr int16_t AMMO_ICON = 31;
constexpr int16_t ITEM_BOX = 33;
constexpr int16_t STRIP_MARKER = 20;
constexpr int16_t DIGIT_COLON = 3020;
constexpr int16_t DIGIT_SLASH = 3021;
constexpr int16_t LABEL_ZERO = 3010;  // the ninth entry's label
constexpr int16_t LABEL_BASE = 3011;  // + weapon number: its key's digit

// Indexed by item number. Entry 0 is a filler: users either check valid_item first or loop from
// ITEM_MEDKIT.
constexpr int16_t ITEM_ICONS[8] = {0, 2460, 2469, 2470, 2467, 2461, 2468, 2463};
constexpr uint16_t ALT_WEAPON_SLOT_BIT = 0x800;  // the sixth entry shows the grower
constexpr int32_t MENU_PAGES_WITHOUT_BAR_FIRST = 400;
constexpr int32_t MENU_PAGES_WITHOUT_BAR_LAST = 405;

struct Rect {
  int16_t x1, y1, x2, y2;
};

// An unknown item number, or none selected, yields 0, which the inventory strip treats as not
// owned.
int16_t item_charge(const PlayerState& p, int32_t item) {
  switch (item) {
    case ITEM_MEDKIT:
      return p.medkit_charge;
    case ITEM_STEROIDS:
      return p.steroids_charge;
    case ITEM_HOLOGRAM:
      return p.holo_charge;
    case ITEM_JETPACK:
      return p.jetpack_charge;
    case ITEM_NIGHT_VISION:
      return p.night_vision_charge;
    case ITEM_SCUBA:
      return p.scuba_charge;
    case ITEM_BOOTS:
      return p.boots_charge;
    default:
      return 0;
  }
}

// What the bar shows of an item's charge.
int32_t item_amount(const PlayerState& p, int32_t item) {
  int32_t c = item_charge(p, item);
  switch (item) {
    case ITEM_MEDKIT:
      return c;
    case ITEM_STEROIDS:
      // Rounds up, so a charge of 1 still shows 1 and the display reaches 0 only when the charge
      // does; 400 shows (400 + 3) >> 2 = 100. The jetpack and scuba cases round the same way.
      return (c + 3) >> 2;
    case ITEM_HOLOGRAM:
      // Adding 15 before dividing by 24 does not round up fully: a charge of 8 shows 0, 9 shows 1,
      // and 2400 shows 100.
      return (c + 15) / 24;
    case ITEM_JETPACK:
      return (c + 15) >> 4;
    case ITEM_NIGHT_VISION:
      return c / 12;
    case ITEM_SCUBA:
      return (c + 63) >> 6;
    case ITEM_BOOTS:
      return c >> 1;
    default:
      return 0;
  }
}

// Items 3..5 can be switched on; 6 and 7 work by themselves.
bool item_has_state(int32_t item) { return item >= ITEM_HOLOGRAM && item <= ITEM_NIGHT_VISION; }
bool item_is_automatic(int32_t item) { return item == ITEM_SCUBA || item == ITEM_BOOTS; }

// Answers with the night vision state for any item other than the hologram and the jetpack, so
// callers ask item_has_state first.
bool item_on(const PlayerState& p, int32_t item) {
  if (item == ITEM_HOLOGRAM) return p.holo_sprite >= 1;
  if (item == ITEM_JETPACK) return p.jetpack_on >= 1;
  return p.night_vision_on >= 1;
}

bool valid_item(int32_t item) { return item >= ITEM_MEDKIT && item <= ITEM_BOOTS; }

int16_t weapon_ammo(const PlayerState& p, int32_t weapon) {
  // The remote has no count of its own on the bar; it shows the pipebombs that are left. Weapon
  // numbers outside the table give 0 instead of reading past it.
  if (weapon == WEAPON_REMOTE) weapon = WEAPON_PIPEBOMB;
  return weapon >= 0 && weapon < PLAYER_WEAPON_COUNT ? p.ammo[weapon] : 0;
}

// The health the bar shows: a frozen player near death shows 1.
int32_t shown_health(const PlayerState& p) {
  // live_sprite is tested first so that the sprite table is not indexed with a number that names
  // no live sprite.
  bool frozen = live_sprite(p.sprite) && sprites[p.sprite].remap == FROZEN_REMAP;
  return (p.last_health < 2 && frozen) ? 1 : p.last_health;
}

// A rectangle of 320 x 200 units (inclusive) on the frame.
ClipBox scaled(const Rect& r) {
  // The far edges are scaled from one unit further on and then stepped back a pixel, so the last
  // unit is covered whole. On a 640 x 400 frame, x from 20 to 43 becomes 40 to 44 * 2 - 1 = 87.
  return {r.x1 * frame_width / 320, r.y1 * frame_height / 200, (r.x2 + 1) * frame_width / 320 - 1,
          (r.y2 + 1) * frame_height / 200 - 1};
}

// Puts the bar's own picture back over a field before it is drawn again.
void clear_field(const Rect& r, bool full) {
  // The whole bar picture is placed as usual but clipped to the field, so the background lines up
  // exactly. A full redraw skips this because draw_full_bar has just painted the entire picture.
  if (!full) put_tile(0, STATUS_BAR_TOP, STATUS_BAR_PICTURE, BAR_SHADE, 0, BAR_OPAQUE_FLAGS, scaled(r));
}

void bar_tile(int32_t x, int32_t y, int16_t tile, uint8_t remap, uint8_t flags, int8_t shade = 0) {
  put_tile(x, y, tile, shade, remap, flags, whole_frame());
}

// Fixed pitch of 4 units per character, unlike draw_digit_string, which advances by the width of
// each tile.
void draw_digit_tiles(int32_t x, int32_t y, const char* text, int8_t shade, uint8_t flags) {
  for (const char* c = text; *c; ++c, x += 4) {
    bar_tile(x, y, static_cast<int16_t>(SMALL_DIGIT_BASE + static_cast<unsigned char>(*c)), 0, flags, shade);
  }
}

void draw_item_icon(const PlayerState& p, int32_t x, int32_t y, uint8_t flags) {
  int32_t item = p.selected_item;
  if (valid_item(item)) bar_tile(x, y, ITEM_ICONS[item], 0, flags);
}

// Table of the compact display (view size 4), drawn every frame.
void draw_compact_display(const PlayerState& p) {
  bar_tile(5, 172, HEALTH_ICON, ICON_REMAP, TEXT_FLAGS);
  int32_t item = p.selected_item;
  if (valid_item(item)) bar_tile(69, 170, ITEM_BOX, ICON_REMAP, TEXT_FLAGS);
  draw_digit_string(20, 183, shown_health(p), NUMBER_SHADE, TEXT_FLAGS);
  bar_tile(37, 172, AMMO_ICON, ICON_REMAP, TEXT_FLAGS);
  draw_digit_string(53, 183, weapon_ammo(p, p.weapon), NUMBER_SHADE, TEXT_FLAGS);
  if (!valid_item(item)) return;
  draw_item_icon(p, 73, 179, TEXT_FLAGS);
  bar_tile(104, 190, PERCENT_PICTURE, PERCENT_REMAP, TEXT_FLAGS);
  // Right-aligned, so 100 occupies x = 92, 96 and 100 and stops just short of the percent sign at
  // 104. The cast keeps only the low 8 bits, so amounts must stay within 0..255.
  draw_small_digits(96, 194, static_cast<uint8_t>(item_amount(p, item)), 0, SMALL_DIGIT_FLAGS);
  if (item_has_state(item)) {
    if (item_on(p, item))
      draw_small_text(100, 180, "ON", 0, TEXT_FLAGS);
    else
      draw_small_text(96, 180, "OFF", OFF_REMAP, TEXT_FLAGS);
  }
  if (item_is_automatic(item)) draw_small_text(91, 180, "AUTO", OFF_REMAP, TEXT_FLAGS);
}

void draw_item_field(const PlayerState& p, int32_t bits, bool full) {
  // When only the amount changed, just its digits are cleared; the percent sign at x = 262 lies
  // outside that rectangle and stays. Otherwise the whole field is wiped, which is why
  // status_bar_changes sends BIT_ITEM_AMOUNT along with each state or selection change: without it
  // the number would vanish.
  if ((bits & BITS_ITEM) == BIT_ITEM_AMOUNT)
    clear_field({250, 190, 261, 195}, full);
  else
    clear_field({231, 179, 265, 197}, full);
  int32_t item = p.selected_item;
  // The field has been cleared by now, so having no item selected leaves it blank.
  if (!valid_item(item)) return;
  if (bits & BITS_ITEM_SHOWN) {
    draw_item_icon(p, 231, 179, BAR_FLAGS);
    bar_tile(262, 190, PERCENT_PICTURE, PERCENT_REMAP, BAR_FLAGS);
    if (item_is_automatic(item)) draw_small_text(249, 180, "AUTO", OFF_REMAP, BAR_FLAGS);
    if (item_has_state(item)) {
      if (item_on(p, item))
        draw_small_text(258, 180, "ON", 0, BAR_FLAGS);
      else
        draw_small_text(254, 180, "OFF", OFF_REMAP, BAR_FLAGS);
    }
  }
  if (bits & BIT_ITEM_AMOUNT)
    draw_small_digits(254, 194, static_cast<uint8_t>(item_amount(p, item)), 0, WEAPON_DIGIT_FLAGS);
}

void draw_key_cards(const PlayerState& p, bool full) {
  // All three places are cleared together, so a card the player no longer holds disappears.
  clear_field({275, 182, 299, 194}, full);
  if (p.key_cards & KEY_CARD_YELLOW) bar_tile(275, 182, KEY_CARD_PICTURE, 23, BAR_FLAGS);
  if (p.key_cards & KEY_CARD_RED) bar_tile(288, 182, KEY_CARD_PICTURE, 21, BAR_FLAGS);
  if (p.key_cards & KEY_CARD_BLUE) bar_tile(281, 189, KEY_CARD_PICTURE, 0, BAR_FLAGS);
}

// Table of the full bar (view size 5 and up), field by field.
void draw_full_bar(const PlayerState& p, int32_t bits) {
  // Must be an exact match: a partial set of bits means that the bar's picture is still on screen
  // and each field has to clear itself.
  const bool full = bits == ALL_BITS;
  if (full) {
    bar_tile(0, STATUS_BAR_TOP, STATUS_BAR_PICTURE, 0, BAR_OPAQUE_FLAGS, BAR_SHADE);
    if (multiplayer_match()) bar_tile(277, 173, FRAG_BOX_PICTURE, 0, BAR_FLAGS);
  }
  // The key cards and the kill count occupy the same corner of the bar, so the kind of game
  // decides which one is painted.
  if ((bits & BIT_KEYS) && !multiplayer_match()) draw_key_cards(p, full);
  if ((bits & BIT_KILLS) && multiplayer_match()) {
    clear_field({276, 183, 299, 193}, full);
    // Held at 0 here, whereas the frag bar shows the same difference even when it is negative.
    draw_digit_string(287, 183, std::max(p.player_kills - p.self_kills, 0), NUMBER_SHADE, BAR_FLAGS);
  }
  if (bits & BITS_WEAPON_LIST) draw_weapon_list(p, 96, 182, bits);
  if (bits & BIT_HEALTH) {
    clear_field({20, 183, 43, 193}, full);
    draw_digit_string(32, 183, shown_health(p), NUMBER_SHADE, BAR_FLAGS);
  }
  if (bits & BIT_ARMOR) {
    clear_field({52, 183, 75, 193}, full);
    draw_digit_string(64, 183, p.armor, NUMBER_SHADE, BAR_FLAGS);
  }
  if (bits & BIT_AMMO) {
    clear_field({196, 183, 219, 193}, full);
    // With weapon 0 in hand the field is cleared and left empty.
    if (p.weapon != 0) draw_digit_string(208, 183, weapon_ammo(p, p.weapon), NUMBER_SHADE, BAR_FLAGS);
  }
  if (bits & BITS_ITEM) draw_item_field(p, bits, full);
}

template <typename T, typename U>
int32_t note(T& cached, U value, int32_t bits) {
  // The value is converted to the cached type before comparing. If it did not fit that type,
  // comparing it unconverted would report a change on each call.
  if (cached == static_cast<T>(value)) return 0;
  cached = static_cast<T>(value);
  return bits;
}

// The engine keeps no queue of screen tiles to draw again over each new
// view, so where the view window reaches the bar's rows (or the frag bar's)
// they are drawn whole every frame.
bool view_covers_bar() { return view_x2 >= view_x1 && view_y2 >= frame_height * STATUS_BAR_TOP / 200; }

// True when the view's top edge lies above the bottom of the frag bar, so that drawing the view
// paints over it.
bool view_covers_frag_bar() {
  // One row per four player numbers, by the same thresholds as draw_frag_bar. A highest number of
  // 5 gives 2 rows, which on a frame 400 high take up 2 * 8 * 400 / 200 = 32 pixels.
  const int32_t rows =
      1 + (highest_connected_player() >= 4) + (highest_connected_player() >= 8) + (highest_connected_player() >= 12);
  return view_x2 >= view_x1 && view_y1 < rows * 8 * frame_height / 200;
}

bool frag_bar_due() {
  if (redraw_status_bar || view_covers_frag_bar()) return true;
  int32_t guard = 0;
  // The guard bounds the walk to MAX_PLAYERS steps even if the chain of players were to loop.
  for (int16_t i = first_player; valid_player(i) && guard < MAX_PLAYERS; i = next_player_in_chain(i), ++guard) {
    if (players[i].player_kills != status_bar_cache.kills[i]) return true;
  }
  return false;
}

void remember_frags() {
  int32_t guard = 0;
  for (int16_t i = first_player; valid_player(i) && guard < MAX_PLAYERS; i = next_player_in_chain(i), ++guard) {
    // The local player's entry is left to status_bar_changes. Storing it here would hide the
    // change from that function, and the full bar's own kill count would not be repainted.
    if (i != local_player) status_bar_cache.kills[i] = players[i].player_kills;
  }
}

// The shade of weapon entry n: dim when not owned, bright when in hand.
int8_t entry_shade(const PlayerState& p, int32_t n, int32_t shown_weapon) {
  // The range check comes first because the weapon shown can be the grower, whose number is not
  // one of the nine entries.
  const bool owned = shown_weapon < PLAYER_WEAPON_COUNT && p.has_weapon[shown_weapon];
  const bool current = p.weapon == shown_weapon;
  switch (n) {
    case 1:
      // Lower shades are brighter throughout: an owned weapon gets 12, one not owned 21, and being
      // in hand takes 18 to 20 off.
      return current ? -8 : 12;  // the pistol is always owned
    case 4:
      return static_cast<int8_t>(12 + (owned ? 0 : 9) - (current ? 19 : 0));
    case 5: {
      // The pipebomb and its remote share one entry, so either one in hand lights it. It also dims
      // to 21 when the pipebombs run out, even though the weapon is still owned.
      const bool in_hand = p.weapon == WEAPON_PIPEBOMB || p.weapon == WEAPON_REMOTE;
      return static_cast<int8_t>((p.ammo[WEAPON_PIPEBOMB] > 0 && owned ? 12 : 21) - (in_hand ? 19 : 0));
    }
    default:
      return static_cast<int8_t>(12 + (owned ? 0 : 9) - (current ? 18 : 0));
  }
}

// One place in the weapon list: its change bit, its offset from the list's corner, and whether it
// uses the long layout. The bits must agree with WEAPON_BITS, less BIT_AMMO, or a change would
// repaint the wrong entry.
struct WeaponEntry {
  int32_t bit;
  int16_t dx, dy;
  bool long_numbers;
};

constexpr WeaponEntry WEAPON_ENTRIES[10] = {
    {0, 0, 0, false},       {0x0004, 0, 0, true},     {0x0008, 0, 6, true},    {0x0010, 0, 12, true},
    {0x0020, 39, 0, false}, {0x0040, 39, 6, false},   {0x0080, 39, 12, false}, {0x0100, 70, 0, false},
    {0x0200, 70, 6, false}, {0x10000, 70, 12, false},
};

void draw_label(int8_t slot, int32_t x, int32_t y, int8_t shade) {
  // Labels run one ahead of the slot: slot 1 gives tile 3012, which is SMALL_DIGIT_BASE + '2'.
  // Slot 9 would land on 3020, the colon, so it takes the zero tile instead.
  int16_t tile = slot == 9 ? LABEL_ZERO : static_cast<int16_t>(LABEL_BASE + slot);
  bar_tile(x - 7, y, tile, LABEL_REMAP, WEAPON_DIGIT_FLAGS, static_cast<int8_t>(shade - 10));
}

}  // namespace

void draw_digit_string(int16_t x, int16_t y, int32_t value, int8_t shade, uint8_t flags) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  int32_t width = 0;
  for (const char* c = text; *c; ++c) width += tile_width[STATUS_DIGIT_BASE + static_cast<unsigned char>(*c)] + 1;
  // The width counts one unit of gap after each digit, the last included. Three digits 8 units
  // wide make 27, so the text starts 13 units left of x.
  int32_t at = x - (width >> 1);
  for (const char* c = text; *c; ++c) {
    int16_t tile = static_cast<int16_t>(STATUS_DIGIT_BASE + static_cast<unsigned char>(*c));
    bar_tile(at, y, tile, 0, flags, shade);
    at += tile_width[tile] + 1;
  }
}

void draw_small_digits(int16_t x, int16_t y, uint8_t value, int8_t shade, uint8_t flags) {
  char text[4];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  // Moves the start left by 4 for each extra digit, so the last digit stays at x + 4: 5 starts at
  // x + 4, 42 at x and 100 at x - 4.
  draw_digit_tiles(x + 4 - 4 * (length - 1), y, text, shade, flags);
}

void draw_weapon_entry_short(int8_t slot, int16_t x, int16_t y, int16_t ammo, int32_t limit, int8_t shade) {
  draw_label(slot, x, y, shade);
  bar_tile(x - 3, y, DIGIT_COLON, 0, WEAPON_DIGIT_FLAGS, shade);
  bar_tile(x + 9, y, DIGIT_SLASH, 0, WEAPON_DIGIT_FLAGS, shade);
  char text[8];
  // Limited to 0..99 because only two digits fit between the colon and the slash.
  std::snprintf(text, sizeof text, "%d", std::clamp<int32_t>(ammo, 0, 99));
  // text[1] is the terminator when there is one digit, which is then moved right to keep the units
  // column in place.
  draw_digit_tiles(text[1] ? x : x + 4, y, text, shade, WEAPON_DIGIT_FLAGS);
  std::snprintf(text, sizeof text, "%d", std::clamp<int32_t>(limit, 0, 99));
  draw_digit_tiles(x + 13, y, text, shade, WEAPON_DIGIT_FLAGS);
}

void draw_weapon_entry_long(int8_t slot, int16_t x, int16_t y, int16_t ammo, int32_t limit, int8_t shade) {
  draw_label(slot, x, y, shade);
  bar_tile(x - 4, y, DIGIT_COLON, 0, WEAPON_DIGIT_FLAGS, shade);
  bar_tile(x + 13, y, DIGIT_SLASH, 0, WEAPON_DIGIT_FLAGS, shade);
  char text[16];
  std::snprintf(text, sizeof text, "%d", std::max<int32_t>(ammo, 0));
  const int32_t ammo_length = static_cast<int32_t>(std::strlen(text));
  // Keeps the units digit at x + 8: 200 starts at x, 50 at x + 4 and 7 at x + 8.
  draw_digit_tiles(x + 8 - 4 * (ammo_length - 1), y, text, shade, WEAPON_DIGIT_FLAGS);
  std::snprintf(text, sizeof text, "%d", std::max<int32_t>(limit, 0));
  // One digit stands alone at the right; more start from x + 17.
  draw_digit_tiles(text[1] ? x + 17 : x + 25, y, text, shade, WEAPON_DIGIT_FLAGS);
}

void draw_weapon_list(const PlayerState& p, int16_t x, int16_t y, int32_t changed) {
  const bool full = changed == ALL_BITS;
  for (int32_t n = 1; n <= 9; ++n) {
    const WeaponEntry& e = WEAPON_ENTRIES[n];
    if (!(changed & e.bit)) continue;
    const int32_t ex = x + e.dx, ey = y + e.dy;
    // Just wide enough for the ammunition digits, three of 4 units or two. The label, colon, slash
    // and limit lie outside the rectangle and are drawn over themselves.
    const int16_t clear_width = e.long_numbers ? 12 : 8;
    clear_field({static_cast<int16_t>(ex), static_cast<int16_t>(ey - 4), static_cast<int16_t>(ex + clear_width),
                 static_cast<int16_t>(ey + 2)},
                full);
    int32_t shown = n;
    // The sixth entry takes the grower's ammunition, limit and shade while its bit is set, but
    // keeps its own label, bit and place because those go by n.
    if (n == WEAPON_SHRINKER && (p.alt_weapon_bits & ALT_WEAPON_SLOT_BIT)) shown = WEAPON_GROWER;
    const int8_t shade = entry_shade(p, n, shown);
    const int16_t ammo = p.ammo[shown];
    const int32_t limit = ammo_limit[shown];
    if (e.long_numbers) {
      draw_weapon_entry_long(static_cast<int8_t>(n), static_cast<int16_t>(ex), static_cast<int16_t>(ey), ammo, limit,
                             shade);
    } else {
      draw_weapon_entry_short(static_cast<int8_t>(n), static_cast<int16_t>(ex), static_cast<int16_t>(ey), ammo, limit,
                              shade);
    }
  }
}

void draw_frag_bar() {
  const int32_t highest = highest_connected_player();
  for (int32_t row = 0; row <= 3; ++row) {
    // A row of the bar for every four players.
    if (row == 0 || highest > row * 4 - 1) {
      put_tile(0, row * 8, FRAG_BAR_PICTURE, 0, 0, BAR_OPAQUE_FLAGS, whole_frame(), 0, FRAG_BAR_ZOOM);
    }
  }
  int32_t guard = 0;
  for (int16_t i = first_player; valid_player(i) && guard < MAX_PLAYERS; i = next_player_in_chain(i), ++guard) {
    // Four players to a row, 73 units apart. Player 6 gets x = 2 * 73 = 146 and y = 1 * 8 + 2 =
    // 10, so the name starts at 167 and the score at 213.
    const int32_t x = (i & 3) * 73, y = ((i >> 2) & 7) * 8 + 2;
    const PlayerState& p = players[i];
    const uint8_t remap = live_sprite(p.sprite) ? sprites[p.sprite].remap : 0;
    // One byte longer than the stored name and zero-filled, so a name that uses its full size is
    // still terminated after the copy.
    char name[PLAYER_NAME_SIZE + 1] = {};
    std::memcpy(name, game_settings.player_names[i], PLAYER_NAME_SIZE);
    draw_small_text(static_cast<int16_t>(x + 21), static_cast<int16_t>(y), name, remap, BAR_FLAGS);
    char score[16];
    std::snprintf(score, sizeof score, "%d", p.player_kills - p.self_kills);
    draw_small_text(static_cast<int16_t>(x + 67), static_cast<int16_t>(y), score, remap, BAR_FLAGS);
  }
}

void draw_inventory_strip(const PlayerState& p) {
  int32_t owned = 0;
  for (int32_t item = ITEM_MEDKIT; item <= ITEM_BOOTS; ++item) owned += item_charge(p, item) > 0;
  int32_t base = 160;
  if (game_settings.view_size == 4) base = multiplayer() ? 216 : 225;
  // Each item takes 22 units, so going back 11 per owned item centres the row on base. Three items
  // around 160 start at 127, 149 and 171.
  int32_t x = base - 11 * owned;
  const int32_t y = game_settings.view_size >= 5 ? 154 : 172;
  // Clipping to the view window keeps the strip off the bar, where its pixels could stay behind
  // because fields there are repainted only on change.
  const ClipBox clip = view_window_box();
  for (int32_t item = ITEM_MEDKIT; item <= ITEM_BOOTS; ++item) {
    if (item_charge(p, item) <= 0) continue;
    int32_t ix = x + (item == ITEM_STEROIDS ? 1 : item == ITEM_HOLOGRAM ? 2 : 0);
    int32_t iy = y - (item == ITEM_BOOTS ? 1 : 0);
    put_tile(ix, iy, ITEM_ICONS[item], 0, 0, STRIP_FLAGS, clip);
    x += 22;
    // x has already moved on to the next item, so x - 2 is 20 units right of where this item's
    // place began.
    if (item == p.selected_item) put_tile(x - 2, y + 19, STRIP_MARKER, -32, 0, STRIP_FLAGS, clip, 1024);
  }
}

int32_t status_bar_changes(const PlayerState& p) {
  int32_t bits = 0;
  if (redraw_status_bar) {
    bits = ALL_BITS;
    // The request is used up here. The compact display returns before reaching this, so at view
    // size 4 it stays pending and frag_bar_due keeps answering true.
    redraw_status_bar = 0;
  }
  StatusBarCache& c = status_bar_cache;
  // The comparisons below run even when a full redraw is already due, because they also bring the
  // cache up to date; otherwise the next call would report the same differences again.
  if (valid_player(local_player)) bits |= note(c.kills[local_player], p.player_kills, BIT_KILLS);
  bits |= note(c.key_cards, p.key_cards, BIT_KEYS);
  bits |= note(c.health, p.last_health, BIT_HEALTH);
  bits |= note(c.armor, p.armor, BIT_ARMOR);
  bits |= note(c.weapon, p.weapon, BIT_WEAPON);
  for (int32_t n = 1; n <= 9; ++n) {
    // The two calls must stay separate statements: joining them with a short-circuiting operator
    // could leave the second cache entry stale.
    bits |= note(c.ammo[n], p.ammo[n], WEAPON_BITS[n]);
    bits |= note(c.has_weapon[n], p.has_weapon[n], WEAPON_BITS[n]);
  }
  bits |= note(c.selected_item, p.selected_item, BITS_ITEM);
  bits |= note(c.holo_sprite, p.holo_sprite, BIT_ITEM_STATE | BIT_ITEM_AMOUNT);
  bits |= note(c.jetpack_on, p.jetpack_on, BIT_ITEM_STATE | BIT_ITEM_AMOUNT);
  bits |= note(c.night_vision_on, p.night_vision_on, BIT_ITEM_STATE | BIT_ITEM_AMOUNT);
  for (int32_t item = ITEM_MEDKIT; item <= ITEM_BOOTS; ++item) {
    bits |= note(c.item_charges[item], item_charge(p, item), BIT_ITEM_AMOUNT);
  }
  return bits;
}

void draw_status_bar(int16_t player) {
  if (!valid_player(player)) return;
  const PlayerState& p = players[player];
  // Comes before the view size and menu tests, so the strip also appears where no bar is drawn.
  if (p.inventory_display_time > 0) draw_inventory_strip(p);
  const bool bar_pages = (p.flow_flags & FLOW_MENU) && menu_page >= MENU_PAGES_WITHOUT_BAR_FIRST &&
                         menu_page <= MENU_PAGES_WITHOUT_BAR_LAST;
  if (bar_pages || game_settings.view_size < 4) return;
  // Has to precede status_bar_changes, which clears redraw_status_bar and stores the local
  // player's kills, both of which frag_bar_due reads.
  if (multiplayer_match() && frag_bar_due()) {
    draw_frag_bar();
    remember_frags();
  }
  if (game_settings.view_size == 4) {
    draw_compact_display(p);
    return;
  }
  int32_t bits = status_bar_changes(p);
  // Overrides the result only after status_bar_changes has run, so the cache and the redraw
  // request are still settled on frames that paint everything.
  if (view_covers_bar()) bits = ALL_BITS;
  if (bits != 0) draw_full_bar(p, bits);
}

}  // namespace tolmar
