// The per-tick countdowns of a player's record, and the inventory helpers
// they share with the special keys.
#include <cstdint>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/pictures.h"
#include "actors/player_screen.h"
#include "engine/game_clock.h"
#include "player/local_input.h"
#include "player/player_internal.h"
#include "player/player_tick.h"
#include "player/sector.h"

namespace tolmar {

namespace {

constexpr int32_t TOILET_FLUSH = 5694;
constexpr int32_t TOILET_DONE = 5668;
constexpr int32_t IDLE_TICKS = 777;
constexpr int16_t QUICK_KICK_FIRES = 8;
constexpr int16_t KEY_CARD_PRESS = 12;
constexpr int16_t KEY_CARD_DONE = 20;
constexpr uint8_t KNUCKLE_SOUND_FRAME = 10;
constexpr uint8_t KNUCKLE_LAST_FRAME = 22;
constexpr int32_t KNUCKLE_QUIET_CLOCK = 1024;
constexpr uint8_t FROZEN_PALETTE = 1;

constexpr int32_t SOUND_STEROIDS_TICK = 39;
constexpr int32_t SOUND_TOILET = 79;
constexpr int32_t SOUND_TOILET_SPEECH = 218;
constexpr int32_t SOUND_NIGHT_VISION = 213;
constexpr int32_t SOUND_HOLO = 70;
constexpr int32_t SOUND_JETPACK_OFF = 51;
constexpr int32_t SOUND_JETPACK_IDLE = 50;
constexpr int32_t SOUND_JETPACK_ON = 49;
constexpr int32_t SOUND_DROWNING = 211;
constexpr int32_t SOUND_KNUCKLE_REMARKS[2] = {33, 208};
constexpr int32_t SOUND_KNUCKLES = 215;
constexpr int16_t QUOTE_SCUBA_ON = 76;
constexpr int16_t AIR_TICKS_DROWNING = 32;

// Key-card palettes and the bit each one spends.
constexpr uint8_t CARD_PALETTES[3] = {0, 21, 23};
constexpr uint16_t CARD_BITS[3] = {KEY_CARD_BLUE, KEY_CARD_RED, KEY_CARD_YELLOW};

// viewed_player is the machine's own, so the answer differs between machines. It may choose
// sounds, but a simulation value that depended on it would put the machines out of step.
bool heard_here(int16_t player) {
  return player == viewed_player || game_settings.game_mode == GAME_MODE_COOPERATIVE;
}

// A sound of the player that a machine plays for the view it shows: which
// player that is, and its clock, are the machine's own, so the voice is
// heard but not counted among the game's voices.
void play_heard_here(int32_t sound, int16_t player) {
  if (heard_here(player)) play_uncounted_sprite_sound(sound, players[player].sprite);
}

// A full charge is left alone, so the countdown begins only once something else has taken it below
// STEROIDS_FULL; from then on it runs to 0 by itself. The sound comes at multiples of 8, including
// 0.
void count_down_steroids(int16_t player) {
  PlayerState& p = players[player];
  if (p.steroids_charge <= 0 || p.steroids_charge >= STEROIDS_FULL) return;
  p.steroids_charge -= 1;
  if (p.steroids_charge == 0) select_first_charged(p, {ITEM_MEDKIT, ITEM_HOLOGRAM, ITEM_JETPACK, ITEM_NIGHT_VISION,
                                                       ITEM_SCUBA, ITEM_BOOTS});
  if ((p.steroids_charge & 7) == 0) play_heard_here(SOUND_STEROIDS_TICK, player);
}

void count_down_items(int16_t player) {
  PlayerState& p = players[player];
  if (p.night_vision_on && --p.night_vision_charge <= 0) {
    p.night_vision_on = 0;
    select_first_charged(p, {ITEM_MEDKIT, ITEM_STEROIDS, ITEM_HOLOGRAM, ITEM_JETPACK, ITEM_SCUBA, ITEM_BOOTS});
    play_at_player(SOUND_NIGHT_VISION, p);
    choose_player_palette(player);
  }
  if (p.holo_sprite >= 0) {
    // The old charge decides: 1 or less means this tick used the last of it. ITEM_HOLOGRAM can
    // stand in the list below because its charge is by then 0 or less and is passed over.
    int16_t was = p.holo_charge;
    p.holo_charge -= 1;
    if (was <= 1) {
      play_at_player(SOUND_HOLO, p);
      p.holo_sprite = -1;
      select_first_charged(p, {ITEM_MEDKIT, ITEM_STEROIDS, ITEM_HOLOGRAM, ITEM_JETPACK, ITEM_NIGHT_VISION, ITEM_SCUBA,
                               ITEM_BOOTS});
    }
  }
  if (p.jetpack_on && --p.jetpack_charge <= 0) {
    p.jetpack_on = 0;
    select_first_charged(p, {ITEM_MEDKIT, ITEM_STEROIDS, ITEM_HOLOGRAM, ITEM_NIGHT_VISION, ITEM_SCUBA, ITEM_BOOTS});
    play_at_player(SOUND_JETPACK_OFF, p);
    stop_if_playing(SOUND_JETPACK_IDLE);
    stop_if_playing(SOUND_JETPACK_ON);
  }
}

// The key card's hand: the pad is pressed at frame 12, the hand is gone after 20.
void run_key_card(int16_t player) {
  PlayerState& p = players[player];
  p.key_use_count = sprites[p.sprite].extra < 1 ? KEY_CARD_PRESS : static_cast<int16_t>(p.key_use_count + 1);
  if (p.key_use_count == KEY_CARD_PRESS) {
    int32_t palette = -1;
    if (p.key_use_sprite >= 0) {
      if (sprite_in_use(p.key_use_sprite)) {
        // The palette is read before the press, so whatever the press changes on the pad cannot
        // alter which card is spent.
        palette = sprites[p.key_use_sprite].remap;
        (void)press_switch(player, p.key_use_sprite, SwitchKind::sprite);
      }
      p.key_use_sprite = -1;
    } else if (p.key_use_wall >= 0 && p.key_use_wall < wall_count_total) {
      palette = walls[p.key_use_wall].remap;
      (void)press_switch(player, p.key_use_wall, SwitchKind::wall);
    }
    // A palette of -1, left when there was no pad to press, matches none of the three and spends
    // nothing. Palette 21, for example, clears KEY_CARD_RED and keeps the other bits.
    for (int32_t i = 0; i < 3; ++i) {
      if (palette == CARD_PALETTES[i]) p.key_cards &= static_cast<uint16_t>(~CARD_BITS[i]);
    }
  }
  if (p.key_use_count > KEY_CARD_DONE) {
    p.key_use_count = 0;
    p.weapon_raise = 10;
    p.weapon_frame = 0;
  }
}

// The first case that applies ends the step. Scuba gear in use spends its charge in any sector.
// Otherwise only a sector of low tag 2 matters: there a remaining charge switches the gear on,
// without it air_left runs down, and at 0 the drowning damage builds up.
void run_scuba_and_air(int16_t player) {
  PlayerState& p = players[player];
  if (p.scuba_on) {
    if (--p.scuba_charge <= 0) {
      p.scuba_on = 0;
      select_first_charged(p, {ITEM_MEDKIT, ITEM_STEROIDS, ITEM_HOLOGRAM, ITEM_JETPACK, ITEM_NIGHT_VISION, ITEM_BOOTS});
    }
    return;
  }
  if (!sector_in_level(p.current_sector) || sectors[p.current_sector].lotag != 2) return;
  if (p.scuba_charge > 0) {
    p.scuba_on = 1;
    p.selected_item = ITEM_SCUBA;
    show_player_quote(player, QUOTE_SCUBA_ON);
    return;
  }
  if (p.air_left > 0) {
    p.air_left -= 1;
    return;
  }
  p.drowning_damage = static_cast<int16_t>(p.drowning_damage + AIR_TICKS_DROWNING);
  // The sound needs a last_health that is a multiple of 4 and below half: with a max_health of
  // 100, 48 sounds, while 47 and 52 do not.
  if (p.last_health % 4 == 0 && p.last_health < max_health / 2) play_at_player(SOUND_DROWNING, p);
}

// The knuckle crack runs through its frames; the tick does nothing else.
bool run_knuckles(int16_t player) {
  PlayerState& p = players[player];
  // A count of 0 means no crack. tick_player_timers sets 1 and this raises it to 2 in the same
  // tick, so frame 10 comes 8 ticks later and frame 22 ends the crack after 21 skipped ticks.
  if (p.knuckle_count == 0) return false;
  p.knuckle_count += 1;
  if (p.knuckle_count == KNUCKLE_SOUND_FRAME && game_clock.load(std::memory_order_relaxed) > KNUCKLE_QUIET_CLOCK &&
      heard_here(player)) {
    // Only a sound is chosen: the display generator, never the simulation's.
    play_heard_here(SOUND_KNUCKLE_REMARKS[display_random() & 1], player);
    play_heard_here(SOUND_KNUCKLES, player);
  }
  // Fire cuts the crack short, but the tick that ends it still returns true, so the rest of that
  // tick is skipped as well.
  if (p.knuckle_count == KNUCKLE_LAST_FRAME || (tick_buttons(player) & BUTTON_FIRE)) p.knuckle_count = 0;
  return true;
}

}  // namespace

// Points into the player's record, so a write through it changes the charge itself. Other items
// give null, which select_first_charged does not test: its lists may hold only these seven.
int16_t* item_charge(PlayerState& p, int32_t item) {
  switch (item) {
    case ITEM_MEDKIT: return &p.medkit_charge;
    case ITEM_STEROIDS: return &p.steroids_charge;
    case ITEM_HOLOGRAM: return &p.holo_charge;
    case ITEM_JETPACK: return &p.jetpack_charge;
    case ITEM_NIGHT_VISION: return &p.night_vision_charge;
    case ITEM_SCUBA: return &p.scuba_charge;
    case ITEM_BOOTS: return &p.boots_charge;
    default: return nullptr;
  }
}

void select_first_charged(PlayerState& p, std::initializer_list<uint8_t> order) {
  for (uint8_t item : order) {
    if (*item_charge(p, item) > 0) {
      p.selected_item = item;
      return;
    }
  }
  p.selected_item = 0;
}

// Long: the countdowns in their fixed order.
bool tick_player_timers(int16_t player) {
  PlayerState& p = players[player];
  bool frozen = sprites[p.sprite].remap == FROZEN_PALETTE;
  p.level_tics += 1;
  if (p.inventory_display_time > 0) p.inventory_display_time -= 1;
  if (p.tip_count > 0) p.tip_count -= 1;
  if (p.toilet_timer > 0) {
    p.toilet_timer -= 1;
    if (p.toilet_timer == TOILET_FLUSH) {
      play_at_player(SOUND_TOILET, p);
      play_heard_here(SOUND_TOILET_SPEECH, player);
    } else if (p.toilet_timer == TOILET_DONE) {
      p.weapon_holstered = 0;
      p.weapon_raise = 10;
    }
  }
  // A timer already at 0 stays there. On the step from 1 to 0 the crack starts, and the reload
  // brings the next one 777 ticks later unless the timer is set elsewhere.
  if (p.idle_timer > 0 && --p.idle_timer == 0) {
    p.knuckle_count = 1;
    p.idle_timer = IDLE_TICKS;
  }
  count_down_steroids(player);
  count_down_items(player);
  // While he is frozen the count stands still. The kick fires once, as the count falls to 8: from
  // 14 that is the sixth tick, and the remaining 8 ticks fire nothing.
  if (!frozen && p.quick_kick_count > 0 && --p.quick_kick_count == QUICK_KICK_FIRES) {
    actor_services().shoot_projectile(p.sprite, KICK_PICTURE);
  }
  if (p.key_use_count != 0 && !frozen) run_key_card(player);
  run_scuba_and_air(player);
  // Run last, so the countdowns above go on during the crack although the caller then skips the
  // rest of the tick.
  return run_knuckles(player);
}

}  // namespace tolmar
