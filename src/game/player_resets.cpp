/*
 * Brings player records, level globals and player sprites to the state a level starts from.
 * reset_pre_level_state decides whether weapons and items are reset or kept. place_player_sprites
 * then clears player 0's record, copies it over the others and ties the players of the chain to
 * sprites. Its walk also fills start_spots, which choose_spawn_spot reads, so a respawn needs that
 * walk to have run for the current map. Three of the functions reach the actors through service
 * slots.
 */
#include "game/player_resets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "actors/actor_services.h"
#include "actors/actors.h"
#include "actors/damage.h"
#include "actors/effectors.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/interpolation.h"
#include "actors/player_screen.h"
#include "actors/shade_cyclers.h"
#include "actors/spawn.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/geometry.h"
#include "engine/palette.h"
#include "engine/render_settings.h"
#include "engine/world.h"
#include "game/game_exit.h"
#include "game/state_registry.h"
#include "player/palettes.h"
#include "player/sector_anims.h"

namespace tolmar {

int16_t next_player_color = FIRST_PLAYER_COLOR;

namespace {

// The entry flags reuse the game-flow bit: set when the level follows a finished one, clear for a
// fresh start.
constexpr uint8_t ENTRY_NEXT_LEVEL = FLOW_LEVEL_DONE;
constexpr int8_t PLAYERS_STATUS = 10;
constexpr int16_t START_AMMO = 48;
constexpr int16_t WEAPON_RAISE_START = 6;
constexpr int16_t WEAPON_FRAME_START = 5;
constexpr int32_t START_PITCH = 140;
constexpr uint8_t START_RECENTER = 9;
constexpr int16_t START_AIR = 390;
constexpr int16_t LOOK_OFFSET = 512;
constexpr uint16_t ALL_KEY_CARDS = KEY_CARD_BLUE | KEY_CARD_RED | KEY_CARD_YELLOW;
constexpr int16_t UNDERWATER_SECTOR = 2;
constexpr int16_t SLIME_CEILINGS[] = {200, 201, 202};
constexpr uint8_t PLAYER_SPRITE_XREPEAT = 42;
constexpr uint8_t PLAYER_SPRITE_YREPEAT = 36;
constexpr uint16_t PLAYER_SPRITE_CSTAT = 257;
constexpr uint8_t PLAYER_SPRITE_CLIP = 64;
constexpr int32_t FAR_AWAY = 2147483647;
constexpr uint32_t RANDOM_MULTIPLIER = 27584621;

bool connected_game() { return connection_list[0] >= 2; }
bool match_game() {
  return game_settings.player_count >= 2 && game_settings.game_mode != GAME_MODE_COOPERATIVE;
}

// What a player takes into the next level of a cooperative game, or only
// his aiming setting.
struct CarriedOver {
  int32_t aiming_setting;
  int16_t ammo[PLAYER_WEAPON_COUNT];
  uint8_t has_weapon[PLAYER_WEAPON_COUNT];
  int16_t armor, weapon;
  uint8_t selected_item;
  int16_t medkit_charge, steroids_charge, holo_charge, jetpack_charge, night_vision_charge, scuba_charge,
      boots_charge;
};

CarriedOver carried_of(const PlayerState& p) {
  CarriedOver c{};
  c.aiming_setting = p.aiming_setting;
  std::copy(std::begin(p.ammo), std::end(p.ammo), std::begin(c.ammo));
  std::copy(std::begin(p.has_weapon), std::end(p.has_weapon), std::begin(c.has_weapon));
  c.armor = p.armor;
  c.weapon = p.weapon;
  c.selected_item = p.selected_item;
  c.medkit_charge = p.medkit_charge;
  c.steroids_charge = p.steroids_charge;
  c.holo_charge = p.holo_charge;
  c.jetpack_charge = p.jetpack_charge;
  c.night_vision_charge = p.night_vision_charge;
  c.scuba_charge = p.scuba_charge;
  c.boots_charge = p.boots_charge;
  return c;
}

// With everything false only the aiming setting returns, and the other fields keep what the copy
// of player 0's record put there.
void give_back(PlayerState& p, const CarriedOver& c, bool everything) {
  p.aiming_setting = c.aiming_setting;
  if (!everything) return;
  std::copy(std::begin(c.ammo), std::end(c.ammo), std::begin(p.ammo));
  std::copy(std::begin(c.has_weapon), std::end(c.has_weapon), std::begin(p.has_weapon));
  p.armor = c.armor;
  p.weapon = c.weapon;
  p.selected_item = c.selected_item;
  p.medkit_charge = c.medkit_charge;
  p.steroids_charge = c.steroids_charge;
  p.holo_charge = c.holo_charge;
  p.jetpack_charge = c.jetpack_charge;
  p.night_vision_charge = c.night_vision_charge;
  p.scuba_charge = c.scuba_charge;
  p.boots_charge = c.boots_charge;
}

void reset_level_globals() {
  viewed_player = local_player;
  // The simulation's values a level starts from, as the state's table
  // gives them (the random sequence every machine starts the level with,
  // the counts of the level's running tables, the camera, the quake).
  apply_level_entry_values();
  sky_kind = 0;
  game_settings.active_camera = -1;
  interp_count = 0;
}

// Zero the counters and timers a fresh level starts without.
void zero_level_counters(PlayerState& p) {
  p.death_angle = p.empty_weapon_timer = 0;
  p.alt_weapon_bits = 0;
  p.last_full_weapon = p.quote_timer = p.quote_number = p.tip_count = 0;
  p.secret_exit = 0;
  p.inventory_display_time = p.toilet_timer = 0;
  p.weapon_holstered = p.fall_count = 0;
  p.bob_angle = 0;
  p.bob_offset = p.prev_bob_offset = p.splat_timer = 0;
  p.yaw_speed = 0;
  p.weapon_sway = 0;
  p.drowning_damage = p.quick_kick_count = 0;
  p.idle_timer = 0;
  p.transport_hold = p.throw_hold = 0;
  p.footprint_count = p.footprint_palette = 0;
  p.footprint_shade = 0;
  p.jump_held = p.fire_hold = 0;
  p.slope_pitch = 0;
  p.bob_counter = 0;
  p.feet_on_floor = 0;
  p.level_tics = 0;
  p.use_key_latch = 0;
  p.weapon_cycle = 0;
  p.on_warp_sector = p.on_floor_sprite = p.night_vision_on = 0;
  p.view_roll = p.jump_count = 0;
  p.hard_landing = 0;
  p.vel_x = p.vel_y = p.vel_z = 0;
  p.input_lock = 0;
  p.walk_sound_toggle = 0;
  p.exit_count = p.turnaround_count = p.stomp_timer = 0;
  p.jetpack_on = 0;
}

void forget_level_sprites(PlayerState& p) {
  // -1 stands for none here, because 0 is a valid sprite index.
  p.killer_sprite = p.stomped_actor = p.splash_sprite = p.wanted_weapon = -1;
  p.key_use_sprite = p.holo_sprite = p.camera_sprite = -1;
  p.attached_actor = p.crane_sprite = -1;
}

// Long: one start sprite made the player's own, field by field as the
// level start leaves it.
void make_player_sprite(int16_t g, int16_t i, uint8_t entry_flags) {
  SpriteRecord& s = sprites[i];
  PlayerState& p = players[g];
  s.owner_sprite = i;
  s.shade = 0;
  s.xrepeat = PLAYER_SPRITE_XREPEAT;
  s.yrepeat = PLAYER_SPRITE_YREPEAT;
  s.cstat = PLAYER_SPRITE_CSTAT;
  s.offset_x = 0;
  s.clipdist = PLAYER_SPRITE_CLIP;
  s.vel_y = g;  // a player sprite carries its player number there
  // Health carries over only from a finished level and only when it is not 0. A player who ended
  // with 35 starts the next level with 35; a new game, or a stored 0, gives max_health.
  if (!((entry_flags & ENTRY_NEXT_LEVEL) && p.last_health != 0)) p.last_health = static_cast<int16_t>(max_health);
  s.extra = p.last_health;
  // A start sprite that already has a remap gives its colour to the player; otherwise both take
  // the next colour in turn.
  if (s.remap != 0) {
    p.color_palette = s.remap;
  } else {
    s.remap = static_cast<uint8_t>(next_player_color);
    p.color_palette = static_cast<uint8_t>(next_player_color);
    // The colours run 9 to 16 and wrap, so a ninth sprite without a remap gets 9 again.
    next_player_color = next_player_color >= LAST_PLAYER_COLOR ? FIRST_PLAYER_COLOR : next_player_color + 1;
  }
  p.sprite = i;
  p.last_attacker = g;
  // The previous positions of sprite and player are set equal to the new one, so no movement from
  // an earlier place is left in them.
  ActorState& a = actor_states[i];
  a.hit_owner = i;
  a.prev_x = s.x;
  a.prev_y = s.y;
  a.prev_z = s.z;
  p.x = p.prev_x = p.last_x = s.x;
  p.y = p.prev_y = p.last_y = s.y;
  p.z = p.prev_z = s.z;
  p.yaw = p.prev_yaw = s.ang;
  // Needs the x and y assigned above, as the sector is looked up from them.
  find_sector_of_point(p.x, p.y, &p.current_sector);
}

void record_start_spot(const SpriteRecord& s) {
  // The caller must make sure that start_spot_count is below MAX_START_SPOTS, as
  // place_player_sprites does before each call.
  StartSpot& spot = start_spots[start_spot_count++];
  spot = StartSpot{s.x, s.y, s.z, s.ang, s.sector_index};
}

// A player of the chain left without a start sprite (more players than
// starts) gets a sprite of his own on spot g mod count, never a stale one.
void give_spare_sprites(const bool (&placed)[MAX_PLAYERS], uint8_t entry_flags) {
  for (int16_t g = first_player; valid_player(g); g = next_player_in_chain(g)) {
    // Without any spot the modulo below would divide by zero, so the player then stays without a
    // sprite.
    if (placed[g] || start_spot_count == 0) continue;
    const StartSpot& spot = start_spots[g % start_spot_count];
    int16_t i = create_sprite(spot.sector, spot.x, spot.y, spot.z, PLAYER_PICTURE, 0, 0, 0, spot.angle, 0, 0, 0,
                              PLAYERS_STATUS);
    if (i >= 0) make_player_sprite(g, i, entry_flags);
  }
}

// Distance from the spot to the nearest other living player, as |dx| + |dy|. With nobody else
// alive it stays FAR_AWAY, which makes all spots equal.
int32_t spot_distance(const StartSpot& spot, int16_t player) {
  int32_t best = FAR_AWAY;
  for (int16_t k = first_player; valid_player(k); k = next_player_in_chain(k)) {
    // A death_angle other than 0 marks a dead player, who does not count.
    if (k == player || players[k].death_angle != 0) continue;
    int32_t d = std::abs(players[k].x - spot.x) + std::abs(players[k].y - spot.y);
    best = std::min(best, d);
  }
  return best;
}

// A random spot among the farther half of the spots from the other living
// players; one draw of the random generator.
int32_t farther_half_spot(int16_t player) {
  // The caller guarantees at least one spot; with n = 0 the modulo below would divide by zero.
  int32_t n = std::min<int32_t>(start_spot_count, MAX_START_SPOTS);
  int32_t distance[MAX_START_SPOTS];
  bool picked[MAX_START_SPOTS] = {};
  for (int32_t i = 0; i < n; ++i) distance[i] = spot_distance(start_spots[i], player);
  // The new state is stored back, so this draw shifts the results of later ones. Adding or
  // skipping a draw on one machine would put its random sequence out of step with the others.
  random_state = random_state * RANDOM_MULTIPLIER + 1;
  // The upper bits choose a rank within the farther half, rounded up: 5 spots give (5 + 1) >> 1 =
  // 3, so r is 0, 1 or 2.
  int32_t r = static_cast<int32_t>((random_state >> 16) % static_cast<uint32_t>((n + 1) >> 1));
  int32_t chosen = 0;
  // Each round takes the farthest spot not yet picked, and the last one taken is the answer. For
  // distances 10, 40, 20, 50, 30 and r = 2 the rounds pick spots 3, 1 and 4, so spot 4 is chosen.
  // On a tie the lower index goes first.
  for (int32_t round = 0; round <= r; ++round) {
    int32_t best = -1;
    for (int32_t i = 0; i < n; ++i) {
      if (!picked[i] && (best < 0 || distance[i] > distance[best])) best = i;
    }
    picked[best] = true;
    chosen = best;
  }
  return chosen;
}

}  // namespace

void reset_player_weapons(int16_t player) {
  if (!valid_player(player)) return;
  PlayerState& p = players[player];
  // Both loops start at 1, so slot 0 is not cleared by them. The starting weapons and ammo are
  // given afterwards, or the loops would wipe them.
  for (int32_t w = 1; w < PLAYER_WEAPON_COUNT; ++w) p.has_weapon[w] = 0;
  for (int32_t w = 1; w < PLAYER_WEAPON_COUNT; ++w) p.ammo[w] = 0;
  p.weapon_raise = WEAPON_RAISE_START;
  p.weapon_frame = WEAPON_FRAME_START;
  p.weapon = WEAPON_PISTOL;
  p.prev_weapon = -1;
  p.has_weapon[WEAPON_KICK] = p.has_weapon[WEAPON_PISTOL] = p.has_weapon[WEAPON_REMOTE] = 1;
  p.ammo[WEAPON_PISTOL] = START_AMMO;
  p.empty_weapon_timer = 0;
  p.toilet_timer = 0;
  p.weapon_holstered = 0;
}

void reset_player_inventory(int16_t player) {
  if (!valid_player(player)) return;
  PlayerState& p = players[player];
  p.boots_charge = p.scuba_charge = p.jetpack_charge = p.night_vision_charge = 0;
  p.holo_charge = p.medkit_charge = p.steroids_charge = 0;
  p.scuba_on = p.night_vision_on = p.jetpack_on = 0;
  p.armor = static_cast<int16_t>(start_armor);
  p.holo_sprite = -1;
  p.selected_item = 0;
}

void reset_pre_level_state(int16_t player, uint8_t entry_flags) {
  if (!valid_player(player)) return;
  reset_dead_body_queue();
  PlayerState& p = players[player];
  p.pipebomb_out = 0;
  p.input_lock = 0;
  p.tint_amount = 0;
  p.use_key_latch = 0;
  p.secrets_total = p.secrets_found = 0;
  p.enemies_total = p.enemies_killed = 0;
  p.weapon_raise = WEAPON_RAISE_START;
  p.weapon_frame = WEAPON_FRAME_START;
  p.prev_weapon = -1;
  p.weapon_pickup_count = 0;
  p.empty_weapon_timer = 0;
  p.weapon_holstered = 0;
  p.toilet_timer = 0;
  p.sky_sector = -1;
  p.visibility = game_settings.default_visibility;
  reset_level_globals();
  // Two cases strip the player to the starting kit: a fresh game on one machine, and any level of
  // a connected game that is not cooperative. Otherwise weapons and items stay as they are.
  bool new_single_game = !(entry_flags & ENTRY_NEXT_LEVEL) && !connected_game();
  bool network_match = connected_game() && game_settings.game_mode != GAME_MODE_COOPERATIVE;
  if (new_single_game || network_match) {
    reset_player_weapons(player);
    reset_player_inventory(player);
  } else if (p.weapon == WEAPON_REMOTE) {
    // The remote in hand becomes the bombs it fires, one more of them.
    p.ammo[WEAPON_PIPEBOMB] += 1;
    p.weapon = WEAPON_PIPEBOMB;
  }
  p.exit_sound_timer = 0;
  p.exit_sound = 0;
}

// Long: the Part's list of fields, each set once.
void clear_player_level_stats(int16_t player) {
  if (!valid_player(player)) return;
  game_settings.show_full_map = 0;
  game_settings.help_page = 0;
  PlayerState& p = players[player];
  // Runs before the palette is chosen at the end, because it switches night vision off; otherwise
  // a player who finished the last level with it on would start in its palette.
  zero_level_counters(p);
  push_vel_x = push_vel_y = 0;
  forget_level_sprites(p);
  p.pitch = p.prev_pitch = START_PITCH;
  p.recenter_count = START_RECENTER;
  p.air_left = START_AIR;
  p.knuckle_count = 1;
  p.weapon_raise = WEAPON_RAISE_START;
  // Depends on the weapon in hand, so the weapon must already be settled by the reset before the
  // level.
  p.weapon_frame = p.weapon == WEAPON_PISTOL ? WEAPON_FRAME_START : 0;
  // In a match the doors' cards are given to everyone; other games start a level without any.
  p.key_cards = match_game() ? ALL_KEY_CARDS : 0;
  // Even levels get 512 and odd ones 512 - 1024 = -512.
  p.look_offset = static_cast<int16_t>(LOOK_OFFSET - (game_settings.level & 1) * 2 * LOOK_OFFSET);
  // A dose already begun is lost between levels and the item selection goes with it; a full one is
  // kept.
  if (p.steroids_charge < STEROIDS_FULL) {
    p.steroids_charge = 0;
    p.selected_item = 0;
  }
  p.screen_palette = level_screen_palette(p);
  palette_changed = 1;
  redraw_status_bar = 1;
}

const uint8_t* level_screen_palette(const PlayerState& p) {
  // The sector index is checked first, so a player outside the map gets no sector and falls
  // through to the base palette unless night vision is on.
  bool in_world = p.current_sector >= 0 && p.current_sector < sector_count;
  const Sector* s = in_world ? &sectors[p.current_sector] : nullptr;
  // Tested before the water, so night vision and slime ceilings win in an underwater sector.
  if (p.night_vision_on || (s && picture_listed(SLIME_CEILINGS, s->ceiling_tile))) {
    return alt_palettes[NIGHT_VISION_PALETTE];
  }
  if (s && s->lotag == UNDERWATER_SECTOR) return alt_palettes[UNDERWATER_PALETTE];
  return base_palette;
}

// Long: the Part's steps in their order.
void place_player_sprites(uint8_t entry_flags) {
  const PlayerState& p0 = players[0];
  // This sprite for player 0's start point has the same status as the map's own start sprites, so
  // the walk below treats it as one of them.
  create_sprite(p0.current_sector, p0.x, p0.y, p0.z, PLAYER_PICTURE, 0, 0, 0, p0.yaw, 0, 0, 0, PLAYERS_STATUS);
  GameSettings& g = game_settings;
  bool demo = g.demo_state == DEMO_PLAYING;
  // Weapons and items survive only in a cooperative game of two or more with return_level at 0 or
  // above; otherwise just the aiming setting does.
  bool carry_all = g.player_count >= 2 && g.game_mode == GAME_MODE_COOPERATIVE && g.return_level >= 0;
  CarriedOver kept[MAX_PLAYERS];
  if (!demo) {
    // Saved before the records are overwritten below. In a demo kept is neither filled nor read,
    // so both loops must stay under the same condition.
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) kept[i] = carried_of(players[i]);
  }
  clear_player_level_stats(0);
  // Fields that CarriedOver does not hold become player 0's, so whatever must stay personal has to
  // be in that struct.
  for (int32_t i = 1; i < MAX_PLAYERS; ++i) std::memcpy(&players[i], &players[0], sizeof(PlayerState));
  if (!demo) {
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) give_back(players[i], kept[i], carry_all);
  }
  // The spots and colours of the previous level are dropped before the walk adds new ones.
  start_spot_count = 0;
  next_player_color = FIRST_PLAYER_COLOR;
  bool placed[MAX_PLAYERS] = {};
  int16_t player = first_player;
  for (int16_t i = status_list_head[PLAYERS_STATUS]; i >= 0;) {
    // Taken before the sprite may be removed, since removal can change its links in the list.
    int16_t next = status_list_next[i];
    // Checked before the spot is recorded, so a sprite too many ends the game instead of writing
    // past start_spots.
    if (start_spot_count >= MAX_START_SPOTS) exit_game_with_message("\nToo many player sprites (max 16.)");
    record_start_spot(sprites[i]);
    // The chain has run out, so the sprite goes, but its place has already been recorded and still
    // serves as a respawn spot.
    if (!valid_player(player)) {
      remove_sprite(i);
    } else {
      make_player_sprite(player, i, entry_flags);
      placed[player] = true;
      player = next_player_in_chain(player);
    }
    i = next;
  }
  // Comes after the walk because it needs the full list of spots and the record of who already has
  // a sprite.
  give_spare_sprites(placed, entry_flags);
}

void choose_spawn_spot(int16_t player) {
  if (!valid_player(player)) return;
  int32_t spot = player;
  if (match_game() && start_spot_count > 0) {
    spot = farther_half_spot(player);
  } else if (start_spot_count > 0) {
    // A player beyond the spots takes spot p mod count, never a stale one.
    spot = player % start_spot_count;
  } else {
    // Without spots the player's position is left unchanged.
    return;
  }
  const StartSpot& s = start_spots[spot];
  PlayerState& p = players[player];
  // Only the player's record moves here; his sprite is not touched. Setting the previous and last
  // positions too keeps the jump from looking like movement.
  p.x = p.prev_x = p.last_x = s.x;
  p.y = p.prev_y = p.last_y = s.y;
  p.z = p.prev_z = s.z;
  p.yaw = s.angle;
  p.current_sector = s.sector;
}

void install_player_resets() {
  // Starts from the services already installed and replaces three of them, so the other slots keep
  // their functions.
  ActorServices s = actor_services();
  s.choose_spawn_spot = choose_spawn_spot;
  s.reset_player_weapons = reset_player_weapons;
  s.reset_player_inventory = reset_player_inventory;
  set_actor_services(s);
}

}  // namespace tolmar
