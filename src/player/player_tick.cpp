/*
 * Takes one player through a simulation tick in a fixed order: lost sector, surroundings, health
 * and armor, level exits, then either the dead branch or the living one with movement, pitch,
 * timers and weapons. look_around fills the PlayerTickView that the later steps read and so must
 * run before them; several helpers return a bool that can end the tick early.
 * run_predicted_movement repeats the movement part for the prediction and leaves out the health,
 * exit and weapon steps. The steps share the player's record, his sprite, whose extra field is his
 * health, and game_settings.
 */
#include "player/player_tick.h"

#include <cstdio>
#include <cstdlib>

#include "actors/actors.h"
#include "actors/damage.h"
#include "actors/debris.h"
#include "actors/game_settings.h"
#include "actors/game_sound_services.h"
#include "actors/gamedef_tables.h"
#include "actors/movement.h"
#include "actors/pictures.h"
#include "actors/player_screen.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "actors/sprite_walk.h"
#include "engine/clip_move.h"
#include "engine/engine_math.h"
#include "engine/geometry.h"
#include "engine/probes.h"
#include "engine/sprite_shape.h"
#include "player/frags.h"
#include "player/player_internal.h"
#include "player/player_movement.h"
#include "player/player_services.h"
#include "player/weapon_control.h"

namespace tolmar {

namespace {

constexpr int32_t PROBE_RADIUS = 163;
constexpr uint32_t PLAYER_CLIP_MASK = CLIP_MASK_MOVEMENT;
constexpr int32_t PLAYER_RADIUS = 164;
constexpr int32_t CEILING_DISTANCE = 1024;
constexpr int32_t LOW_FLOOR_DISTANCE = 1024;
constexpr int32_t FLOOR_DISTANCE = 5120;
constexpr int32_t DEAD_PUSH_RADIUS = 128;
constexpr int32_t DEEP_WATER_DEPTH = 13825;
constexpr int32_t SLOPE_LOOK_AHEAD_SHIFT = 5;
constexpr int32_t SLOPE_NEIGHBOUR_ROOM = 1024;
constexpr int32_t ENEMY_SLIDE_HEIGHT = 21503;
constexpr uint8_t ENEMY_SLIDE_MIN_SIZE = 24;
constexpr int32_t ENEMY_SLIDE_PUSH = 16;
constexpr uint16_t FLAT_BLOCKING_SPRITE = 33;

constexpr int32_t EXIT_HAND_FLASH = 28;
constexpr int32_t EXIT_HAND_LAST = 42;
constexpr int32_t EXIT_SOUND_SILENCE = 130;
constexpr int32_t EXIT_SOUND_END = 1;
constexpr int32_t LAST_LEVEL = 10;
constexpr int32_t SECRET_LEVEL_LAST = 11;

constexpr int32_t STOMP_LAST_TURN = 15;
constexpr int32_t STOMP_PITCH_DROP = 48;
constexpr int32_t STOMP_REACH = 1400;
constexpr int32_t STOMP_DEBRIS = 7;
constexpr uint8_t RECENTER_TICKS = 9;
constexpr int32_t DEAD_RISE = 4096;
constexpr int32_t DEAD_SWIM_RISE = 512;
constexpr int32_t DEAD_SWIM_SPEED = 348;
constexpr int32_t DEAD_SWIM_FLOOR_ROOM = 4864;
constexpr int32_t LEVEL_PITCH = 100;

constexpr int32_t DEBRIS_COUNT = 8;
constexpr int32_t SOUND_SQUISHED = 69;
constexpr int32_t SOUND_EXIT_HAND = 14;
constexpr int32_t SOUND_JETPACK_IDLE = 50;
constexpr int16_t QUOTE_EXIT_SOUND = 102;
constexpr int16_t QUOTE_KILLED_BY = 115;
constexpr int16_t QUOTE_KILLED = 116;
constexpr uint8_t FROZEN_PALETTE = 1;

// Pictures that bring back the respawn triggers of their second velocity
// field when they are stomped.
constexpr int16_t RESPAWNING_PICTURES[] = {603, 753, 1294, 1312, 1317, 1321, 1323, 1325, 1334, 1336, 1395, 3450, 4864};

// These three index the sprite table without a test, so the player's sprite must be in use;
// player_tick makes sure of that before its first step.
int16_t health_of(const PlayerState& p) { return sprites[p.sprite].extra; }
void set_health(const PlayerState& p, int32_t health) { sprites[p.sprite].extra = static_cast<int16_t>(health); }
bool frozen(const PlayerState& p) { return sprites[p.sprite].remap == FROZEN_PALETTE; }

void every_player_leaves_the_level() {
  for (int16_t q = first_player; valid_player(q); q = next_player_in_chain(q)) players[q].flow_flags = FLOW_LEVEL_DONE;
}

// The level after the current one; the last level is followed by the first.
int32_t following_level() { return game_settings.level + 1 > LAST_LEVEL ? 0 : game_settings.level + 1; }

// The exit button's hand: the flash at 28, the level's end after 42.
bool run_exit_hand(PlayerState& p) {
  // player_tick calls this while the count is not 0, so whatever starts the exit sets it to a
  // nonzero value. Count 42 still returns false and 43 ends the level.
  p.exit_count += 1;
  if (p.exit_count == EXIT_HAND_FLASH) {
    if (game_settings.demo_state == DEMO_RECORDING) player_services().close_demo_recording();
    play_global_sound(SOUND_EXIT_HAND);
    set_tint(p, 64, 64, 64, 48);
  }
  if (p.exit_count <= EXIT_HAND_LAST) return false;
  every_player_leaves_the_level();
  GameSettings& g = game_settings;
  // The first secret exit notes the level to come back to and goes to the secret one, whose number
  // counts from 1. From level 3 with secret_level 11, secret_exit_taken becomes 4 and the level
  // 10; the next exit then leads to 4 and clears the note.
  if (p.secret_exit && g.secret_exit_taken == 0) {
    g.secret_exit_taken = static_cast<int16_t>(g.level + 1);
    if (g.secret_level >= 1 && g.secret_level <= SECRET_LEVEL_LAST) g.level = g.secret_level - 1;
  } else if (g.secret_exit_taken != 0) {
    g.level = g.secret_exit_taken;
    g.secret_exit_taken = 0;
  } else {
    g.level = following_level();
  }
  g.level_choice = g.level;
  p.exit_count = 0;
  return true;
}

// An exit that plays a sound first: silence at 130, the level's end at 1.
bool run_exit_sound(PlayerState& p) {
  // Called while the timer is above 1. The step from 2 to 1 ends the level, and the 1 that remains
  // keeps this from running again. A timer that starts at 130 or below passes the sound by.
  p.exit_sound_timer -= 1;
  if (p.exit_sound_timer == EXIT_SOUND_SILENCE) {
    game_sound_services().drop_all_voices();
    game_sound_services().clamp_sound_locks();
    if (p.exit_sound >= 0) {
      play_global_sound(p.exit_sound);
      // The subtraction gives the player's index, so p must be an element of the players array.
      show_player_quote(static_cast<int16_t>(&p - players), QUOTE_EXIT_SOUND);
    }
  }
  if (p.exit_sound_timer != EXIT_SOUND_END) return false;
  every_player_leaves_the_level();
  GameSettings& g = game_settings;
  // This exit can lead back from a secret level but does not start a trip to one.
  if (g.secret_exit_taken != 0) {
    g.level = g.secret_exit_taken;
    g.secret_exit_taken = 0;
  } else {
    // Past the episode's last level it wraps as the exit button does.
    g.level = following_level();
  }
  return true;
}

// "KILLED BY name" or "KILLED BY PLAYER n", by whether the name is set.
void kill_text(int16_t quote, const char* prefix, int16_t named, bool by_name) {
  if (by_name) {
    // The precision limits how much of the name is read, and snprintf cuts the text to the quote's
    // size.
    std::snprintf(quote_texts[quote], QUOTE_BYTES, "%s%.*s", prefix, PLAYER_NAME_SIZE - 1,
                  game_settings.player_names[named]);
  } else {
    std::snprintf(quote_texts[quote], QUOTE_BYTES, "%sPLAYER %d", prefix, named + 1);
  }
}

// The frag of a dead player: his own, or his attacker's with the texts.
void count_frag(int16_t victim) {
  PlayerState& v = players[victim];
  int16_t attacker = v.last_attacker;
  if (attacker == victim) {
    v.self_kills += 1;
  } else if (valid_player(attacker)) {
    players[attacker].player_kills += 1;
    frag_table[attacker][victim] += 1;
    bool named = game_settings.player_names[attacker][0] != '\0';
    if (victim == viewed_player) {
      kill_text(QUOTE_KILLED_BY, "KILLED BY ", attacker, named);
      show_player_quote(victim, QUOTE_KILLED_BY);
    } else {
      kill_text(QUOTE_KILLED, "KILLED ", victim, named);
      show_player_quote(attacker, QUOTE_KILLED);
    }
  }
  // From here on the victim counts as his own attacker, so a later death that nobody caused is
  // counted in self_kills.
  v.last_attacker = victim;
  redraw_status_bar = 1;
}

// The first dead tick: the red tint, the fall, the dying roll's angle, the
// frag. A frozen player runs it until his ice breaks and his frag counts.
void begin_death(int16_t player) {
  PlayerState& p = players[player];
  SpriteRecord& s = sprites[p.sprite];
  bool ice = frozen(p);
  if (!ice) {
    set_tint(p, 63, 0, 0, 63);
    // Z grows downward, so this lifts the eye and the sprite together.
    p.z -= DEAD_RISE;
    s.z -= DEAD_RISE;
  }
  if (game_settings.demo_state == DEMO_RECORDING && game_settings.player_count <= 1) {
    player_services().close_demo_recording();
  }
  if (!ice) {
    // Separate statements fix the order of the two draws, which every machine must take alike from
    // the shared generator.
    int32_t first = engine_random();
    int32_t second = engine_random();
    // Half a turn or none, plus 0 to 255. An odd first draw and a second whose low byte is 52 give
    // 1076.
    p.death_angle = static_cast<int16_t>(1024 * (first & 1) + (second & 255));
  }
  p.jetpack_on = 0;
  p.holo_sprite = -1;
  stop_if_playing(SOUND_JETPACK_IDLE);
  if (p.scream_voice != 0) {
    game_sound_services().drop_voice(p.scream_voice);
    p.scream_voice = 0;
  }
  bool several = game_settings.player_count > 1;
  if (!ice) {
    // Clearing cstat also drops the blocking bits, so the body no longer stands in the way. A
    // sprite that kill_player_instantly made invisible keeps its bits, or it would show again.
    if (!(s.cstat & SPRITE_INVISIBLE)) s.cstat = 0;
    if (several) count_frag(player);
  } else if (several && (s.cstat & SPRITE_INVISIBLE)) {
    count_frag(player);
    // Counted once: the broken ice leaves a dead player like any other.
    p.death_angle = 1;
  }
}

// Every dead tick.
void run_death(int16_t player, const PlayerTickView& view) {
  PlayerState& p = players[player];
  SpriteRecord& s = sprites[p.sprite];
  // A nonzero death_angle marks the death as begun. The prediction stays out because begin_death
  // draws random numbers and counts frags.
  if (p.death_angle == 0 && !predicting_movement) begin_death(player);
  // Under water the body rises on a warp sector and otherwise sinks by 348 a tick until it is
  // within 4864 of the floor. The move has no velocity and just settles the position against
  // walls, floor and ceiling.
  if (view.sector_kind == UNDER_WATER) {
    if (p.on_warp_sector) {
      s.z -= DEAD_SWIM_RISE;
      s.vel_z = -DEAD_SWIM_SPEED;
    } else if (p.z < view.floor - DEAD_SWIM_FLOOR_ROOM) {
      p.z += DEAD_SWIM_SPEED;
    }
    (void)move_with_clipping(&p.x, &p.y, &p.z, &p.current_sector, 0, 0, PLAYER_RADIUS, CEILING_DISTANCE,
                             LOW_FLOOR_DISTANCE, PLAYER_CLIP_MASK);
  }
  p.prev_x = p.x;
  p.prev_y = p.y;
  p.prev_z = p.z;
  p.prev_yaw = p.yaw;
  p.prev_bob_offset = p.bob_offset;
  p.pitch = LEVEL_PITCH;
  p.slope_pitch = 0;
  find_sector_of_point(p.x, p.y, &p.current_sector);
  (void)push_out_of_walls(&p.x, &p.y, p.z, &p.current_sector, DEAD_PUSH_RADIUS, CEILING_DISTANCE, FLOOR_DISTANCE,
                          PLAYER_CLIP_MASK);
  // The view rolls with the eye's height, where more than 4096 lies between floor and ceiling.
  // With floor 20480, eye 10240 and death_angle 100 the roll is 100 + (30720 >> 7) = 340.
  if (view.ceiling + 4096 < view.floor && !frozen(p)) {
    p.view_roll = static_cast<int16_t>((p.death_angle + ((view.floor + p.z) >> 7)) & (FULL_TURN - 1));
  }
  p.on_warp_sector = 0;
}

// The stomped actor is done for once the stomp ends near it.
void finish_stomped_actor(int16_t player, int16_t actor) {
  PlayerState& p = players[player];
  SpriteRecord& a = sprites[actor];
  // An actor that is 1400 or more away by now survives the stomp.
  if (sprite_distance_estimate(a, sprites[p.sprite]) >= STOMP_REACH) return;
  spawn_debris_pieces(actor, BLOOD_PICTURE, STOMP_DEBRIS, player);
  (void)spawn_by_picture(actor, BLOOD_POOL_PICTURE);
  play_sprite_sound(SOUND_SQUISHED, actor);
  // For these pictures vel_y names the respawns to trigger. It has to be read before delete_sprite
  // below.
  if (picture_listed(RESPAWNING_PICTURES, a.picnum) && a.vel_y != 0) actor_services().trigger_respawns(a.vel_y);
  if (a.picnum == PLAYER_PICTURE) {
    int16_t victim = a.vel_y;
    if (!valid_player(victim)) return;
    kill_player_instantly(victim);
    // Set after the kill so that count_frag credits the stomping player. The victim's sprite is
    // not deleted, because his own tick still runs the death on it.
    players[victim].last_attacker = player;
    return;
  }
  // Decided before the deletion, after which the record no longer stands for this actor.
  bool enemy = sprite_is_enemy(a);
  delete_sprite(actor);
  if (enemy) p.enemies_killed += 1;
}

// Up to count 15 the player turns toward the actor, by a quarter of the remaining angle a tick:
// 400 off becomes 300, then 225. The next tick ends the stomp. The pitch drops throughout, and
// recenter_count is renewed so that the return to level starts after the last drop.
void run_stomp(int16_t player) {
  PlayerState& p = players[player];
  p.stomp_timer += 1;
  p.pitch -= STOMP_PITCH_DROP;
  p.recenter_count = RECENTER_TICKS;
  bool target = sprite_in_use(p.stomped_actor);
  if (p.stomp_timer <= STOMP_LAST_TURN) {
    if (target) {
      const SpriteRecord& a = sprites[p.stomped_actor];
      int32_t toward = angle_of_vector(a.x - p.x, a.y - p.y);
      p.yaw = static_cast<int16_t>((p.yaw + (angle_difference(p.yaw, toward) >> 2)) & (FULL_TURN - 1));
    }
    return;
  }
  p.stomp_timer = 0;
  p.weapon_holstered = 0;
  // Turns a weapon on its way down into one on its way up from the same height: -5 becomes 5,
  // which raise_or_lower_weapon counts to 0.
  if (p.weapon_raise < 0) p.weapon_raise = static_cast<int16_t>(-p.weapon_raise);
  if (target) finish_stomped_actor(player, p.stomped_actor);
  p.stomped_actor = -1;
}

// Steps 2 to 9 of the tick: the probe, the floor and ceiling, the slope
// pitch and what stands under and over the player.
PlayerTickView look_around(int16_t player) {
  PlayerState& p = players[player];
  PlayerTickView view{};
  view.buttons = tick_buttons(player);
  p.on_floor_sprite = 0;
  // Used as an index below, so both callers replace a lost sector by 0 beforehand.
  int16_t sector = p.current_sector;
  int32_t ceiling_hit = -1;
  int32_t floor_hit = -1;
  probe_floor_and_ceiling(p.x, p.y, p.z, sector, &view.ceiling, &ceiling_hit, &view.floor, &floor_hit,
                          PROBE_RADIUS, PLAYER_CLIP_MASK);
  ActorState& a = actor_states[p.sprite];
  a.floor_under = view.floor;
  a.ceiling_under = view.ceiling;
  p.floor_z = floor_z_at(sector, p.x, p.y);
  p.ceiling_z = ceiling_z_at(sector, p.x, p.y);
  // Measured to the sector's own floor, not to a sprite the probe may have found.
  view.floor_distance = std::abs(p.floor_z - p.z);
  p.prev_pitch = p.pitch;
  p.prev_slope_pitch = p.slope_pitch;
  const Sector& here = sectors[sector];
  view.sector_kind = here.lotag;
  // High above shallow water, with nothing but the sector's own floor below, the player is not
  // treated as wading.
  if (view.sector_kind == SHALLOW_WATER && view.floor_distance >= DEEP_WATER_DEPTH && floor_hit == HIT_SECTOR + sector) {
    view.sector_kind = 0;
  }
  // On a slope the view tilts by itself: the floor is compared with its height some 512 units
  // ahead. If it is 4096 higher there, the pitch gains 4096 * 160 >> 16 = 10.
  if (p.aiming_setting == 0 && (here.floor_flags & SURFACE_SLOPED) && view.sector_kind != UNDER_WATER && p.feet_on_floor) {
    int32_t x = p.x + (cosine_at(p.yaw) >> SLOPE_LOOK_AHEAD_SHIFT);
    int32_t y = p.y + (sine_at(p.yaw) >> SLOPE_LOOK_AHEAD_SHIFT);
    int16_t ahead = sector;
    find_sector_of_point(x, y, &ahead);
    if (ahead >= 0) {
      int32_t h = floor_z_at(sector, x, y);
      // Where another sector begins ahead, its floor has to continue the slope within 1024, or a
      // ledge or step would tilt the view.
      if (ahead == sector || std::abs(floor_z_at(ahead, x, y) - h) <= SLOPE_NEIGHBOUR_ROOM) {
        p.slope_pitch = static_cast<int16_t>(p.slope_pitch + (((p.floor_z - h) * 160) >> 16));
      }
    }
  }
  // Fades by an eighth plus 1 a tick. The added 1 brings small values to exactly 0, where the
  // shift alone would leave them: 10 becomes 8, and 1 becomes 0.
  if (p.slope_pitch < 0) p.slope_pitch = static_cast<int16_t>(p.slope_pitch + ((-p.slope_pitch) >> 3) + 1);
  else if (p.slope_pitch > 0) p.slope_pitch = static_cast<int16_t>(p.slope_pitch - (p.slope_pitch >> 3) - 1);
  HitTarget over = decode_hit_word(ceiling_hit);
  // A living actor overhead does not count as a ceiling; the sector's own height is used instead.
  if (over.kind == HitKind::sprite && sprites[over.index].statnum == STATUS_ACTORS && sprites[over.index].extra >= 0) {
    view.ceiling = p.ceiling_z;
  }
  HitTarget under = decode_hit_word(floor_hit);
  if (under.kind == HitKind::sprite) {
    const SpriteRecord& s = sprites[under.index];
    // Both bits must be set. Such a sprite serves as dry floor, so the sector's water or other
    // kind has no effect on a player standing on it.
    if ((s.cstat & FLAT_BLOCKING_SPRITE) == FLAT_BLOCKING_SPRITE) {
      p.footprint_count = 0;
      p.on_floor_sprite = 1;
      view.sector_kind = 0;
    } else if (sprite_is_enemy(s) && s.xrepeat > ENEMY_SLIDE_MIN_SIZE &&
               std::abs(sprites[p.sprite].z - s.z) <= ENEMY_SLIDE_HEIGHT) {
      // Standing on a larger enemy pushes the player away from its middle, so that he slides off
      // instead of riding it.
      int32_t toward = angle_of_vector(s.x - p.x, s.y - p.y);
      p.vel_x -= cosine_at(toward) * ENEMY_SLIDE_PUSH;
      p.vel_y -= sine_at(toward) * ENEMY_SLIDE_PUSH;
    }
  }
  return view;
}

// A player who lost his sector dies at once; the tick goes on in sector 0.
void handle_lost_sector(int16_t player) {
  PlayerState& p = players[player];
  if (sector_in_level(p.current_sector)) return;
  // With no_clip the player may leave the level alive; he still goes on in sector 0 so that the
  // sector lookups stay in range.
  if (health_of(p) > 0 && !game_settings.no_clip) {
    kill_player_instantly(player);
    play_at_player(SOUND_SQUISHED, p);
  }
  p.current_sector = 0;
}

void count_down_tint_and_quote(PlayerState& p) {
  if (p.tint_amount > 0) p.tint_amount -= 1;
  // The quote is cleared in the tick its timer reaches 0, and the redraws wipe its text from the
  // screen.
  if (p.quote_timer > 0 && --p.quote_timer == 0) {
    p.quote_number = 0;
    redraw_border = 1;
    redraw_status_bar = 1;
  }
}

// Through a camera: the player sees from it and stands still; only the
// remote still works.
bool look_through_camera(int16_t player) {
  PlayerState& p = players[player];
  // A camera index that is no longer in use gives false, and the tick goes on as without a camera.
  if (!sprite_in_use(p.camera_sprite)) return false;
  const SpriteRecord& c = sprites[p.camera_sprite];
  p.x = c.x;
  p.y = c.y;
  p.z = c.z;
  p.yaw = c.ang;
  sprites[p.sprite].vel_x = 0;
  p.vel_x = 0;
  p.vel_y = 0;
  p.look_offset = 0;
  p.view_roll = 0;
  // The timers run here because the caller returns before its own call to them.
  if (!predicting_movement) (void)tick_player_timers(player);
  return true;
}

void decay_view_roll_and_look(PlayerState& p, uint32_t buttons) {
  // Halves the roll and takes 1 more, so that it ends at exactly 0: 24, 11, 5, 2, 0.
  if (p.view_roll < 0) p.view_roll = static_cast<int16_t>(p.view_roll + ((-p.view_roll) >> 1) + 1);
  else if (p.view_roll > 0) p.view_roll = static_cast<int16_t>(p.view_roll - (p.view_roll >> 1) - 1);
  // Loses a quarter a tick. With a look button held, the 152 added balances the loss at an offset
  // of 608.
  p.look_offset = static_cast<int16_t>(p.look_offset - (p.look_offset >> 2));
  if (buttons & BUTTON_LOOK_LEFT) {
    p.look_offset = static_cast<int16_t>(p.look_offset - 152);
    p.view_roll = static_cast<int16_t>(p.view_roll + 24);
  }
  if (buttons & BUTTON_LOOK_RIGHT) {
    p.look_offset = static_cast<int16_t>(p.look_offset + 152);
    p.view_roll = static_cast<int16_t>(p.view_roll - 24);
  }
}

void raise_or_lower_weapon(PlayerState& p) {
  // Positive values count down to 0, the raised weapon; negative ones go on down to -9, fully
  // lowered. From there it comes up again at 10 if a weapon change is pending or it is not
  // holstered.
  if (p.weapon_raise == -9) {
    if (p.prev_weapon >= 0) {
      p.weapon_raise = 10;
      p.prev_weapon = -1;
    } else if (!p.weapon_holstered) {
      p.weapon_raise = 10;
    }
  } else if (p.weapon_raise != 0) {
    p.weapon_raise -= 1;
  }
}

// Steps 16 to 23 of a living player's tick; false when the tick ends
// before his weapons.
bool run_living_player(int16_t player, PlayerTickView& view) {
  PlayerState& p = players[player];
  if (p.transport_hold > 0) {
    // On a warp sector the hold does not run out: it falls to 0 and goes back to 2 until he steps
    // off, so he is not sent straight back.
    if (--p.transport_hold == 0 && p.on_warp_sector) p.transport_hold = 2;
  } else if (p.transport_hold < 0) {
    p.transport_hold += 1;
  }
  // True lets player_weapon_control run, which behind a camera is wanted just for the remote.
  if (p.camera_sprite >= 0 && look_through_camera(player)) return p.weapon == WEAPON_REMOTE;
  decay_view_roll_and_look(p, view.buttons);
  if (p.crane_sprite < 0) move_player_by_input(player, view);
  if (!move_player_horizontally(player, view)) return false;
  update_player_pitch(player, view);
  // The tick in which the empty weapon is replaced ends here, before the stomp, the timers and the
  // weapon code.
  if (p.empty_weapon_timer > 0 && --p.empty_weapon_timer == 0) {
    switch_to_full_weapon(player);
    return false;
  }
  if (p.stomp_timer > 0) run_stomp(player);
  if (tick_player_timers(player)) return false;
  raise_or_lower_weapon(p);
  return true;
}

}  // namespace

// The steps of player_tick that move the player, without its early ends
// for the level's exits: those change the world, not his movement.
void run_predicted_movement(int16_t player) {
  // The order matches run_living_player. A movement step changed in one has to change in the
  // other, or the predicted and real positions drift apart.
  PlayerState& p = players[player];
  if (!sector_in_level(p.current_sector)) p.current_sector = 0;
  PlayerTickView view = look_around(player);
  if (health_of(p) < 1) {
    run_death(player, view);
    return;
  }
  if (p.camera_sprite >= 0 && look_through_camera(player)) return;
  decay_view_roll_and_look(p, view.buttons);
  if (p.crane_sprite < 0) move_player_by_input(player, view);
  if (!move_player_horizontally(player, view)) return;
  update_player_pitch(player, view);
}

// Brings the health to 0 and hides the sprite; the death itself starts in run_death once a tick
// finds the health below 1. On a frozen player the invisible bit also tells begin_death that the
// ice has broken.
void kill_player_instantly(int16_t player) {
  PlayerState& p = players[player];
  set_tint(p, 48, 48, 48, 48);
  if (!sprite_in_use(p.sprite)) return;
  set_health(p, 0);
  sprites[p.sprite].cstat |= SPRITE_INVISIBLE;
  if (!game_settings.invulnerable) spawn_debris_pieces(p.sprite, BLOOD_PICTURE, DEBRIS_COUNT, player);
}

// Damage has already come off the sprite's health when this runs; armor gives part of it back.
// With last_health 100, health 80 and armor 50, a 30 percent share of the 20 lost is 6: armor
// falls to 44 and health rises to 86. With armor 3 just those 3 come back. The caller must store
// last_health afterwards, or the same loss would be shared again next tick.
void reduce_player_health(int16_t player) {
  PlayerState& p = players[player];
  int32_t health = health_of(p);
  if (health < 1) {
    set_health(p, 0);
    p.armor = 0;
    return;
  }
  // Drowning damage is kept in 256ths of a point, so 512 costs 2 health. It is cleared below once
  // the health has dropped.
  health -= p.drowning_damage >> 8;
  if (health < p.last_health) {
    p.drowning_damage = 0;
    if (p.armor > 0) {
      int32_t lost = p.last_health - health;
      // The armor takes 20 to 49 percent of the loss, rounded down.
      int32_t share = lost * (20 + engine_random() % 30) / 100;
      int32_t before = p.armor;
      int32_t left = before - share;
      if (left < 0) {
        p.armor = 0;
        health += before;
      } else {
        p.armor = static_cast<int16_t>(left);
        health += share;
      }
    }
  }
  set_health(p, health);
}

// Long: the tick's steps in their fixed order, with early ends.
void player_tick(int16_t player) {
  if (!valid_player(player) || sector_count <= 0) return;
  PlayerState& p = players[player];
  if (!sprite_in_use(p.sprite)) return;
  // Has to come before look_around, which indexes the sector table with the player's sector.
  handle_lost_sector(player);
  PlayerTickView view = look_around(player);
  reduce_player_health(player);
  p.last_health = health_of(p);
  p.splat_timer = p.splat_timer < 2 ? 0 : p.splat_timer - 1;
  if (p.exit_count != 0 && run_exit_hand(p)) return;
  // A dead player's exit sound timer stands still, whereas the exit hand above runs on for the
  // dead as well.
  if (p.exit_sound_timer > 1 && p.last_health > 0 && run_exit_sound(p)) return;
  count_down_tint_and_quote(p);
  // Read again after reduce_player_health, so damage that kills leads to the dead branch in the
  // same tick.
  if (health_of(p) < 1) {
    run_death(player, view);
    return;
  }
  if (!run_living_player(player, view)) return;
  player_weapon_control(player);
}

}  // namespace tolmar
