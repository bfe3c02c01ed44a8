// The script's commands on its player: pick-ups, health, kicks and shoves,
// the screen tint, quotes, the end of the game and the respawn.
#include "actor_seams.h"
#include "actor_services.h"
#include "engine/geometry.h"
#include "engine/probes.h"
#include "game_settings.h"
#include "gamedef_tables.h"
#include "movement.h"
#include "pictures.h"
#include "player_screen.h"
#include "script_internal.h"
#include "sound_voices.h"
#include "weapon_routines.h"

namespace tolmar {

namespace {

// These commands change the player's record directly, while health lives in the `extra` field of
// the player's sprite. Most begin with script_player() and do nothing without a player. Ammunition
// and weapon pick-ups that find no room raise interp_stop, so the script goes no further this tick
// and the actor is not used up by its later instructions. In multiplayer a reset respawns the
// player on the spot; in single player it hands over to the program flow through flow_flags.
constexpr int32_t LOAD_MENU_PAGE = 15000;

// This only raises a flag and does not leave the handler, so a caller that must do nothing more
// has to return as well.
void stop_for_this_tick() { interp_stop = INTERP_STOP_TICK; }

void key_card_by_palette(PlayerState& p, uint8_t remap) {
  if (remap == 0) p.key_cards |= KEY_CARD_BLUE;
  if (remap == 21) p.key_cards |= KEY_CARD_RED;
  if (remap == 23) p.key_cards |= KEY_CARD_YELLOW;
}

void charge(int16_t& slot, ScriptCell value, PlayerState& p, uint8_t item) {
  // The value replaces the old charge and is not added to it. Only the low 16 bits are kept, so
  // 40000 would become -25536.
  slot = low16(value);
  p.selected_item = item;
}

// The health after a change of `amount`, or false when nothing more is to
// be done (a player above the maximum is not topped up by more).
bool changed_health(int32_t* health, ScriptCell amount) {
  int32_t h = *health;
  int32_t limit = max_health;
  int32_t add = low32(amount);
  if (me().picnum == SUPER_HEALTH_PICTURE) {
    // In both branches a player at zero or below gains nothing, so health items cannot revive the
    // dead. Here the cap is twice the maximum: with a maximum of 100, 180 + 50 ends at 200.
    if (h > 0) h += add;
    if (h > 2 * limit) h = 2 * limit;
  } else {
    // With a maximum of 100, a player at 120 is refused a gain of 10, and one at 95 ends at 100.
    // Losses skip both checks, so 150 less 10 stays at 140 and is not cut to 100.
    if (h > limit && add > 0) return false;
    if (h > 0) h += add;
    if (h > limit && add > 0) h = limit;
  }
  *health = h;
  return true;
}

void respawn_player(int16_t player) {
  PlayerState& p = players[player];
  // Has to come first, because the lines below copy the player's position into its history and its
  // sprite.
  actor_services().choose_spawn_spot(player);
  p.prev_x = p.last_x = p.x;
  p.prev_y = p.last_y = p.y;
  p.prev_z = p.z;
  int16_t own = p.sprite;
  // Without a usable sprite only the position has been set; health, inventory and weapons stay as
  // they were.
  if (!sprite_slot(own)) return;
  SpriteRecord& s = sprites[own];
  s.x = p.x;
  s.y = p.y;
  s.z = p.z;
  actor_states[own].prev_x = p.x;
  find_sector_of_point(p.x, p.y, &p.current_sector);
  // The player's z is at eye level and z grows downward, so adding the eye height puts the sprite
  // at the feet.
  set_sprite_position(own, p.x, p.y, p.z + PLAYER_EYE_HEIGHT);
  s.cstat = 257;
  s.shade = -12;
  s.clipdist = 64;
  s.xrepeat = 42;
  s.yrepeat = 36;
  s.owner_sprite = interp_actor;
  s.offset_x = 0;
  s.remap = p.color_palette;
  s.extra = static_cast<int16_t>(max_health);
  p.last_health = static_cast<int16_t>(max_health);
  p.pitch = 100;
  p.crane_sprite = -1;
  // The player's own number, so that no earlier rival remains as the last attacker.
  p.last_attacker = player;
  p.slope_pitch = 0;
  p.wanted_weapon = -1;
  p.killer_sprite = -1;
  p.armor = static_cast<int16_t>(start_armor);
  p.tint_amount = 0;
  p.footprint_count = 0;
  p.weapon_pickup_count = 0;
  p.quote_timer = 0;
  p.quote_number = 0;
  p.vel_x = 0;
  p.vel_y = 0;
  p.view_roll = 0;
  p.death_angle = 0;
  p.fall_count = 0;
  // These fields belong to the running actor, while the sprite fields above were written through
  // the player's own slot. The two are the same when the player's sprite runs this script.
  ActorState& a = my_state();
  a.hit_damage = -1;
  a.floor_probe_countdown = 0;
  a.move_result = 0;
  a.saved_palette = 0;
  a.stay_sector = -1;
  a.shown_picture = 0;
  a.hit_owner = own;
  actor_services().reset_player_inventory(player);
  actor_services().reset_player_weapons(player);
  actor_services().reset_third_person_view();
}

}  // namespace

void run_quote(const ScriptCell* v) {
  if (script_player() && valid_quote(v[0])) show_player_quote(interp_player, low16(v[0]));
}

void run_palfrom(const ScriptCell* v) {
  PlayerState* p = script_player();
  if (!p) return;
  p->tint_amount = low32(v[0]);
  for (int32_t c = 0; c < 3; ++c) p->tint_color[c] = static_cast<uint8_t>(v[1 + c]);
}

void run_addammo(const ScriptCell* v) {
  PlayerState* p = script_player();
  if (!p || !valid_weapon(v[0])) return;
  int32_t w = low32(v[0]);
  if (p->ammo[w] >= ammo_limit[w]) return stop_for_this_tick();
  add_ammo_capped(low16(w), interp_player, low32(v[1]));
  // A player fighting with the kick who already owns this weapon is handed it again once the
  // ammunition is in.
  if (p->weapon == WEAPON_KICK && p->has_weapon[w]) add_weapon_to_player(interp_player, low16(w));
}

void run_addweapon(const ScriptCell* v) {
  PlayerState* p = script_player();
  if (!p || !valid_weapon(v[0])) return;
  int32_t w = low32(v[0]);
  // Refused only when the weapon is owned and its ammunition is full. A new weapon is taken even
  // with full ammunition, and an owned one with room adds just the ammunition.
  if (p->has_weapon[w] && p->ammo[w] >= ammo_limit[w]) return stop_for_this_tick();
  if (!p->has_weapon[w]) add_weapon_to_player(interp_player, low16(w));
  add_ammo_capped(low16(w), interp_player, low32(v[1]));
  if (p->weapon == WEAPON_KICK && p->has_weapon[w]) add_weapon_to_player(interp_player, low16(w));
}

void run_addinventory(const ScriptCell* v) {
  PlayerState* p = script_player();
  if (!p) return;
  switch (v[0]) {
    case 0: charge(p->steroids_charge, v[1], *p, ITEM_STEROIDS); break;
    case 1: {
      int64_t armor = p->armor + v[1];
      // Capped at the maximum health, so with 100 a player at 80 who takes 50 ends at 100.
      p->armor = static_cast<int16_t>(armor > max_health ? max_health : armor);
      break;
    }
    case 2: charge(p->scuba_charge, v[1], *p, ITEM_SCUBA); break;
    case 3: charge(p->holo_charge, v[1], *p, ITEM_HOLOGRAM); break;
    case 4: charge(p->jetpack_charge, v[1], *p, ITEM_JETPACK); break;
    case 6: key_card_by_palette(*p, me().remap); break;
    case 7: charge(p->night_vision_charge, v[1], *p, ITEM_NIGHT_VISION); break;
    case 9: charge(p->medkit_charge, v[1], *p, ITEM_MEDKIT); break;
    case 10: charge(p->boots_charge, v[1], *p, ITEM_BOOTS); break;
    default: break;
  }
}

void run_addphealth(const ScriptCell* v) {
  PlayerState* p = script_player();
  SpriteRecord* ps = player_sprite();
  if (!p || !ps) return;
  // Comes before the checks below, so even a refused change ends the camera view.
  end_camera_view(interp_player);
  int32_t health = ps->extra;
  if (!changed_health(&health, v[0])) return;
  if (game_settings.invulnerable) return;
  int32_t m = health > 0 ? health : 0;
  int32_t add = low32(v[0]);
  if (add > 0) {
    int32_t quarter = max_health / 4;
    // Plays only when a gain crosses a quarter of the maximum: with 100, going from 20 to 30
    // passes 25 and sounds, while 30 to 40 does not.
    if (m >= quarter && m - add < quarter) play_sprite_sound(229, p->sprite);
    // Updated on gains only; a loss leaves the older figure in place.
    p->last_health = static_cast<int16_t>(m);
  }
  ps->extra = static_cast<int16_t>(m);
}

void run_addkills(const ScriptCell* v) {
  // The count is kept in eight bits, so 250 + 10 wraps to 4. The stay_sector line below runs even
  // without a player.
  if (PlayerState* p = script_player()) p->enemies_killed = static_cast<uint8_t>(p->enemies_killed + v[0]);
  my_state().stay_sector = -1;
}

void run_pstomp(const ScriptCell*) {
  PlayerState* p = script_player();
  const SpriteRecord* ps = player_sprite();
  // A stomp already under way is not restarted, and a player with an xrepeat of 39 or less is too
  // small to stomp.
  if (!p || !ps || p->stomp_timer != 0 || ps->xrepeat <= 39) return;
  const SpriteRecord& s = me();
  // The look runs from 1024 above the actor to 4096 below the player's eye.
  if (test_line_of_sight(s.x, s.y, s.z - 1024, s.sector_index, p->x, p->y, p->z + 4096, ps->sector_index) != 1) return;
  p->stomp_timer = 1;
  if (p->weapon_raise == 0) p->weapon_raise = -1;
  p->stomped_actor = interp_actor;
}

void run_pkick(const ScriptCell*) {
  if (me().picnum == PLAYER_PICTURE) {
    if (game_settings.player_count < 2 || !valid_player(nearest_rival_player)) return;
    PlayerState& rival = players[nearest_rival_player];
    // A kick in progress is not restarted. While this count is above zero, bit 512 of 'ifp' holds.
    if (rival.quick_kick_count == 0) rival.quick_kick_count = 14;
    return;
  }
  PlayerState* p = script_player();
  if (p && p->quick_kick_count == 0) p->quick_kick_count = 14;
}

void run_wackplayer(const ScriptCell*) {
  if (script_player()) shake_player_view(interp_player);
}

void run_tip(const ScriptCell*) {
  if (PlayerState* p = script_player()) p->tip_count = 26;
}

void run_resetplayer(const ScriptCell*) {
  PlayerState* p = script_player();
  if (!p) return;
  if (game_settings.player_count > 1) {
    respawn_player(interp_player);
  } else {
    // The load menu needs a saved game and is not opened during demo playback; otherwise the level
    // restarts.
    if (actor_services().last_save_slot() >= 0 && game_settings.demo_state != DEMO_PLAYING) {
      actor_services().open_menu_page(LOAD_MENU_PAGE);
      p->flow_flags = FLOW_MENU;
    } else {
      p->flow_flags = FLOW_RESTART;
    }
    stop_for_this_tick();
  }
  // Reached on both paths, since stopping the script does not leave this function.
  actor_services().choose_player_palette(interp_player);
}

void run_endofgame(const ScriptCell* v) {
  PlayerState* p = script_player();
  if (!p) return;
  // A nonzero timer also makes bit 16384 of 'ifp' answer no.
  p->exit_sound_timer = low16(v[0]);
  p->exit_sound = -1;
  game_settings.return_to_title = 1;
}

}  // namespace tolmar
