// The script's conditions. Each answers for the running actor and its
// nearest player; the ones that look or choose draw from the simulation's
// random generator exactly as often as the rules say.
#include <initializer_list>

#include "actor_math.h"
#include "actor_services.h"
#include "damage.h"
#include "game_settings.h"
#include "gamedef_tables.h"
#include "input_record.h"
#include "movement.h"
#include "pictures.h"
#include "script_internal.h"
#include "sound_voices.h"
#include "weapon_routines.h"
#include "engine/clip_move.h"
#include "engine/geometry.h"
#include "engine/probes.h"

namespace tolmar {

namespace {

// Each test reads its value cells through `v` and the running actor through me() and my_state(),
// then returns a plain yes or no. Not all are pure reads: distance and sight tests write the sleep
// timer, sight can store a target point, the weapon-hit test applies the hit, and one test records
// pick-ups. Tests that fetch the player through script_player() answer no when there is none.
// Every draw_random() call advances shared state, so moving an early return across a draw changes
// all later results.
constexpr uint32_t BUTTON_CROUCH = 1u << 1;
constexpr uint32_t BUTTON_RUN = 1u << 5;

void wake_up() { my_state().sleep_timer = 1536; }

// Null for an actor outside the world's sectors; the callers test for it before they read a tag or
// flag or pass the index on.
const Sector* my_sector() {
  const SpriteRecord& s = me();
  return sector_in_world(s.sector_index) ? &sectors[s.sector_index] : nullptr;
}

// After any distance test: an actor far away starts its count to sleep.
void note_distance() {
  // A count already under way is left alone, since restarting it at each distance test would hold
  // it at 1536.
  if (interp_player_dist > 16384 && my_state().sleep_timer == 0) my_state().sleep_timer = 1536;
}

// What ifcansee looks at: the player's double when the actor can see it, else the player.
int16_t sight_target(const PlayerState& p) {
  const SpriteRecord& s = me();
  if (sprite_slot(p.holo_sprite)) {
    const SpriteRecord& h = sprites[p.holo_sprite];
    // Drawn only when the player has a double, so having one shifts the random sequence. The mask
    // gives 0 to 8191, and since z grows downward, subtracting it lifts the eye. A double that is
    // not seen falls through to the player.
    int32_t raise = static_cast<int32_t>((draw_random() >> 16) & 0x1FFF);
    if (test_line_of_sight(s.x, s.y, s.z - raise, s.sector_index, h.x, h.y, h.z, h.sector_index) == 1) {
      return p.holo_sprite;
    }
  }
  return sprite_slot(p.sprite) ? p.sprite : static_cast<int16_t>(-1);
}

int32_t scan_ahead(int16_t* hit) {
  *hit = -1;
  return actor_services().hitscan_distance_ahead(interp_actor, hit);
}

// One look along the actor's angle turned by `turn`: clear beyond `limit`
// and not into a sprite of its own kind.
bool clear_ahead(int32_t turn, int32_t limit, int32_t* first) {
  SpriteRecord& s = me();
  // The scan takes only the actor's number, so the turn goes into the sprite's own angle and has
  // to be undone right after the scan.
  s.ang = static_cast<int16_t>(s.ang + turn);
  int16_t hit = -1;
  int32_t distance = scan_ahead(&hit);
  s.ang = static_cast<int16_t>(s.ang - turn);
  if (first) *first = distance;
  return distance > limit && !(sprite_slot(hit) && sprites[hit].picnum == s.picnum);
}

bool player_faces_actor(const PlayerState& p) {
  const SpriteRecord& s = me();
  // For an actor that is itself a player in a multiplayer game, the question turns round: does the
  // nearest rival look toward `p`, within 127 angle units to either side?
  if (s.picnum == PLAYER_PICTURE && game_settings.player_count >= 2) {
    if (!valid_player(nearest_rival_player)) return false;
    const PlayerState& rival = players[nearest_rival_player];
    int32_t toward = angle_of_vector(p.x - rival.x, p.y - rival.y);
    int32_t d = angle_difference(rival.yaw, toward);
    return d >= -127 && d <= 127;
  }
  int32_t d = angle_difference(p.yaw, angle_of_vector(s.x - p.x, s.y - p.y));
  return d >= -127 && d <= 127;
}

// The movement and state bits of 'ifp' (16 and up need the player's sprite).
bool player_bit_holds(uint32_t bit, const PlayerState& p, const SpriteRecord* ps, uint32_t buttons) {
  // The speed is the running actor's own, not the one in PlayerState. A small backward speed
  // matches none of the movement bits: -3 becomes 65533 as unsigned, so it fails bit 1, and it is
  // neither at least 8 nor below -7.
  int32_t v = me().vel_x;
  bool running = (buttons & BUTTON_RUN) != 0;
  switch (bit) {
    case 1: return static_cast<uint16_t>(v) < 8;
    case 2: return v >= 8 && !running;
    case 4: return v >= 8 && running;
    case 8: return p.feet_on_floor && (buttons & BUTTON_CROUCH);
    case 16: return p.jump_count == 0 && !p.feet_on_floor && p.vel_z > 2048;
    case 32: return p.jump_count > 348;
    // Smaller z is higher, so this holds when the player is more than 12288 above the actor.
    case 64: return p.z < me().z - 12288;
    case 128: return v < -7 && !running;
    case 256: return v < -7 && running;
    case 512: return p.quick_kick_count > 0 || (p.weapon == WEAPON_KICK && p.weapon_frame > 0);
    case 1024: return ps && ps->xrepeat < 32;
    case 2048: return p.jetpack_on != 0;
    case 4096: return p.steroids_charge > 0 && p.steroids_charge < STEROIDS_FULL;
    case 8192: return p.feet_on_floor != 0;
    // An xrepeat of exactly 32 counts neither as shrunk (bit 1024) nor as alive and full-sized
    // here.
    case 16384: return ps && ps->xrepeat > 32 && ps->extra > 0 && p.exit_sound_timer == 0;
    case 32768: return ps && ps->extra <= 0;
    case 65536: return player_faces_actor(p);
    default: return false;
  }
}

uint16_t key_bit_of_palette(uint8_t remap) {
  switch (remap) {
    case 0: return KEY_CARD_BLUE;
    case 21: return KEY_CARD_RED;
    case 23: return KEY_CARD_YELLOW;
    // No bit at all, so an actor in another palette makes the key card test in 'ifpinventory'
    // answer no.
    default: return 0;
  }
}

}  // namespace

bool test_ifrnd(const ScriptCell* v) {
  // Probability (V + 1) / 256 from the top byte of the new state.
  return static_cast<int64_t>(draw_random() >> 24) >= 255 - v[0];
}

bool test_ifpdistl(const ScriptCell* v) {
  // Strict, as is the opposite test below: at a distance of exactly V both answer no.
  bool near = interp_player_dist < v[0];
  note_distance();
  return near;
}

bool test_ifpdistg(const ScriptCell* v) {
  bool far = interp_player_dist > v[0];
  note_distance();
  return far;
}

bool test_ifcansee(const ScriptCell*) {
  const PlayerState* p = script_player();
  if (!p) return false;
  int16_t target = sight_target(*p);
  // Leaves before the second draw, so a player without a usable sprite costs no further random
  // number.
  if (target < 0) return false;
  SpriteRecord& s = me();
  const SpriteRecord& t = sprites[target];
  // The mask leaves out bit 12, so the eye is raised by a multiple of 256 from 0 to 3840 or from
  // 8192 to 12032.
  int32_t raise = static_cast<int32_t>((draw_random() >> 16) & 0x2F00);
  bool seen;
  if (test_line_of_sight(s.x, s.y, s.z - raise, s.sector_index, t.x, t.y, t.z - 6144, t.sector_index) == 1) {
    my_state().target_x = t.x;
    my_state().target_y = t.y;
    seen = true;
  } else {
    // With the direct line blocked, the search may still find a point from which the target shows.
    // It writes that point into the actor's target fields itself, and -1 means it found none.
    seen = find_visible_point(interp_actor, t, &my_state().target_x, &my_state().target_y) != -1;
  }
  if (seen && (s.statnum == STATUS_ACTORS || s.statnum == STATUS_STANDING)) wake_up();
  return seen;
}

// Unlike 'ifcansee' this looks at the player's own position, never at the double. It stores no
// target point, and it wakes an actor of any status.
bool test_ifcanseetarget(const ScriptCell*) {
  const PlayerState* p = script_player();
  const SpriteRecord* ps = player_sprite();
  if (!p || !ps) return false;
  const SpriteRecord& s = me();
  // The mask keeps three separate bits, so the raise is one of eight values from 0 to 10496.
  int32_t raise = static_cast<int32_t>((draw_random() >> 8) & 0x2900);
  bool seen = test_line_of_sight(s.x, s.y, s.z - raise, s.sector_index, p->x, p->y, p->z, ps->sector_index) == 1;
  if (seen) wake_up();
  return seen;
}

bool test_ifcanshoottarget(const ScriptCell*) {
  // At close range the answer is yes without any scan, even with something in the way.
  if (interp_player_dist <= 1024) return true;
  const SpriteRecord& s = me();
  bool big = sprite_is_enemy(s) && s.xrepeat >= 57;
  int32_t spread = big ? 48 : 16;
  int32_t limit = big ? 3084 : 768;
  int32_t first = 0;
  bool straight = clear_ahead(0, limit, &first);
  // Tested before `straight`, so this distance answers yes even if the scan named a sprite of the
  // actor's own kind.
  if (first == 0x40000000) return true;
  // Evaluation stops at the first blocked look, which spares the remaining scans.
  return straight && clear_ahead(spread, limit, nullptr) && clear_ahead(-spread, 768, nullptr);
}

// Asking is what applies the pending hit, so this test changes the actor and must not be called
// just to peek.
bool test_ifhitweapon(const ScriptCell*) { return apply_pending_hit(interp_actor) >= 0; }
bool test_ifwasweapon(const ScriptCell* v) { return my_state().hit_weapon_picture == v[0]; }
bool test_ifai(const ScriptCell* v) { return interp_temps[TEMP_AI] == v[0]; }
bool test_ifaction(const ScriptCell* v) { return interp_temps[TEMP_ACTION] == v[0]; }
bool test_ifmove(const ScriptCell* v) { return interp_temps[TEMP_MOVE] == v[0]; }
bool test_ifactioncount(const ScriptCell* v) { return interp_temps[TEMP_ACTION_COUNT] >= v[0]; }
bool test_ifcount(const ScriptCell* v) { return interp_temps[TEMP_COUNTER] >= v[0]; }
bool test_ifactor(const ScriptCell* v) { return me().picnum == v[0]; }
bool test_ifstrength(const ScriptCell* v) { return me().extra <= v[0]; }

bool test_ifphealthl(const ScriptCell* v) {
  const SpriteRecord* ps = player_sprite();
  return ps && ps->extra < v[0];
}

bool test_ifspritepal(const ScriptCell* v) { return me().remap == v[0]; }

bool test_iffloordistl(const ScriptCell* v) {
  // Script heights count 256 z units each: V = 32 holds up to and including a gap of 8192. The
  // ceiling test works alike, but 'ifgapzl' is strict, so a gap of 8192 gives 32 and fails for V =
  // 32.
  return static_cast<int64_t>(my_state().floor_under - me().z) <= v[0] * 256;
}

bool test_ifceilingdistl(const ScriptCell* v) {
  return static_cast<int64_t>(me().z - my_state().ceiling_under) <= v[0] * 256;
}

bool test_ifgapzl(const ScriptCell* v) {
  return static_cast<int64_t>((my_state().floor_under - my_state().ceiling_under) >> 8) < v[0];
}

bool test_ifangdiffl(const ScriptCell* v) {
  const PlayerState* p = script_player();
  if (!p) return false;
  int32_t d = angle_difference(p->yaw & (FULL_TURN - 1), me().ang & (FULL_TURN - 1));
  // The difference is signed, so its size is taken to treat left and right turns alike.
  return (d < 0 ? -d : d) <= v[0];
}

bool test_ifdead(const ScriptCell*) {
  const SpriteRecord& s = me();
  // A player is dead at zero health, while other actors at zero strength still count as alive
  // until they drop below it.
  return s.picnum == PLAYER_PICTURE ? s.extra < 1 : s.extra < 0;
}

bool test_ifsquished(const ScriptCell*) { return is_squished(interp_actor, interp_player); }
bool test_ifnotmoving(const ScriptCell*) { return (static_cast<uint16_t>(my_state().move_result) & 0x8000) != 0; }
// run_addkills and respawn_player both write this -1, so the answer turns to yes after either.
bool test_ifactornotstayput(const ScriptCell*) { return my_state().stay_sector == -1; }

bool test_ifonwater(const ScriptCell*) {
  const Sector* sec = my_sector();
  // A sector's lotag of 1 stands for the water's surface here, and 2 for being under it in the
  // next test.
  if (!sec || sec->lotag != 1) return false;
  int32_t gap = me().z - sec->floor_height;
  return gap >= -8191 && gap <= 8191;
}

bool test_ifinwater(const ScriptCell*) {
  const Sector* sec = my_sector();
  return sec && sec->lotag == 2;
}

bool test_ifoutside(const ScriptCell*) {
  const Sector* sec = my_sector();
  return sec && (sec->ceiling_flags & SURFACE_PARALLAX);
}

// my_sector() comes first to keep a bad index from reaching the sky lookup; the next test relies
// on the same order.
bool test_ifinspace(const ScriptCell*) { return my_sector() && ceiling_is_sky(me().sector_index); }
bool test_ifinouterspace(const ScriptCell*) { return my_sector() && floor_is_sky(me().sector_index); }
bool test_ifmultiplayer(const ScriptCell*) { return game_settings.player_count >= 2; }

bool test_ifhitspace(const ScriptCell*) {
  return script_player() && (current_inputs[interp_player].buttons & BUTTON_OPEN) != 0;
}

bool test_ifbulletnear(const ScriptCell*) { return dodge_projectiles(me()); }

bool test_ifawayfromwall(const ScriptCell*) {
  const SpriteRecord& s = me();
  for (int32_t dx : {-108, 108}) {
    for (int32_t dy : {-108, 108}) {
      // The four corners of a 216-unit square round the actor must lie in its own sector, so an
      // open border to a neighbouring sector also answers no.
      if (point_in_sector(s.x + dx, s.y + dy, s.sector_index) != 1) return false;
    }
  }
  return true;
}

bool test_ifnosounds(const ScriptCell*) {
  // Only the first owner of each sound counts, and sound 0 is never asked.
  for (int32_t sound = 1; sound < 450; ++sound) {
    if (sound_sprite_voices[sound][0].sprite == interp_actor) return false;
  }
  return true;
}

bool test_ifrespawn(const ScriptCell*) {
  const SpriteRecord& s = me();
  if (sprite_is_enemy(s)) return game_settings.enemy_respawn != 0;
  if (picture_is_inventory(s)) return game_settings.inventory_respawn != 0;
  return game_settings.item_respawn != 0;
}

bool test_ifgotweaponce(const ScriptCell* v) {
  PlayerState* p = script_player();
  if (!p || game_settings.game_mode < 1 || game_settings.player_count < 2) return false;
  const SpriteRecord& s = me();
  // Both modes need the actor to be its own owner for a yes. One with another owner is still
  // recorded when V is not zero, but gets a no.
  bool own = s.owner_sprite == interp_actor;
  int32_t count = p->weapon_pickup_count;
  if (v[0] != 0) {
    // A full list records nothing more and answers no.
    if (count < 0 || count >= MAX_WEAPON_PICKUPS) return false;
    p->weapon_pickups[count] = s.picnum;
    p->weapon_pickup_count = static_cast<int16_t>(count + 1);
    return own;
  }
  // V = 0 only looks the picture up. respawn_player empties the list by zeroing its count, so a
  // player who comes back can take each weapon again.
  for (int32_t k = 0; k < count && k < MAX_WEAPON_PICKUPS; ++k) {
    if (p->weapon_pickups[k] == s.picnum) return own;
  }
  return false;
}

bool test_ifpinventory(const ScriptCell* v) {
  const PlayerState* p = script_player();
  if (!p) return false;
  ScriptCell value = v[1];
  switch (v[0]) {
    // For a charge, yes means it differs from the script's value, so taking the item would change
    // something. Armor is compared with the maximum health and ignores that value, while the key
    // card case answers yes when the card is already held. The item numbers are those of
    // run_addinventory.
    case 0: return p->steroids_charge != value;
    case 1: return p->armor != max_health;
    case 2: return p->scuba_charge != value;
    case 3: return p->holo_charge != value;
    case 4: return p->jetpack_charge != value;
    case 6: return (p->key_cards & key_bit_of_palette(me().remap)) != 0;
    case 7: return p->night_vision_charge != value;
    case 9: return p->medkit_charge != value;
    case 10: return p->boots_charge != value;
    default: return false;
  }
}

bool test_ifp(const ScriptCell* v) {
  const PlayerState* p = script_player();
  if (!p) return false;
  const SpriteRecord* ps = player_sprite();
  uint32_t buttons = current_inputs[interp_player].buttons;
  uint32_t wanted = static_cast<uint32_t>(v[0]) & 0x1FFFF;
  // The wanted bits are alternatives and the first that holds answers yes: V = 6 asks for bits 2
  // or 4, forward at either a walk or a run. The mask above and this loop both end at bit 65536.
  for (uint32_t bit = 1; bit <= 65536; bit <<= 1) {
    if ((wanted & bit) && player_bit_holds(bit, *p, ps, buttons)) return true;
  }
  return false;
}

}  // namespace tolmar
