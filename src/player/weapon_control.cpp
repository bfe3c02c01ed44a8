// The fire button and each weapon's frames: when a weapon starts, when it
// fires and takes its ammunition, its sounds and shells, and the switch to
// a weapon after the held one ran empty.
#include "player/weapon_control.h"

#include <cstdlib>

#include "actors/actor_math.h"
#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/movement.h"
#include "actors/pictures.h"
#include "actors/player_screen.h"
#include "actors/spawn.h"
#include "actors/sprite_walk.h"
#include "actors/weapon_routines.h"
#include "engine/game_clock.h"
#include "player/aiming.h"
#include "player/player_internal.h"
#include "player/shooting.h"
#include "player/shooting_internal.h"

namespace tolmar {

namespace {

constexpr int16_t TRIGGER_IDLE_TIME = 777;
constexpr int32_t FLASH_CLOCKS = 32;
constexpr int32_t TOILET_DONE = 5669;
constexpr int16_t HOLSTER_QUOTE = 74;
// The square of 290, so the reach test needs no square root. A wall 289 units away along one axis
// gives 83521 and passes; at 290 the result is 84100 and the place is refused.
constexpr int32_t TRIPBOMB_REACH_SQUARED = 84100;
constexpr int32_t SHRUNK_SIZE = 32;
constexpr uint16_t GROWER_BIT = 1u << 11;

// The muzzle flash lights the view for a moment.
void flash(PlayerState& p) {
  p.visibility = 0;
  // The deadline is not kept per player: whoever fires last sets it to 32 clocks from now.
  flash_until_clock = game_clock.load() + FLASH_CLOCKS;
}

void fire(int16_t player, int16_t picture) { shoot_projectile(players[player].sprite, picture); }

// One round of the weapon's ammunition fired with the muzzle flash, then
// the fall-back when that was the last.
void discharge(int16_t player, int16_t weapon, int16_t picture) {
  // The round is taken before the shot and the switch comes last, so the shot leaves while the
  // paying weapon is still in hand, and the count is already lowered when the switch runs.
  PlayerState& p = players[player];
  p.ammo[weapon] -= 1;
  flash(p);
  fire(player, picture);
  switch_to_usable_weapon(player);
}

// Gives -1 when the sprite table is full, so a caller must test the result before using it as an
// index into sprites.
int16_t spawn_shell(const PlayerState& p, int16_t picture) {
  if (sprite_table_full()) return -1;
  return spawn_by_picture(p.sprite, picture);
}

// The mask wraps the angle in both directions, which holds as long as FULL_TURN is a power of two.
void turn(SpriteRecord& s, int32_t amount) { s.ang = static_cast<int16_t>((s.ang + amount) & (FULL_TURN - 1)); }

// Whether a tripbomb may go on the wall ahead: close, plain, and no other
// tripbomb there already.
bool tripbomb_place_ahead(int16_t player) {
  const PlayerState& p = players[player];
  Shot shot;
  shot.shooter = p.sprite;
  shot.player = player;
  shot.sector = p.current_sector;
  shot.x = p.x;
  shot.y = p.y;
  shot.z = p.z;
  shot.angle = p.yaw;
  // The ray starts from this sector, so a player outside the level is refused before it is cast.
  if (!sector_in_level(shot.sector)) return false;
  RayResult hit = cast_shot_ray(shot, p.z, level_aim(player) * 32 * 64);
  // The ray must end on a wall: one that met a sprite first, or found no wall or sector, gives no
  // place for a bomb.
  if (hit.sector < 0 || hit.wall < 0 || hit.sprite >= 0) return false;
  // Widened to 64 bits because the square of a difference above 46340 no longer fits in 32.
  int64_t dx = hit.x - p.x;
  int64_t dy = hit.y - p.y;
  if (dx * dx + dy * dy >= TRIPBOMB_REACH_SQUARED) return false;
  const Wall& w = walls[hit.wall];
  if ((w.cstat & 16) || w.mask_tile == FORCE_FIELD_PICTURE || sectors[hit.sector].lotag > 2) return false;
  if (sector_in_level(w.other_sector) && sectors[w.other_sector].lotag > 2) return false;
  bool taken = false;
  for_each_sprite_in_sector(hit.sector, [&](int16_t i) {
    const SpriteRecord& s = sprites[i];
    // A tripbomb is in the way when it lies inside a box around the hit point, up to 290 units off
    // in x and y and 3071 in z. All three bounds must hold, so bombs may sit above one another on
    // the same wall.
    if (s.picnum == TRIPBOMB_PICTURE && std::abs(s.z - hit.z) < 3072 && std::abs(s.x - hit.x) < 291 &&
        std::abs(s.y - hit.y) < 291) {
      taken = true;
    }
  });
  return !taken;
}

// Puts the height back to prev_z and drops the vertical speed, so the player neither rises nor
// sinks while a tripbomb is being placed. It runs at the start and again in frames 1 to 3.
void hold_still(PlayerState& p) {
  p.z = p.prev_z;
  p.vel_z = 0;
}

// Long: the start condition of every weapon.
bool weapon_may_start(int16_t player) {
  // More than a test: a yes may already have taken a pistol round, played the charging sound or
  // fixed the player's height. Call it once per start, and only when a yes will be followed by
  // setting weapon_frame.
  PlayerState& p = players[player];
  const int16_t* ammo = p.ammo;
  switch (p.weapon) {
    case WEAPON_KICK: return p.quick_kick_count == 0;
    case WEAPON_PISTOL:
      if (ammo[WEAPON_PISTOL] <= 0) return false;
      // The pistol pays here and not in step_pistol, which therefore sees the count after the
      // shot. The other weapons that spend ammunition in this code do so in their steps.
      p.ammo[WEAPON_PISTOL] -= 1;
      return true;
    case WEAPON_SHOTGUN: return ammo[WEAPON_SHOTGUN] > 0 && p.weapon_cycle == 0;
    case WEAPON_CHAINGUN:
    case WEAPON_RPG: return ammo[p.weapon] > 0;
    case WEAPON_TRIPBOMB:
      if (ammo[WEAPON_TRIPBOMB] <= 0 || !tripbomb_place_ahead(player)) return false;
      hold_still(p);
      return true;
    case WEAPON_PIPEBOMB:
      // Every throw builds its strength from zero; step_pipebomb counts it up while the button is
      // down.
      p.throw_hold = 0;
      return ammo[WEAPON_PIPEBOMB] > 0;
    case WEAPON_SHRINKER:
      if (ammo[WEAPON_SHRINKER] <= 0) return false;
      play_at_player(11, p);
      return true;
    case WEAPON_DEVASTATOR:
      if (ammo[WEAPON_DEVASTATOR] <= 0) return false;
      // Flips between 0 and 1 at each start, so successive bursts alternate.
      p.throw_hold = static_cast<int16_t>(p.throw_hold == 0 ? 1 : 0);
      play_at_player(10, p);
      return true;
    case WEAPON_FREEZER:
      if (ammo[WEAPON_FREEZER] <= 0) return false;
      play_at_player(10, p);
      return true;
    case WEAPON_REMOTE:
      p.throw_hold = 0;
      return true;
    case WEAPON_GROWER:
      if (ammo[WEAPON_GROWER] <= 0) return false;
      play_at_player(388, p);
      return true;
    default: return false;
  }
}

void start_firing(int16_t player) {
  PlayerState& p = players[player];
  if (p.exit_count != 0 || p.prev_weapon != -1) return;
  // A weapon still moving up or down cannot fire. If it is holstered, and fully down at -9, the
  // press brings it back up instead of firing, and a later press is needed to shoot.
  if (p.weapon_raise != 0) {
    if (!p.weapon_holstered) return;
    p.idle_timer = TRIGGER_IDLE_TIME;
    if (p.weapon_raise == -9 && p.toilet_timer < TOILET_DONE) {
      p.weapon_holstered = 0;
      p.weapon_raise = 10;
      show_player_quote(player, HOLSTER_QUOTE);
    }
    return;
  }
  p.idle_timer = TRIGGER_IDLE_TIME;
  if (p.weapon_holstered) return;
  // Frame 1 marks the weapon as running. Its first step comes on a later call, because
  // player_weapon_control either steps or starts, so the step routines first see k = 1.
  if (weapon_may_start(player)) p.weapon_frame = 1;
}

// As in the other steps, k is the frame before this call's increment. The blow lands at k = 6. At
// k = 13 a held button goes straight back to a random frame from 1 to 4, so repeated kicks vary in
// length and do not pass through weapon_may_start again.
void step_kick(int16_t player, int32_t k, bool held) {
  PlayerState& p = players[player];
  p.weapon_frame += 1;
  if (k == 6) fire(player, KICK_PICTURE);
  if (k == 13) {
    p.weapon_frame = static_cast<int16_t>(held ? 1 + (engine_random() & 3) : 0);
    if (p.wanted_weapon >= 0) switch_to_usable_weapon(player);
  }
}

void step_pistol(int16_t player, int32_t k) {
  PlayerState& p = players[player];
  if (k == 1) {
    fire(player, CRUSH_PICTURE);
    play_at_player(3, p);
    flash(p);
  } else if (k == 2) {
    spawn_shell(p, SHELL_PICTURE);
  }
  p.weapon_frame += 1;
  if (p.weapon_frame < 5) return;
  int16_t ammo = p.ammo[WEAPON_PISTOL];
  // The count is already lowered, so it tells whether a clip was just emptied. Starting with 25
  // rounds leaves 24, a multiple of 12, and the change follows; starting with 24 leaves 23 and the
  // pistol is ready at frame 5. Zero is tested apart because 0 % 12 is also 0 and there would be
  // nothing to load.
  if (ammo == 0 || ammo % 12 != 0) {
    p.weapon_frame = 0;
    switch_to_usable_weapon(player);
    return;
  }
  // A fresh clip: the change runs to frame 27.
  if (p.weapon_frame == 5) play_at_player(4, p);
  if (p.weapon_frame == 8) play_at_player(5, p);
  if (p.weapon_frame == 27) {
    p.weapon_frame = 0;
    switch_to_usable_weapon(player);
  }
}

void step_shotgun(int16_t player, int32_t k) {
  PlayerState& p = players[player];
  p.weapon_frame += 1;
  if (k == 3) {
    // Seven pellets leave for a single round of ammunition.
    for (int32_t pellet = 0; pellet < 7; ++pellet) fire(player, SHOTGUN_SHOT_PICTURE);
    p.ammo[WEAPON_SHOTGUN] -= 1;
    play_at_player(109, p);
    flash(p);
  }
  switch (p.weapon_frame) {
    case 13: switch_to_usable_weapon(player); break;
    case 15: play_at_player(169, p); break;
    case 17:
    // The extra increment skips a frame number. With the one at 24, three numbers are passed over,
    // so the sequence from 1 to 31 takes 27 steps instead of 30. Moving any of these cases shifts
    // the ones after it.
    case 20: p.weapon_frame += 1; break;
    case 24: {
      int16_t shell = spawn_shell(p, BIG_SHELL_PICTURE);
      if (shell >= 0) {
        // The shell is turned, pushed one step along its new heading, and then turned by the same
        // amount again, so it does not keep the heading it was moved along.
        turn(sprites[shell], 1024);
        (void)move_sprite_forward(shell, MOVER_CLIP_MASK);
        turn(sprites[shell], 1024);
      }
      p.weapon_frame += 1;
      break;
    }
    case 31: p.weapon_frame = 0; break;
    default: break;
  }
}

void step_chaingun(int16_t player, int32_t k, bool held) {
  PlayerState& p = players[player];
  p.weapon_frame += 1;
  // A held button begins the next round of frames at 1 without asking weapon_may_start; running
  // dry is handled by the switch after each shot.
  if (k >= 12) {
    p.weapon_frame = static_cast<int16_t>(held ? 1 : 0);
    return;
  }
  // Shots fall at k = 2, 5, 8 and 11, four in a full cycle.
  if ((k + 1) % 3 != 0) return;
  p.ammo[WEAPON_CHAINGUN] -= 1;
  int16_t shell = spawn_shell(p, SHELL_PICTURE);
  if (shell >= 0) {
    SpriteRecord& s = sprites[shell];
    turn(s, 1024);
    s.vel_x = static_cast<int16_t>(s.vel_x + 32);
    s.z += 768;
    (void)move_sprite_forward(shell, MOVER_CLIP_MASK);
  }
  play_at_player(6, p);
  fire(player, CHAINGUN_SHOT_PICTURE);
  flash(p);
  switch_to_usable_weapon(player);
  // The release is acted on here, after a shot, so a short tap still fires one round and letting
  // go between shots lets the next one out first.
  if (!held) p.weapon_frame = 0;
}

// The rocket leaves at k = 3 and the remaining frames are the wait before the next. Ending at 0
// sends a held button through start_firing again, with its ammunition check.
void step_rpg(int16_t player, int32_t k) {
  PlayerState& p = players[player];
  p.weapon_frame += 1;
  if (k == 3) discharge(player, WEAPON_RPG, ROCKET_PICTURE);
  if (k == 19) p.weapon_frame = 0;
}

// Long: a throw (or a roll along the floor) with its speeds in their order.
void throw_pipebomb(int16_t player) {
  PlayerState& p = players[player];
  p.ammo[WEAPON_PIPEBOMB] -= 1;
  int32_t aim = p.pitch + p.slope_pitch;
  // A quick tap leaves throw_hold at 0 and gives speed 140. Holding until the arm stops at frame 6
  // counts 5, which gives 32 * 5 + 140 = 300, or 175 for a roll.
  int32_t speed = 32 * p.throw_hold + 140;
  int32_t vertical = 1488 - 20 * aim;
  int32_t z = p.z;
  bool roll = p.feet_on_floor && (tick_buttons(player) & BUTTON_CROUCH);
  if (roll) {
    speed = 32 * p.throw_hold + 15;
    vertical = 20 * aim - 2000;
    z += 2048;
  }
  int16_t bomb = create_sprite(p.current_sector, p.x + (cosine_of(p.yaw) >> 6), p.y + (sine_of(p.yaw) >> 6), z,
                               PIPEBOMB_PICTURE, -16, 9, 9, p.yaw, static_cast<int16_t>(speed),
                               static_cast<int16_t>(vertical), p.sprite, STATUS_ACTORS);
  // The ammunition is already spent at this point, but pipebomb_out stays as it was when no bomb
  // came into being.
  if (bomb < 0) return;
  SpriteRecord& b = sprites[bomb];
  if (roll) b.vel_y = 3;
  // Against a wall close ahead it comes back, slower.
  if (hitscan_from_sprite(p.sprite) <= 511) {
    turn(b, 1024);
    b.vel_x = static_cast<int16_t>(b.vel_x / 3);
    b.vel_z = static_cast<int16_t>(b.vel_z / 3);
  }
  p.pipebomb_out = 1;
}

void step_pipebomb(int16_t player, int32_t k, bool held) {
  PlayerState& p = players[player];
  // The throw waits at frame 6 with the bomb drawn back. While fire_hold is set,
  // player_weapon_control returns early until the button is released; then this step runs with
  // held false and the frames go on to the throw at 11.
  if (k == 6 && held) {
    p.fire_hold = 1;
    return;
  }
  p.weapon_frame += 1;
  if (k + 1 <= 11 && held) p.throw_hold += 1;
  if (k == 11) throw_pipebomb(player);
  if (p.weapon_frame >= 20) {
    p.weapon_frame = 0;
    // The remote takes the place of the bomb just thrown. Its weapon_raise of 10 keeps
    // start_firing from accepting a press until it has come up.
    p.weapon = WEAPON_REMOTE;
    p.prev_weapon = -1;
    p.weapon_raise = 10;
  }
}

// The frames step up to the last, which fires and ends the sequence.
bool charged_at(int16_t player, int32_t k, int32_t last) {
  PlayerState& p = players[player];
  if (k < last) {
    p.weapon_frame += 1;
    return false;
  }
  // Cleared before the caller fires, so the switch inside discharge finds the sequence already
  // over.
  p.weapon_frame = 0;
  return true;
}

void step_shrinker(int16_t player, int32_t k) {
  if (charged_at(player, k, 11)) discharge(player, WEAPON_SHRINKER, SHRINKER_SHOT_PICTURE);
}

// Starting from frame 1, the even frames 2 and 4 fire, so each start gives two rockets and costs
// two rounds. After k = 5 the frame reaches 6 and the burst ends.
void step_devastator(int16_t player, int32_t k) {
  PlayerState& p = players[player];
  p.weapon_frame += 1;
  if ((k & 1) == 0) discharge(player, WEAPON_DEVASTATOR, ROCKET_PICTURE);
  if (p.weapon_frame >= 6) p.weapon_frame = 0;
}

void step_tripbomb(int16_t player, int32_t k) {
  PlayerState& p = players[player];
  if (k < 4) {
    hold_still(p);
    if (k == 3) fire(player, TRIPBOMB_LASER_PICTURE);
  }
  if (k == 16) {
    p.weapon_frame = 0;
    switch_to_usable_weapon(player);
    // Set after the switch so that it replaces whatever raise value the switch left behind.
    p.weapon_raise = -9;
    return;
  }
  p.weapon_frame += 1;
}

// One shot leaves at k = 2 of each four-step cycle. A held button restarts at frame 1 with the
// charging sound, without a new ammunition check, since discharge has already seen to an empty
// weapon.
void step_freezer(int16_t player, int32_t k, bool held) {
  PlayerState& p = players[player];
  if (k >= 4) {
    p.weapon_frame = static_cast<int16_t>(held ? 1 : 0);
    if (held) play_at_player(10, p);
    return;
  }
  p.weapon_frame += 1;
  if (k == 2) discharge(player, WEAPON_FREEZER, FREEZER_SHOT_PICTURE);
  // A shrunk player's freezer stops at once.
  if (sprites[p.sprite].xrepeat < SHRUNK_SIZE) p.weapon_frame = 0;
}

void step_remote(int16_t player, int32_t k) {
  PlayerState& p = players[player];
  p.weapon_frame += 1;
  if (k == 1) p.pipebomb_out = 0;
  if (k != 9) return;
  p.weapon_frame = 0;
  // With bombs left, the pipebomb returns to the hand so that throwing and setting off alternate;
  // otherwise another weapon is chosen.
  if (p.ammo[WEAPON_PIPEBOMB] > 0) {
    p.has_weapon[WEAPON_PIPEBOMB] = 1;
    put_weapon_in_hand(p, WEAPON_PIPEBOMB);
  } else {
    switch_to_usable_weapon(player);
  }
}

void step_grower(int16_t player, int32_t k) {
  if (!charged_at(player, k, 4)) return;
  if (player == viewed_player) redraw_status_bar = 1;
  discharge(player, WEAPON_GROWER, SHRINKER_SPARK_PICTURE);
}

// Long: the dispatch of a weapon's step.
void step_weapon(int16_t player, bool held) {
  PlayerState& p = players[player];
  // Read before the step, since the step routines change weapon_frame while still deciding by the
  // old value.
  int32_t k = p.weapon_frame;
  switch (p.weapon) {
    case WEAPON_KICK: return step_kick(player, k, held);
    case WEAPON_PISTOL: return step_pistol(player, k);
    case WEAPON_SHOTGUN: return step_shotgun(player, k);
    case WEAPON_CHAINGUN: return step_chaingun(player, k, held);
    case WEAPON_RPG: return step_rpg(player, k);
    case WEAPON_PIPEBOMB: return step_pipebomb(player, k, held);
    case WEAPON_SHRINKER: return step_shrinker(player, k);
    case WEAPON_DEVASTATOR: return step_devastator(player, k);
    case WEAPON_TRIPBOMB: return step_tripbomb(player, k);
    case WEAPON_FREEZER: return step_freezer(player, k, held);
    case WEAPON_REMOTE: return step_remote(player, k);
    case WEAPON_GROWER: return step_grower(player, k);
    // An unknown weapon drops its frame, as a frame left above 0 would keep the trigger from
    // starting anything.
    default: p.weapon_frame = 0; return;
  }
}

// A result of -1 means the weapon comes up silently.
int32_t selection_sound(int16_t weapon) {
  switch (weapon) {
    case WEAPON_PISTOL: return 5;
    case WEAPON_SHOTGUN: return 169;
    case WEAPON_KICK:
    case WEAPON_PIPEBOMB:
    case WEAPON_TRIPBOMB:
    case WEAPON_REMOTE: return -1;
    default: return 219;
  }
}

}  // namespace

void player_weapon_control(int16_t player) {
  if (!valid_player(player) || !sprite_in_use(players[player].sprite)) return;
  PlayerState& p = players[player];
  bool held = (tick_buttons(player) & BUTTON_FIRE) != 0;
  // Advanced ahead of the early returns below, so it keeps turning even while the trigger is
  // latched or the player cannot fire.
  if (p.weapon == WEAPON_GROWER || p.weapon == WEAPON_SHRINKER) p.weapon_cycle = static_cast<int16_t>(p.weapon_cycle + 64);
  if (p.fire_hold) {
    if (held) return;
    p.fire_hold = 0;
  }
  // These conditions hold back a running sequence as well as a new one. weapon_frame is left
  // alone, so the weapon carries on from the same frame once they have passed.
  if (sprites[p.sprite].yrepeat < SHRUNK_SIZE || p.tip_count != 0 || p.key_use_count != 0) return;
  if (p.weapon_frame != 0) return step_weapon(player, held);
  if (held) start_firing(player);
}

void switch_to_full_weapon(int16_t player) {
  if (!valid_player(player)) return;
  PlayerState& p = players[player];
  int16_t w = p.last_full_weapon;
  if (w < 0 || w >= PLAYER_WEAPON_COUNT) return;
  if (w == WEAPON_SHRINKER) {
    // Shrinker and grower are told apart by bit 11 of alt_weapon_bits, so the bit has to agree
    // with the weapon before it is put in hand.
    p.alt_weapon_bits = static_cast<uint16_t>(p.alt_weapon_bits & ~GROWER_BIT);
    if (!p.has_weapon[WEAPON_SHRINKER]) p.has_weapon[WEAPON_SHRINKER] = p.has_weapon[WEAPON_GROWER] = 1;
  } else if (w == WEAPON_GROWER) {
    p.alt_weapon_bits = static_cast<uint16_t>(p.alt_weapon_bits | GROWER_BIT);
    p.has_weapon[WEAPON_GROWER] = 1;
  } else {
    p.has_weapon[w] = 1;
  }
  put_weapon_in_hand(p, w);
  int32_t sound = selection_sound(w);
  if (sound >= 0 && sprite_in_use(p.sprite)) play_at_player(sound, p);
}

}  // namespace tolmar
