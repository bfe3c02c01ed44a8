// The cheat words: typed after holding B and pressing Z, matched one
// character per frame against a fixed table, each with a fixed effect on the
// local player or the game. Nothing is sent to the other machines, so the
// words are refused in a game of several machines and around demos.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "actors/tick_state.h"
#include "engine/automap_bits.h"
#include "engine/game_clock.h"
#include "engine/world.h"
#include "game/game_keys.h"
#include "platform/input.h"
#include "player/sector.h"
#include "view/frame_view.h"

namespace tolmar {

uint8_t cache_debug_on = 0;
// The word so far, kept zero-terminated. Commands with digits read them back from here by
// position.
char cheat_typed[CHEAT_TYPED_SIZE] = {};
uint8_t cheat_typed_count = 0;

namespace {

constexpr uint8_t SCAN_CHEAT_FIRST = 48;   // B
constexpr uint8_t SCAN_CHEAT_SECOND = 44;  // Z
constexpr uint8_t SCAN_H = 35;
constexpr int32_t SKILL_REFUSING_CHEATS = 4;
constexpr int16_t LAST_LOCKED_LOTAG = 32767;
constexpr int16_t LOCK_BIT = 0x4000;

// The order must follow the rows of CHEAT_TABLE, because a matched row number is cast straight to
// this type. The assertion below compares only the number of entries, not their order.
enum class Cheat : int32_t {
  cornholio, stuff, scotty, coords, view, time, unlock, cashman, items, rate, skill, beta, hyper, monsters,
  reserved14, reserved15, wisp, showmap, vorn, quill, clip, weapons, inventory, keys, debug, count
};

// 14-byte rows; '#' stands for a digit; the all-zero row ends the table.
constexpr char CHEAT_TABLE[][14] = {
    "cornholio", "stuff",  "scotty###", "coords",     "view",       "time",  "unlock",
    "cashman",   "items",  "rate",      "skill#",     "beta",       "hyper", "monsters",
    "<RESERVED>", "<RESERVED>", "wisp", "showmap",    "vorn",       "quill", "clip",
    "weapons",   "inventory", "keys",   "debug",      "",
};
static_assert(std::size(CHEAT_TABLE) == static_cast<size_t>(Cheat::count) + 1);

PlayerState& local() { return players[local_player & (MAX_PLAYERS - 1)]; }
void quote(int16_t q) { show_player_quote(local_player, q); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Gives the keyboard back. In input_lock, 0 is normal play, -1 means the first prefix key was
// seen, and 1 means a word is being typed.
void end_entry() {
  local().input_lock = 0;
  cheat_typed_count = 0;
}

// Hands out every weapon up to WEAPON_GROWER, but fills ammunition only up to last_full; "stuff"
// stops at WEAPON_REMOTE and then sets the grower's to 50 itself.
void fill_weapons(PlayerState& p, int32_t last_full) {
  for (int32_t w = 1; w <= WEAPON_GROWER; ++w) p.has_weapon[w] = 1;
  for (int32_t w = 1; w <= last_full; ++w)
    p.ammo[w] = static_cast<int16_t>(std::min(p.ammo[w] + ammo_limit[w], ammo_limit[w]));
}

void fill_items(PlayerState& p) {
  p.night_vision_charge = 1200;
  p.boots_charge = 200;
  p.holo_charge = 2400;
  p.scuba_charge = 6400;
  p.jetpack_charge = 1600;
  p.steroids_charge = 400;
  p.armor = 100;
  p.medkit_charge = static_cast<int16_t>(max_health);
}

constexpr uint16_t ALL_KEY_CARDS = KEY_CARD_BLUE | KEY_CARD_RED | KEY_CARD_YELLOW;

// Switches either way and in both cases leaves the player at full health with no damage pending,
// through the two lines after the branches.
void toggle_invulnerable() {
  PlayerState& p = local();
  GameSettings& g = game_settings;
  g.invulnerable = static_cast<uint8_t>(1 - g.invulnerable);
  SpriteRecord& s = sprites[p.sprite & (MAX_SPRITES - 1)];
  ActorState& a = actor_states[p.sprite & (MAX_SPRITES - 1)];
  if (g.invulnerable) {
    redraw_status_bar = 1;
    redraw_border = 1;
    s.cstat = 257;
    s.lotag = 0;
    s.hitag = 0;
    s.remap = p.color_palette;
    std::fill(std::begin(a.script_temps), std::end(a.script_temps), 0);
    quote(17);
  } else {
    s.extra = static_cast<int16_t>(max_health);
    a.hit_damage = -1;
    p.last_health = static_cast<int16_t>(max_health);
    quote(18);
  }
  s.extra = static_cast<int16_t>(max_health);
  a.hit_damage = 0;
}

// Episode digit and two level digits; false leaves everything as it was.
bool warp(char e, char l1, char l2) {
  if (e < '1' || e > '4') return false;
  int32_t level = 10 * (l1 - '0') + (l2 - '0');
  int32_t last = e == '1' ? 6 : 11;
  if (level < 1 || level > last) return false;
  GameSettings& g = game_settings;
  g.episode = g.episode_choice = e - '1';
  g.level = g.level_choice = level - 1;
  local().flow_flags |= FLOW_RESTART;
  return true;
}

// Digits 1 to 5 are stored as 0 to 4; others are ignored. After "skill5" the value is 4, at which
// watch_prefix_keys refuses further words.
void set_skill(char digit) {
  if (digit < '1' || digit > '5') return;
  GameSettings& g = game_settings;
  g.skill = g.skill_choice = digit - '1';
  local().flow_flags |= FLOW_RESTART;
}

void unlock_doors() {
  int16_t sprite = local().sprite;
  for (int32_t i = sector_count - 1; i >= 0; --i) {
    Sector& sec = sectors[i];
    // The top bit is masked off for the comparison only. Tags 0 to 2 and 32767 are left out of the
    // unlocking.
    int32_t tag = sec.lotag & 0x7fff;
    if (tag < 3 || tag == LAST_LOCKED_LOTAG) continue;
    // A tag of 0x4014 becomes 0x0014, which is 20. A tag made of the lock bit alone would become 0
    // and is kept as it is. The bit has to go before the trigger call, which works from the
    // sector.
    auto opened = static_cast<int16_t>(sec.lotag & ~LOCK_BIT);
    if (opened != 0) sec.lotag = opened;
    trigger_sector_by_tag(static_cast<int16_t>(i), sprite);
  }
  toggle_force_fields(sprite, -1);
  quote(100);
}

void toggle_full_map() {
  GameSettings& g = game_settings;
  g.show_full_map = static_cast<uint8_t>(g.show_full_map ? 0 : 1);
  // Both tables hold bits, so 0xff marks every sector and wall as seen. Switching off clears them
  // all, including what the player had discovered before.
  uint8_t fill = g.show_full_map ? 0xff : 0;
  std::memset(automap_sectors_seen, fill, sizeof automap_sectors_seen);
  std::memset(automap_walls_seen, fill, sizeof automap_walls_seen);
  quote(g.show_full_map ? 111 : 1);
}

// Long: one case per word of the table.
void run_cheat(Cheat cheat) {
  PlayerState& p = local();
  GameSettings& g = game_settings;
  switch (cheat) {
    case Cheat::cornholio:
    case Cheat::vorn: toggle_invulnerable(); break;
    case Cheat::stuff:
      fill_weapons(p, WEAPON_REMOTE);
      p.ammo[WEAPON_GROWER] = 50;
      fill_items(p);
      p.key_cards = ALL_KEY_CARDS;
      quote(5);
      p.selected_item = ITEM_MEDKIT;
      break;
    // "scotty" fills places 0 to 5, so the digits are at 6, 7 and 8. A refused level simply ends
    // the entry.
    case Cheat::scotty: (void)warp(cheat_typed[6], cheat_typed[7], cheat_typed[8]); break;
    case Cheat::coords: g.show_coordinates = 1 - g.show_coordinates; break;
    case Cheat::view: toggle_behind_view(local_player, 22, 22); break;
    case Cheat::time: quote(21); break;
    case Cheat::unlock: unlock_doors(); break;
    case Cheat::cashman: g.money_cheat = static_cast<uint8_t>(1 - g.money_cheat); break;
    case Cheat::items:
      fill_items(p);
      p.key_cards = ALL_KEY_CARDS;
      quote(5);
      break;
    case Cheat::rate: g.show_frame_rate = g.show_frame_rate == 0 ? 1 : 0; break;
    case Cheat::skill: set_skill(cheat_typed[5]); break;
    case Cheat::beta:
      quote(105);
      key_down[SCAN_H] = 0;
      break;
    case Cheat::hyper:
      p.steroids_charge = 399;
      p.night_vision_charge = 1200;
      quote(37);
      break;
    case Cheat::monsters:
      // Goes 0, 1, 2, 3 and then back to 1; this word does not return it to 0.
      enemy_cheat_mode = static_cast<uint8_t>(enemy_cheat_mode == 0 || enemy_cheat_mode >= 3 ? 1 : enemy_cheat_mode + 1);
      break;
    case Cheat::wisp: quote(99); break;
    case Cheat::showmap: toggle_full_map(); break;
    case Cheat::quill: quote(79); break;
    case Cheat::clip:
      g.no_clip = static_cast<uint8_t>(1 - g.no_clip);
      // Shows quote 112 when switched off and 113 when switched on.
      quote(static_cast<int16_t>(112 + g.no_clip));
      break;
    case Cheat::weapons:
      fill_weapons(p, WEAPON_GROWER);
      quote(119);
      break;
    case Cheat::inventory:
      fill_items(p);
      quote(120);
      break;
    case Cheat::keys:
      p.key_cards = ALL_KEY_CARDS;
      quote(121);
      break;
    case Cheat::debug: cache_debug_on = static_cast<uint8_t>(1 - cache_debug_on); break;
    case Cheat::reserved14:
    case Cheat::reserved15:
    case Cheat::count: break;
  }
  end_entry();
  // These two leave the queue as it is and let go of the second prefix key.
  if (cheat == Cheat::cashman || cheat == Cheat::quill)
    key_down[SCAN_CHEAT_SECOND] = 0;
  else
    flush_key_chars();
}

enum class RowMatch : uint8_t { no, partial, whole };

// A '#' accepts the character just typed when it is a digit; '#' stands
// only at the ends of words, so that is the digit at its place.
RowMatch match_row(const char* row) {
  char last = cheat_typed[cheat_typed_count - 1];
  for (int32_t j = 0; j < cheat_typed_count; ++j) {
    if (cheat_typed[j] != row[j] && !(row[j] == '#' && is_digit(last))) return RowMatch::no;
    if (row[j + 1] == '\0') return RowMatch::whole;
  }
  return RowMatch::partial;
}

void take_typed_char() {
  // Takes at most one character per call and leaves the rest queued for later frames.
  if (!key_char_waiting()) return;
  auto c = static_cast<char>(get_key_char());
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Anything but a letter or digit, a space or Escape for example, abandons the word.
  if (!is_digit(c) && !(c >= 'a' && c <= 'z')) return end_entry();
  // Keeps one place free for the closing zero.
  if (cheat_typed_count >= CHEAT_TYPED_SIZE - 1) return end_entry();
  cheat_typed[cheat_typed_count++] = c;
  cheat_typed[cheat_typed_count] = '\0';
  // The first row that fits decides, so a partial match hides the rows below it. That works as
  // long as no word of the table is the beginning of another.
  for (int32_t row = 0; CHEAT_TABLE[row][0] != '\0'; ++row) {
    RowMatch m = match_row(CHEAT_TABLE[row]);
    if (m == RowMatch::whole) return run_cheat(static_cast<Cheat>(row));
    if (m == RowMatch::partial) return;
  }
  // No row begins with what was typed, so the word is given up at once rather than at its end.
  end_entry();
}

void watch_prefix_keys() {
  PlayerState& p = local();
  GameSettings& g = game_settings;
  // Cheats act on this machine alone: refused once another machine plays.
  bool one_machine = connection_list[0] < 2;
  // Arms the entry by going to -1. The second key is tested right below, so both keys held in the
  // same frame also work.
  if (key_down[SCAN_CHEAT_FIRST] && p.input_lock >= 0 && one_machine && g.demo_state == 0) p.input_lock = -1;
  if (!key_down[SCAN_CHEAT_SECOND] || p.input_lock == 0) return;
  if (p.input_lock == -1) {
    if (g.skill == SKILL_REFUSING_CHEATS) {
      quote(22);
      p.input_lock = 0;
    } else {
      p.input_lock = 1;
      cheat_typed_count = 0;
    }
    // The prefix letters are waiting in the character queue too; left there, they would be read as
    // the start of the word.
    flush_key_chars();
  } else {
    p.input_lock = 0;
    key_down[SCAN_CHEAT_FIRST] = 0;
    key_down[SCAN_CHEAT_SECOND] = 0;
  }
}

}  // namespace

void toggle_behind_view(int16_t player, int16_t quote_off, int16_t quote_on) {
  PlayerState& p = players[player & (MAX_PLAYERS - 1)];
  p.behind_view = static_cast<int16_t>(p.behind_view ? 0 : 1);
  if (p.behind_view) {
    // The outside view starts from distance 0 and the present time each time it is switched on,
    // not from where it was last left.
    third_person_distance = 0;
    third_person_clock = game_clock.load(std::memory_order_relaxed);
  }
  show_player_quote(player, p.behind_view ? quote_on : quote_off);
}

void process_cheat_keys() {
  // The menu and the chat line read the same keys, so letters typed there must not arm or feed a
  // cheat word.
  if (local().flow_flags & (FLOW_MENU | FLOW_MESSAGE_ENTRY)) return;
  // Only the value 1 means typing; all other values go to the prefix watcher, which moves the lock
  // between them.
  if (local().input_lock == 1)
    take_typed_char();
  else
    watch_prefix_keys();
}

}  // namespace tolmar
