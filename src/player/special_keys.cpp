// A player's special keys of the tick: mouse aiming, the quick kick, the
// pause, the inventory and its items, the weapons by number and in turn,
// holstering and the quick turn. Run for every player on every tick, also
// while paused: the only place that unpauses.
#include <cstdint>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/game_sound_services.h"
#include "actors/gamedef_tables.h"
#include "actors/movement.h"
#include "actors/pictures.h"
#include "actors/player_screen.h"
#include "actors/sound_voices.h"
#include "actors/weapon_routines.h"
#include "platform/input.h"
#include "player/local_input.h"
#include "player/player_internal.h"
#include "player/player_tick.h"

namespace tolmar {

namespace {

// Turns one player's buttons of the tick into actions. Mouse aiming and the quick kick are read
// first and don't wait for the latch; the other keys act once per press, as special_key_latch
// stays set until no button of the mask is down. Pause comes next, and use_keys runs only for an
// unpaused player with a live sprite. There the buttons are a working copy that steps add to: the
// inventory key becomes the selected item's button and a weapon key may become the holster button,
// so the order of the steps matters. A weapon request passes through the slot rules before
// select_weapon takes it.
constexpr uint32_t SPECIAL_KEY_MASK = 0xFB799F00u;
constexpr int16_t QUICK_KICK_TICKS = 14;
constexpr int32_t INVENTORY_SHOWN = 52;
constexpr int16_t EMPTY_WEAPON_TICKS = 32;
constexpr int32_t TOILET_BUSY = 5669;
constexpr uint8_t FULL_SIZE = 33;
// Set in alt_weapon_bits while slot 6 stands for the grower. slot_six and weapon_in_turn both read
// and write it, so they must agree on its meaning.
constexpr uint16_t GROWER_SLOT_BIT = 0x800;
constexpr int32_t HOLO_HEIGHT = 7680;
// Values of the weapon field in the buttons. 1 to 10 ask for weapon 0 to 9, so these two follow
// right after them.
constexpr int32_t WEAPON_PREVIOUS = 11;
constexpr int32_t WEAPON_NEXT = 12;

constexpr int32_t SOUND_HOLO = 70;
constexpr int32_t SOUND_NIGHT_VISION = 213;
constexpr int32_t SOUND_STEROIDS = 217;
constexpr int32_t SOUND_MEDKIT = 216;
constexpr int32_t SOUND_JETPACK_ON = 49;
constexpr int32_t SOUND_JETPACK_IDLE = 50;
constexpr int32_t SOUND_JETPACK_OFF = 51;

constexpr int16_t QUOTE_QUICK_KICK = 80;
constexpr int16_t QUOTE_NIGHT_VISION_ON = 106;
constexpr int16_t QUOTE_NIGHT_VISION_OFF = 107;
constexpr int16_t QUOTE_STEROIDS = 12;
constexpr int16_t QUOTE_UNHOLSTER = 74;
constexpr int16_t QUOTE_HOLSTER = 73;
constexpr int16_t QUOTE_HOLO_GONE = 48;
constexpr int16_t QUOTE_HOLO_OUT = 47;
constexpr int16_t QUOTE_HOLO_EMPTY = 49;
constexpr int16_t QUOTE_JETPACK_ON = 52;
constexpr int16_t QUOTE_JETPACK_OFF = 53;
constexpr int16_t QUOTE_JETPACK_EMPTY = 50;

// Items 1..7: the button that using one stands for, and its quote.
constexpr uint32_t ITEM_USE_BUTTONS[8] = {0, BUTTON_MEDKIT, BUTTON_STEROIDS, BUTTON_HOLO, BUTTON_JETPACK,
                                          BUTTON_NIGHT_VISION, 0, 0};
constexpr int16_t ITEM_QUOTES[8] = {0, 3, 90, 91, 88, 101, 89, 6};
constexpr int32_t ITEM_COUNT = 7;

bool has(uint32_t buttons, uint32_t button) { return (buttons & button) != 0; }
bool own_view(const PlayerState& p) { return p.camera_sprite == -1; }
// Reads the sprite without a check of its own, so callers must know that p.sprite is in use.
int16_t health_of(const PlayerState& p) { return sprites[p.sprite].extra; }

void toggle_pause(uint32_t buttons) {
  key_down[SCAN_PAUSE] = 0;
  GameSettings& g = game_settings;
  // Either kind of pause ends the same way; a new one is stored as 2 with the run button held and
  // as 1 without it.
  if (g.paused) g.paused = 0;
  else g.paused = has(buttons, BUTTON_RUN) ? 2 : 1;
  const GameSoundServices& sound = game_sound_services();
  if (g.paused) {
    sound.pause_song();
    sound.drop_all_voices();
    sound.clamp_sound_locks();
  } else {
    sound.resume_song();
    redraw_border = 1;
    redraw_status_bar = 1;
  }
}

// The caller has checked the charge. The flag flips before the palette is chosen, because
// choose_player_palette is given only the player's number and the quote below needs the new state
// too.
void toggle_night_vision(int16_t player) {
  PlayerState& p = players[player];
  p.night_vision_on = p.night_vision_on ? 0 : 1;
  choose_player_palette(player);
  p.selected_item = ITEM_NIGHT_VISION;
  play_at_player(SOUND_NIGHT_VISION, p);
  show_player_quote(player, p.night_vision_on ? QUOTE_NIGHT_VISION_ON : QUOTE_NIGHT_VISION_OFF);
}

// One step around the cycle 1..7; from no selection the first step right
// goes to 2.
int32_t next_item(int32_t item, bool right) {
  if (item == 0) return right ? 2 : ITEM_COUNT;
  if (right) return item == ITEM_COUNT ? 1 : item + 1;
  return item == 1 ? ITEM_COUNT : item - 1;
}

// Seven steps make a full circle, so the search can come back to the item it started from: a lone
// charged item is selected again and its quote repeated.
void select_item_in_turn(int16_t player, bool right) {
  PlayerState& p = players[player];
  p.inventory_display_time = INVENTORY_SHOWN;
  // A selection beyond the seven items counts as none, which keeps next_item inside 1..7 and the
  // quote table in range.
  int32_t item = p.selected_item > ITEM_COUNT ? 0 : p.selected_item;
  for (int32_t step = 0; step < ITEM_COUNT; ++step) {
    item = next_item(item, right);
    if (*item_charge(p, item) > 0) {
      p.selected_item = static_cast<uint8_t>(item);
      show_player_quote(player, ITEM_QUOTES[item]);
      return;
    }
  }
  p.selected_item = 0;
}

// Slot 6 takes turns between the shrinker and its other mode.
int32_t slot_six(int16_t player) {
  PlayerState& p = players[player];
  if (viewed_player == player) redraw_status_bar = 1;
  // Returns the weapon and records it in the slot bit, so that the next request for slot 6 starts
  // from the same choice.
  auto take = [&p](int32_t weapon) {
    if (weapon == WEAPON_GROWER) p.alt_weapon_bits |= GROWER_SLOT_BIT;
    else p.alt_weapon_bits &= static_cast<uint16_t>(~GROWER_SLOT_BIT);
    return weapon;
  };
  // With either of the two in hand the key swaps to the other, whatever its ammo.
  if (p.weapon == WEAPON_SHRINKER) return take(WEAPON_GROWER);
  if (p.weapon == WEAPON_GROWER) return take(WEAPON_SHRINKER);
  // With neither in hand, the bit picks the grower if it has ammo. Without the bit the shrinker
  // goes first: at 5 grower and 0 shrinker rounds the grower is taken and the bit set.
  if (p.ammo[WEAPON_GROWER] > 0) {
    if (p.alt_weapon_bits & GROWER_SLOT_BIT) return WEAPON_GROWER;
    return p.ammo[WEAPON_SHRINKER] != 0 ? WEAPON_SHRINKER : take(WEAPON_GROWER);
  }
  if (p.ammo[WEAPON_SHRINKER] > 0) return take(WEAPON_SHRINKER);
  // Neither has ammo: the shrinker is asked for and the bit stays as it was.
  return WEAPON_SHRINKER;
}

// Only a bomb owned by this player's sprite counts. The guard ends the walk even if the list's
// links should form a loop.
bool pipebomb_waiting(const PlayerState& p) {
  int32_t guard = 0;
  for (int16_t i = status_list_head[STATUS_ACTORS]; i >= 0 && i < MAX_SPRITES && guard <= MAX_SPRITES;
       i = status_list_next[i], ++guard) {
    if (sprites[i].picnum == PIPEBOMB_PICTURE && sprites[i].owner_sprite == p.sprite) return true;
  }
  return false;
}

// A requested weapon after the slot rules; -1 when none is left.
struct Request {
  int32_t weapon;
  // True only for the swap in apply_slot_rules; select_weapon refuses the remote without it.
  bool remote;
};

Request apply_slot_rules(int16_t player, int32_t k) {
  PlayerState& p = players[player];
  if (k == WEAPON_SHRINKER) return {slot_six(player), false};
  if (k == WEAPON_PIPEBOMB && p.ammo[WEAPON_PIPEBOMB] == 0 && pipebomb_waiting(p)) {
    // Restores ownership of the pipebomb only; select_weapon still tests has_weapon for the remote
    // itself.
    p.has_weapon[WEAPON_PIPEBOMB] = 1;
    return {WEAPON_REMOTE, true};
  }
  return {k, false};
}

void take_kick_at_once(PlayerState& p) {
  p.has_weapon[WEAPON_KICK] = 1;
  put_weapon_in_hand(p, WEAPON_KICK);
}

// The previous or next weapon the player has loaded, as a request the slot
// rules still apply to; -1 when the search had to stop, -2 after ten steps
// found nothing.
int32_t weapon_in_turn(int16_t player, int32_t d) {
  PlayerState& p = players[player];
  // Read once before the search. Both places that change the bit return at once, so this copy
  // can't go stale inside the loop.
  bool grower_slot = (p.alt_weapon_bits & GROWER_SLOT_BIT) != 0;
  int32_t k = p.weapon;
  for (int32_t step = 0; step < 10; ++step) {
    if (k < 10) {
      k += d;
      // The grower's number lies outside the circle 0..9, so the shrinker's place stands in for
      // it, and the branch below leads back into the circle at the pipebomb or the devastator.
      if (k == WEAPON_SHRINKER && grower_slot) k = WEAPON_GROWER;
    } else if (k == WEAPON_GROWER && grower_slot) {
      k = d < 0 ? WEAPON_PIPEBOMB : WEAPON_DEVASTATOR;
    } else {
      return -1;
    }
    // Closes the circle: forward from 9 gives 10 and becomes 0, back from 0 gives -1 and becomes
    // 9.
    if (k == 10) k = 0;
    if (k == -1) k = 9;
    if (p.has_weapon[k] && p.ammo[k] > 0) return k;
    // Owning the shrinker covers both modes. If the mode just reached is empty and the other is
    // loaded, the bit is turned over and the other is returned.
    if (k == WEAPON_SHRINKER && p.ammo[WEAPON_SHRINKER] == 0 && p.has_weapon[WEAPON_SHRINKER] &&
        p.ammo[WEAPON_GROWER] > 0) {
      p.alt_weapon_bits |= GROWER_SLOT_BIT;
      return WEAPON_GROWER;
    }
    if (k == WEAPON_GROWER && p.ammo[WEAPON_GROWER] == 0 && p.has_weapon[WEAPON_SHRINKER] &&
        p.ammo[WEAPON_SHRINKER] > 0) {
      p.alt_weapon_bits &= static_cast<uint16_t>(~GROWER_SLOT_BIT);
      return WEAPON_SHRINKER;
    }
  }
  return -2;
}

void select_weapon(int16_t player, Request r, uint32_t& buttons) {
  PlayerState& p = players[player];
  int32_t k = r.weapon;
  // A holstered weapon comes back before any other is chosen, even if the request names one he
  // doesn't own. The added button and the -9 are what holster_key needs to draw it later in the
  // same tick.
  if (p.weapon_holstered) {
    buttons |= BUTTON_HOLSTER;
    p.weapon_raise = -9;
    return;
  }
  if (k < 0 || k >= PLAYER_WEAPON_COUNT || !p.has_weapon[k] || k == p.weapon) return;
  if (k == WEAPON_REMOTE) {
    if (!r.remote) return;
    p.weapon = WEAPON_REMOTE;
    p.prev_weapon = -1;
    p.weapon_raise = 10;
    return;
  }
  // These are put in hand here, without add_weapon_to_player. The kick needs no ammo, while an
  // empty bomb slot leaves the weapon as it is.
  if (k == WEAPON_KICK || k == WEAPON_PIPEBOMB || k == WEAPON_TRIPBOMB) {
    if (k != WEAPON_KICK && p.ammo[k] <= 0) return;
    p.weapon_cycle = 0;
    p.weapon_raise = -1;
    p.prev_weapon = p.weapon;
    p.weapon_frame = 0;
    p.weapon = static_cast<int16_t>(k);
    return;
  }
  // An empty weapon is still taken. The one in hand is remembered first, and the timer keeps
  // weapon_busy true, so no other choice gets through until it has run out.
  if (p.ammo[k] == 0) {
    p.last_full_weapon = p.weapon;
    p.empty_weapon_timer = EMPTY_WEAPON_TICKS;
  }
  add_weapon_to_player(player, static_cast<int16_t>(k));
}

bool weapon_busy(const PlayerState& p) {
  return p.toilet_timer >= TOILET_BUSY || p.empty_weapon_timer || p.weapon_frame || p.quick_kick_count ||
         p.key_use_count || p.stomp_timer || sprites[p.sprite].xrepeat < FULL_SIZE;
}

// The weapon keys; may ask for the holster step through the buttons.
void choose_weapon(int16_t player, uint32_t& buttons) {
  PlayerState& p = players[player];
  int32_t w = static_cast<int32_t>((buttons >> BUTTON_WEAPON_SHIFT) & BUTTON_WEAPON_MASK);
  // Requests above "Next_Weapon" name no weapon.
  if (w > WEAPON_NEXT) w = 0;
  // During a weapon's animation the request is only noted, as a weapon number: field value 3
  // stores 2, and no request stores -1. A request for weapon 0 is not noted.
  if (w != 1 && p.weapon_frame > 0) p.wanted_weapon = static_cast<int16_t>(w - 1);
  if (weapon_busy(p)) return;
  // The weapon must be at rest. The one other state let through is a fully holstered weapon at -9,
  // which select_weapon brings back.
  if (p.weapon_raise != 0 && !(p.weapon_raise == -9 && p.weapon_holstered)) return;
  if (w == 0) return;
  if (w == WEAPON_PREVIOUS || w == WEAPON_NEXT) {
    int32_t d = w == WEAPON_NEXT ? 1 : -1;
    int32_t found = weapon_in_turn(player, d);
    // After a full search without a loaded weapon the kick goes into the hand first; for
    // "Next_Weapon" the pistol request below still follows it.
    if (found == -2) take_kick_at_once(p);
    if (found >= 0) select_weapon(player, apply_slot_rules(player, found), buttons);
    // Nothing found: "Next_Weapon" goes on to the pistol, "Previous_Weapon" to nothing.
    else if (d > 0) select_weapon(player, {WEAPON_PISTOL, false}, buttons);
    return;
  }
  select_weapon(player, apply_slot_rules(player, w - 1), buttons);
}

void holster_key(int16_t player, uint32_t buttons) {
  PlayerState& p = players[player];
  // Weapon 0 can't be holstered. A weapon still on its way up or down matches neither branch
  // below, so the key does nothing then.
  if (!has(buttons, BUTTON_HOLSTER) || p.weapon <= 0) return;
  if (p.weapon_holstered && p.weapon_raise == -9) {
    p.weapon_holstered = 0;
    p.weapon_raise = 10;
    show_player_quote(player, QUOTE_UNHOLSTER);
  } else if (!p.weapon_holstered && p.weapon_raise == 0) {
    p.weapon_holstered = 1;
    p.weapon_raise = -1;
    show_player_quote(player, QUOTE_HOLSTER);
  }
}

void holo_key(int16_t player) {
  PlayerState& p = players[player];
  if (p.holo_sprite >= 0) {
    // The hologram's sprite may already be gone, hence the test before the sound. The key only
    // lets go of the sprite's number and doesn't delete the sprite.
    if (sprite_in_use(p.holo_sprite)) play_sprite_sound(SOUND_HOLO, p.holo_sprite);
    p.holo_sprite = -1;
    show_player_quote(player, QUOTE_HOLO_GONE);
    return;
  }
  if (p.holo_charge <= 0) {
    show_player_quote(player, QUOTE_HOLO_EMPTY);
    return;
  }
  p.selected_item = ITEM_HOLOGRAM;
  int16_t holo = create_sprite(p.current_sector, p.x, p.y, p.z + HOLO_HEIGHT, PLAYER_PICTURE, -64, 0, 0, p.yaw, 0, 0,
                               -1, STATUS_PLAYERS);
  // Without a free sprite the player holds no hologram and gets no quote, but the item stays
  // selected.
  if (holo < 0) return;
  p.holo_sprite = holo;
  actor_states[holo].script_temps[3] = 0;
  actor_states[holo].script_temps[4] = 0;
  // The sprite carries its player's number here, not a speed.
  sprites[holo].vel_y = player;
  sprites[holo].extra = 0;
  show_player_quote(player, QUOTE_HOLO_OUT);
  play_sprite_sound(SOUND_HOLO, holo);
}

void medkit_key(int16_t player) {
  PlayerState& p = players[player];
  int32_t health = health_of(p);
  if (p.medkit_charge <= 0 || health >= max_health) return;
  int32_t need = max_health - health;
  // With max_health at 100, health 70 and charge 50, 30 are used and 20 stay. A charge of exactly
  // 30 takes the other branch, which also heals to 100 but empties the kit and moves the selection
  // on.
  if (need < p.medkit_charge) {
    p.medkit_charge = static_cast<int16_t>(p.medkit_charge - need);
    p.selected_item = ITEM_MEDKIT;
    sprites[p.sprite].extra = static_cast<int16_t>(max_health);
  } else {
    sprites[p.sprite].extra = static_cast<int16_t>(health + p.medkit_charge);
    p.medkit_charge = 0;
    select_next_inventory_item(player);
  }
  play_at_player(SOUND_MEDKIT, p);
}

void jetpack_key(int16_t player) {
  PlayerState& p = players[player];
  if (p.jetpack_charge <= 0) {
    show_player_quote(player, QUOTE_JETPACK_EMPTY);
    return;
  }
  p.jetpack_on = p.jetpack_on ? 0 : 1;
  if (p.jetpack_on) {
    p.selected_item = ITEM_JETPACK;
    if (p.scream_voice > 0) {
      game_sound_services().drop_voice(p.scream_voice);
      p.scream_voice = 0;
    }
    play_at_player(SOUND_JETPACK_ON, p);
    show_player_quote(player, QUOTE_JETPACK_ON);
    return;
  }
  // Clears the vertical speed and the landing state, so nothing from before the switch-off carries
  // into the fall.
  p.hard_landing = 0;
  p.vel_z = 0;
  play_at_player(SOUND_JETPACK_OFF, p);
  stop_latest_voice_of_sound(SOUND_JETPACK_IDLE);
  stop_latest_voice_of_sound(SOUND_JETPACK_ON);
  show_player_quote(player, QUOTE_JETPACK_OFF);
}

// Steps 7 to 16: what a living, unpaused player's keys do.
void use_keys(int16_t player, uint32_t buttons) {
  PlayerState& p = players[player];
  if (has(buttons, BUTTON_INVENTORY) && own_view(p) && p.selected_item <= ITEM_COUNT) {
    buttons |= ITEM_USE_BUTTONS[p.selected_item];
  }
  if (has(buttons, BUTTON_NIGHT_VISION) && p.night_vision_charge > 0) toggle_night_vision(player);
  if (has(buttons, BUTTON_STEROIDS)) {
    if (p.steroids_charge == STEROIDS_FULL) {
      p.steroids_charge = STEROIDS_FULL - 1;
      play_at_player(SOUND_STEROIDS, p);
      p.selected_item = ITEM_STEROIDS;
      show_player_quote(player, QUOTE_STEROIDS);
    }
    // Leaves even when the charge wasn't full and nothing was started, so the keys below are
    // ignored for this press.
    return;
  }
  if (own_view(p) && (buttons & (BUTTON_INVENTORY_LEFT | BUTTON_INVENTORY_RIGHT))) {
    select_item_in_turn(player, has(buttons, BUTTON_INVENTORY_RIGHT));
  }
  // Takes the buttons by reference: a holster request added here is served by holster_key on the
  // next line, so the two must keep this order.
  choose_weapon(player, buttons);
  holster_key(player, buttons);
  if (has(buttons, BUTTON_HOLO) && own_view(p)) holo_key(player);
  if (has(buttons, BUTTON_MEDKIT)) medkit_key(player);
  if (has(buttons, BUTTON_JETPACK) && own_view(p)) jetpack_key(player);
  if (has(buttons, BUTTON_TURN_AROUND) && p.turnaround_count == 0) p.turnaround_count = -1024;
}

}  // namespace

void player_special_keys(int16_t player) {
  if (!valid_player(player)) return;
  PlayerState& p = players[player];
  uint32_t buttons = current_inputs[player].buttons;
  if (p.input_lock == 1) return;
  int32_t aiming = (buttons & BUTTON_MOUSE_AIMING) ? 1 : 0;
  // Letting go of mouse aiming, a change from 1 to 0, starts the recentring of the view.
  if (p.aiming_setting == 1 && aiming == 0) p.recenter_count = 9;
  p.aiming_setting = aiming;
  if (has(buttons, BUTTON_QUICK_KICK) && p.quick_kick_count == 0 && (p.weapon != WEAPON_KICK || p.weapon_frame == 0)) {
    p.quick_kick_count = QUICK_KICK_TICKS;
    show_player_quote(player, QUOTE_QUICK_KICK);
  }
  if (!(buttons & SPECIAL_KEY_MASK)) {
    p.special_key_latch = 0;
    return;
  }
  // A save request leaves without setting the latch, so other keys still held can act on a later
  // tick.
  if (has(buttons, BUTTON_SAVE_REQUEST) || p.special_key_latch) return;
  p.special_key_latch = 1;
  if (has(buttons, BUTTON_PAUSE)) toggle_pause(buttons);
  // Tested after the pause key, so a dead player can still pause and unpause, and an unpausing
  // press goes on to the other keys.
  if (game_settings.paused || !sprite_in_use(p.sprite) || health_of(p) < 1) return;
  use_keys(player, buttons);
}

}  // namespace tolmar
