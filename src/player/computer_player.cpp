/*
 * Turns what each computer-driven player can see into his input record for the coming tick.
 * build_computer_inputs() sets bot_tick and then builds the players one after another: a target is
 * chosen, pushes away from nearby shots are summed into a BotRecord, and a fight or, failing that,
 * a walk adds movement, turn and buttons before the sums are written out. Goals live in per-player
 * arrays that last from tick to tick, where a target equal to the player himself stands for none.
 * The players draw from one generator, so the order in which they are built is part of the result.
 */
#include "player/computer_player.h"

#include <cstdlib>
#include <iterator>

#include "actors/actor_math.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/movement.h"
#include "actors/pictures.h"
#include "engine/clip_move.h"
#include "engine/probes.h"
#include "player/computer_player_internal.h"
#include "player/player_internal.h"

namespace tolmar {

int32_t bot_goal_player[MAX_PLAYERS] = {};
int32_t bot_goal_sprite[MAX_PLAYERS] = {};
int32_t bot_stuck_count[MAX_PLAYERS] = {};
int32_t bot_goal_x[MAX_PLAYERS] = {};
int32_t bot_goal_y[MAX_PLAYERS] = {};
int32_t bot_goal_sector[MAX_PLAYERS] = {};
int32_t bot_goal_wall[MAX_PLAYERS] = {};
uint32_t bot_random_state = 1;
int32_t bot_tick = 0;

namespace {

constexpr int32_t CLOCKS_PER_TICK = 4;
constexpr int32_t SIGHT_HEIGHT = 12288;  // the target checks look this far above both feet
constexpr int32_t HALF_SIGHT_HEIGHT = 6144;
constexpr int32_t SHRUNK_HEIGHT = 32;
constexpr uint8_t FROZEN_REMAP = 1;
constexpr int32_t CLOSEST_FIGHT = 128;
constexpr int32_t KICK_DISTANCE = 255;
constexpr int32_t ROCKET_SELF_DANGER = 6553599;  // squared: a rocket would burst within 2560
constexpr uint32_t ROCKET_RAY_MASK = 0x1000040;
constexpr int32_t DODGE_STEPS = 8;  // now and after 4, 8, .. 28 ticks
constexpr int32_t DODGE_NEAR = 3072;
constexpr int32_t FULL_STEP = 2047;

// Preferred distances by own weapon (rows) and the target's (columns).
constexpr int16_t FIGHT_DISTANCE[PLAYER_WEAPON_COUNT][PLAYER_WEAPON_COUNT] = {
    {128, -1, -1, -1, 128, -1, -1, -1, 128, -1, 128, -1},
    {1024, 1024, 1024, 1024, 2560, 128, 2560, 2560, 1024, 2560, 2560, 2560},
    {512, 512, 512, 512, 2560, 128, 2560, 2560, 1024, 2560, 2560, 2560},
    {512, 512, 512, 512, 2560, 128, 2560, 2560, 1024, 2560, 2560, 2560},
    {2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560},
    {512, 512, 512, 512, 2048, 512, 2560, 2560, 512, 2560, 2560, 2560},
    {128, 128, 128, 128, 2560, 128, 2560, 2560, 128, 128, 128, 128},
    {1536, 1536, 1536, 1536, 1536, 1536, 1536, 1536, 1536, 1536, 1536, 1536},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {128, 128, 128, 128, 2560, 128, 2560, 2560, 128, 128, 128, 128},
    {2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560},
    {128, 128, 128, 128, 2560, 128, 2560, 2560, 128, 128, 128, 128},
};

// Gives -1 for a player number out of range as well as for a sprite not in use, so callers need
// one test before they index sprites.
int16_t player_sprite(int32_t player) {
  if (!valid_player(player) || !sprite_in_use(players[player].sprite)) return -1;
  return players[player].sprite;
}

BotPlace place_of(const SpriteRecord& s) { return {s.x, s.y, s.z, s.ang, s.sector_index}; }

// Distance to the other's sprite, doubled when it is out of sight.
int64_t target_rating(const BotPlace& o, const SpriteRecord& t) {
  int64_t d = bot_distance(t.x - o.x, t.y - o.y);
  // A hidden target at 1000 rates 2000 and loses to a visible one at 1500.
  if (!bot_sees(o.x, o.y, o.z - SIGHT_HEIGHT, o.sector, t.x, t.y, t.z - SIGHT_HEIGHT, t.sector_index)) d *= 2;
  return d;
}

// Every 8th tick a target out of sight is dropped; a dropped or dead one is
// replaced by the best rated of the others (the first on ties).
void choose_target(int16_t player, const BotPlace& o) {
  int32_t& goal = bot_goal_player[player];
  // A target whose sprite is gone becomes the player himself, so the sight check below can index
  // sprites without another test.
  if (player_sprite(goal) < 0) goal = player;
  if ((bot_tick & 7) == 0 && goal != player) {
    const SpriteRecord& t = sprites[player_sprite(goal)];
    if (!bot_sees(o.x, o.y, o.z - SIGHT_HEIGHT, o.sector, t.x, t.y, t.z - SIGHT_HEIGHT, t.sector_index)) goal = player;
  }
  // A living target is kept even when somebody else has come nearer; the search below runs when
  // there is none or he has died.
  if (goal != player && players[goal].death_angle == 0) return;
  int64_t best = INT64_MAX;
  for (int16_t q = first_player; valid_player(q); q = next_player_in_chain(q)) {
    if (q == player || player_sprite(q) < 0) continue;
    int64_t rating = target_rating(o, sprites[player_sprite(q)]);
    if (rating < best) {
      best = rating;
      goal = q;
    }
  }
}

// The strength of the push, 0 for a shot that is not dodged. dodge_point() multiplies it by a
// sine: at 16384, a push of 8192 becomes (16384 * 8192) >> 17 = 1024 of movement.
int32_t dodge_push(int16_t picture) {
  if (picture == FREEZER_SHOT_PICTURE || picture == CHAIN_PICTURE) return 2048;
  if (picture == SHRINK_BLAST_PICTURE || picture == ROCKET_PICTURE) return 8192;
  return 0;
}

// A point of the shot's flight near the player pushes him off its line.
void dodge_point(const BotPlace& o, const SpriteRecord& s, int32_t push, int32_t px, int32_t py, int32_t pz,
                 BotRecord& r) {
  // Heights are sixteen times finer than x and y, so dz is divided to bring it to the same units.
  int64_t dx = o.x - px, dy = o.y - py, dz = (o.z - pz) / 16;
  // The shift puts the limit at 3072 * 2048 = 6291456 squared, a distance of about 2508.
  if (((dx * dx + dy * dy + dz * dz) >> 11) >= DODGE_NEAR) return;
  int64_t c = cosine_of(s.ang), sn = sine_of(s.ang);
  // The sign of this cross product tells on which side of the flight line he stands. The push is
  // turned to match, so he is moved further out on that side and not across the shot's path.
  if (dy * c < dx * sn) push = -push;
  r.move_x -= static_cast<int32_t>((sn * push) >> 17);
  r.move_y += static_cast<int32_t>((c * push) >> 17);
}

// The pushes add up, so a shot that is close at several points of its flight moves the player more
// than one that is close once. The spot its ray meets counts as one more point.
void dodge_shot(const BotPlace& o, int16_t shot, int32_t push, BotRecord& r) {
  const SpriteRecord& s = sprites[shot];
  // Four ticks of motion, whole ticks of x and y.
  int32_t step_x = ((s.vel_x * cosine_of(s.ang)) >> 12) & ~3;
  int32_t step_y = ((s.vel_x * sine_of(s.ang)) >> 12) & ~3;
  int32_t step_z = 4 * s.vel_z;
  for (int32_t k = 0; k < DODGE_STEPS; ++k) {
    dodge_point(o, s, push, s.x + k * step_x, s.y + k * step_y, s.z + k * step_z, r);
  }
  int16_t hit_sector = -1, hit_wall = -1, hit_sprite = -1;
  int32_t hx = HIT_RAY_START, hy = HIT_RAY_START, hz = s.z;
  cast_hit_ray(s.x, s.y, s.z, s.sector_index, step_x, step_y, step_z, &hit_sector, &hit_wall, &hit_sprite, &hx, &hy,
               &hz, CLIP_MASK_SHOTS);
  // An hx still at HIT_RAY_START means that the ray met nothing, so there is no impact point to
  // keep away from.
  if (hx != HIT_RAY_START) dodge_point(o, s, push, hx, hy, hz, r);
}

void dodge_projectiles(const BotPlace& o, BotRecord& r) {
  // Ends the walk after MAX_SPRITES entries even if the list links back on itself.
  int32_t guard = MAX_SPRITES;
  for (int16_t i = status_list_head[STATUS_PROJECTILES]; i >= 0 && i < MAX_SPRITES && guard-- > 0;
       i = status_list_next[i]) {
    if (int32_t push = dodge_push(sprites[i].picnum)) dodge_shot(o, i, push, r);
  }
}

// One clear line out of three is enough, so a target partly behind cover can still be fought.
bool target_in_sight(const BotPlace& o, const SpriteRecord& t) {
  for (int32_t up : {SIGHT_HEIGHT, HALF_SIGHT_HEIGHT, 0}) {
    if (bot_sees(o.x, o.y, o.z - up, o.sector, t.x, t.y, t.z - up, t.sector_index)) return true;
  }
  return false;
}

// A rocket that would burst within 2560 of the shooter is not fired.
bool rocket_too_close(const PlayerState& me, const BotPlace& o) {
  int16_t hit_sector = -1, hit_wall = -1, hit_sprite = -1;
  int32_t eye = o.z - PLAYER_EYE_HEIGHT;
  int32_t hx = HIT_RAY_START, hy = HIT_RAY_START, hz = eye;
  cast_hit_ray(o.x, o.y, eye, o.sector, cosine_of(o.angle), sine_of(o.angle), (100 - me.slope_pitch - me.pitch) * 32,
               &hit_sector, &hit_wall, &hit_sprite, &hx, &hy, &hz, ROCKET_RAY_MASK);
  if (hx == HIT_RAY_START) return false;
  int64_t dx = hx - o.x, dy = hy - o.y;
  // The limit is 2560 * 2560 - 1, so a burst at exactly 2560 is far enough. Height is left out of
  // the distance.
  return dx * dx + dy * dy <= ROCKET_SELF_DANGER;
}

void choose_fire(const PlayerState& me, const BotPlace& o, BotRecord& r) {
  r.buttons |= BUTTON_FIRE;
  // The button is let go on about one tick in eight. The && keeps other weapons from taking a
  // draw; an added or dropped draw would change the ones that follow.
  if (me.weapon == WEAPON_PIPEBOMB && (bot_random() & 7) == 0) r.buttons &= ~BUTTON_FIRE;
  if (me.weapon == WEAPON_TRIPBOMB) {
    // It never places one: it only keeps asking for another weapon.
    r.buttons &= ~BUTTON_FIRE;
    r.buttons |= static_cast<uint32_t>(bot_random() % PLAYER_WEAPON_COUNT) << BUTTON_WEAPON_SHIFT;
  }
  if (me.weapon == WEAPON_RPG && rocket_too_close(me, o)) r.buttons &= ~BUTTON_FIRE;
}

// 0 (and no fire) at a shrunk or frozen target, which is walked up to.
int32_t preferred_distance(const PlayerState& me, const PlayerState& target, const BotPlace& o,
                           const SpriteRecord& t, BotRecord& r) {
  if (t.yrepeat < SHRUNK_HEIGHT || t.remap == FROZEN_REMAP) {
    // This has to come after choose_fire(), which sets the button cleared here.
    r.buttons &= ~BUTTON_FIRE;
    return 0;
  }
  // A table value of -1 always loses here. With 1024 from the table and a height difference of
  // 32768, the result is max(1024, 2048) = 2048, so he keeps further from a target far above or
  // below.
  int32_t v = std::max(bot_fight_distance(me.weapon, target.weapon), std::abs(t.z - o.z) / 16);
  return std::max(v, CLOSEST_FIGHT);
}

// Toward the point at distance v from the target, and round him unless v is 0.
void close_in(int16_t player, const BotPlace& o, const SpriteRecord& t, int32_t v, int32_t d, int32_t h,
              BotRecord& r) {
  int64_t tx = t.x, ty = t.y;
  // d must not be 0, which fight() sees to. With the target at x 0, the player at 1024, d 1024 and
  // v 512, the wanted point is 512 and the step is -512 * 2047 / 1024 = -1023, half a full one.
  // When d is less than v the sign turns and he backs away.
  r.move_x += static_cast<int32_t>((tx + v * (o.x - tx) / d - o.x) * FULL_STEP / d);
  r.move_y += static_cast<int32_t>((ty + v * (o.y - ty) / d - o.y) * FULL_STEP / d);
  if (v == 0) return;
  // The wobble is shifted by 8192 down or up, depending on the side of the target's facing line he
  // stands on. This draws the circling toward the target's back.
  int32_t q = current_wobble(player) - 8192;
  if (int64_t{cosine_of(t.ang)} * (o.y - t.y) < int64_t{sine_of(t.ang)} * (o.x - t.x)) q += 16384;
  r.move_x += (q * sine_of(h + 1024)) >> 17;
  r.move_y += (q * cosine_of(h)) >> 17;
}

// False when the target is dead, the player himself or out of sight.
bool fight(int16_t player, const BotPlace& o, BotRecord& r) {
  int32_t goal = bot_goal_player[player];
  if (goal == player || player_sprite(goal) < 0 || players[goal].death_angle != 0) return false;
  const SpriteRecord& t = sprites[player_sprite(goal)];
  if (!target_in_sight(o, t)) return false;
  const PlayerState& me = players[player];
  const PlayerState& target = players[goal];
  choose_fire(me, o, r);
  // Aims ahead of the target by his velocity, while d below is measured to where he stands now.
  int32_t h = angle_of_vector(t.x + (target.vel_x >> 14) - o.x, t.y + (target.vel_y >> 14) - o.y);
  int32_t v = preferred_distance(me, target, o, t, r);
  int32_t d = bot_distance(t.x - o.x, t.y - o.y);
  // The look sum and close_in() divide by d, so two players on one spot count as 1 apart.
  if (d == 0) d = 1;
  if (d <= KICK_DISTANCE) r.buttons |= BUTTON_QUICK_KICK;
  close_in(player, o, t, v, d, h, r);
  // Half of the remaining turn, the short way round a circle of 2048: with h 100 ahead of the
  // angle, (1124 >> 1) - 512 = 50. Larger gaps are cut off at 127.
  r.turn = clamp_to_byte(((((h + 1024) - o.angle) & 2046) >> 1) - 512);
  // Half of the way to the wanted pitch, which is 100 at equal height. A target whose z is greater
  // by 1024 at distance 512 wants 100 - 16 = 84, so a pitch of 60 gives 12.
  r.look = clamp_to_byte(static_cast<int32_t>((100 - (8 * int64_t{t.z} - 8 * int64_t{o.z}) / d - me.pitch) >> 1));
  r.buttons |= BUTTON_MOUSE_AIMING;
  return true;
}

// Without a fight: along the path toward the target, else toward a pick-up.
void walk(int16_t player, const BotPlace& o, BotRecord& r) {
  // A player without a target gets his own sprite here. find_path() refuses a path into the sector
  // he is in, so he goes for a pick-up.
  int16_t target = player_sprite(bot_goal_player[player]);
  // Cleared on each walk and set again by find_path(), so the test after try_move() finds a wall
  // only when this tick has a path.
  bot_goal_sector[player] = bot_goal_wall[player] = -1;
  bool path = target >= 0 && find_path(player, o, sprites[target].sector_index);
  // These give try_move() a direction when what it hit is not a wall.
  int32_t toward_x = bot_goal_x[player], toward_y = bot_goal_y[player];
  if (path) {
    // Forgetting the pick-up makes the walk choose a new one once the path is lost.
    bot_goal_sprite[player] = -1;
    toward_x = sprites[target].x;
    toward_y = sprites[target].y;
  } else {
    // When nothing is found the goal sprite stays -1 and the old point is still headed for; the
    // next walk without a path searches again.
    if (bot_goal_sprite[player] < 0) choose_pickup(player, o);
    head_for_point(o, bot_goal_x[player], bot_goal_y[player], r);
    toward_x = bot_goal_x[player];
    toward_y = bot_goal_y[player];
  }
  if (!try_move(player, o, toward_x, toward_y, r)) return;
  int32_t wall = bot_goal_wall[player];
  if (bot_goal_sector[player] < 0 || wall < 0) return;
  int32_t dist = step_toward(o, bot_goal_x[player], bot_goal_y[player], r);
  if (dist == 0) return;
  // Near the opening it turns to pass straight through it.
  int32_t a = dist < 4096 ? wall_angle(wall) + 1536
                          : angle_of_vector(bot_goal_x[player] - o.x, bot_goal_y[player] - o.y);
  // Near the opening, the wall's direction plus 1536 is a quarter turn back, at right angles to
  // the wall.
  r.turn = eighth_turn(o, a);
}

// turn and look have been through clamp_to_byte() or are still 0, so the casts to int8_t keep
// their values.
void write_record(const BotRecord& r, InputRecord& record) {
  record.move_x = static_cast<int16_t>(r.move_x);
  record.move_y = static_cast<int16_t>(r.move_y);
  record.turn = static_cast<int8_t>(r.turn);
  record.look = static_cast<int8_t>(r.look);
  record.buttons = r.buttons;
}

}  // namespace

int32_t bot_random() {
  // The unsigned product wraps at 32 bits. The low bits of such a generator repeat quickly, so the
  // result is taken from bits 16 to 30: state 1 becomes 1103527590 and gives 16838.
  bot_random_state = bot_random_state * 1103515245u + 12345u;
  return static_cast<int32_t>((bot_random_state >> 16) & 0x7FFF);
}

int32_t current_wobble(int16_t player) { return bot_wobble(player, bot_tick * CLOCKS_PER_TICK); }

int32_t bot_fight_distance(int32_t own_weapon, int32_t target_weapon) {
  auto in_range = [](int32_t weapon) { return weapon >= 0 && weapon < PLAYER_WEAPON_COUNT; };
  if (!in_range(own_weapon) || !in_range(target_weapon)) return -1;
  return FIGHT_DISTANCE[own_weapon][target_weapon];
}

// Adds four sines that repeat after 32, 64, 128 and 256 clocks, so the sway comes round every 256
// clocks, or 64 ticks. 13468 is 156 modulo 256, which puts neighbouring player numbers out of
// step.
int32_t bot_wobble(int16_t player, int32_t clock) {
  int32_t c = 13468 * (player & 255) + clock;
  return sine_of(64 * (c & 31)) + sine_of((32 * c + 672) & 2016) + sine_of((16 * c + 1424) & 2032) +
         sine_of((8 * c + 552) & 2040);
}

// Long: one case per pick-up of the value table.
int32_t bot_item_value(int16_t player, int16_t picture) {
  if (!valid_player(player)) return 0;
  const PlayerState& p = players[player];
  int32_t health = sprite_in_use(p.sprite) ? sprites[p.sprite].extra : 0;
  // Both helpers give 0 once the player has enough, and pickup_in_sector() passes over what is
  // worth 0. Weapon pick-ups have a fixed worth, whether he owns the weapon or not.
  auto ammo_short = [&p](int32_t weapon, int32_t value) { return p.ammo[weapon] < ammo_limit[weapon] ? value : 0; };
  auto below = [](int32_t amount, int32_t limit, int32_t value) { return amount < limit ? value : 0; };
  switch (picture) {
    case PISTOL_PICKUP_PICTURE: return 5;
    case CHAINGUN_PICKUP_PICTURE:
    case TRIPBOMB_PICKUP_PICTURE: return 50;
    case RPG_PICKUP_PICTURE: return 200;
    case FREEZER_PICKUP_PICTURE: return 25;
    case SHRINKER_PICKUP_PICTURE: return 80;
    case PIPEBOMB_PICTURE: return 60;
    case SHOTGUN_PICKUP_PICTURE:
    case DEVASTATOR_PICKUP_PICTURE: return 120;
    case FREEZER_AMMO_PICTURE: return ammo_short(WEAPON_FREEZER, 10);
    case SMALL_AMMO_PICTURE: return ammo_short(WEAPON_SHOTGUN, 10);
    case CHAINGUN_AMMO_PICTURE: return ammo_short(WEAPON_CHAINGUN, 20);
    case DEVASTATOR_AMMO_PICTURE: return ammo_short(WEAPON_DEVASTATOR, 25);
    case RPG_AMMO_PICTURE: return ammo_short(WEAPON_RPG, 50);
    case SHRINKER_AMMO_PICTURE: return ammo_short(WEAPON_SHRINKER, 10);
    case PIPEBOMB_BOX_PICTURE: return ammo_short(WEAPON_PIPEBOMB, 30);
    case SHOTGUN_AMMO_PICTURE: return ammo_short(WEAPON_SHOTGUN, 25);
    case SMALL_HEALTH_PICTURE: return below(health, 100, 10);
    case HEALTH_PICTURE: return below(health, 100, 30);
    case MEDKIT_PICTURE: return below(p.medkit_charge, 100, 100);
    case ARMOR_PICTURE: return below(p.armor, 100, 50);
    case STEROIDS_PICTURE: return below(p.steroids_charge, STEROIDS_FULL, 30);
    case SCUBA_PICTURE: return below(p.scuba_charge, 6400, 30);
    case JETPACK_PICTURE: return below(p.jetpack_charge, 1600, 100);
    case NIGHT_VISION_PICTURE: return below(p.night_vision_charge, 1200, 10);
    case MULTIPLAYER_PICKUP_PICTURE: return 1;
    case BOOTS_PICTURE: return below(p.boots_charge, 200, 50);
    case SUPER_HEALTH_PICTURE: return below(health, max_health, 50);
    case HOLOGRAM_PICTURE: return below(p.holo_charge, 2400, 30);
    default: return 0;
  }
}

// Long: the record's steps in their fixed order.
void bot_build_input(int16_t player, InputRecord& record) {
  // Cleared first, so a player without a sprite gets an empty record.
  record = InputRecord{};
  int16_t own = player_sprite(player);
  if (own < 0) return;
  const PlayerState& me = players[player];
  BotPlace o = place_of(sprites[own]);
  BotRecord r;
  // Has to come first, because fight() and walk() both read the target.
  choose_target(player, o);
  // A dead player presses the use key to come back.
  if (me.death_angle != 0) r.buttons |= BUTTON_OPEN;
  if (me.medkit_charge > 0 && me.last_health < 100) r.buttons |= BUTTON_MEDKIT;
  dodge_projectiles(o, r);
  // fight() returns false before it writes anything to r, so walk() starts from just the dodge and
  // the buttons set above.
  if (!fight(player, o, r)) walk(player, o, r);
  write_record(r, record);
}

void build_computer_inputs(int32_t tick, InputRecord* row) {
  // Has to precede the loop, as choose_target() and current_wobble() read it.
  bot_tick = tick;
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (p != local_player) bot_build_input(p, row[p]);
  }
}

}  // namespace tolmar
