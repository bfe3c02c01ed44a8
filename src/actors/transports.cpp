// The transports: teleporters, stacked sectors, water surfaces and the
// ceilings under water, carrying players and loose sprites from a
// transport's sector to its partner's, keeping their offset from it.
#include <cstdlib>

#include "actor_services.h"
#include "effector_registers.h"
#include "effectors.h"
#include "game_settings.h"
#include "game_sound_services.h"
#include "input_record.h"
#include "movers.h"
#include "movers_internal.h"
#include "pictures.h"
#include "sound_voices.h"
#include "spawn.h"
#include "sprite_walk.h"

namespace tolmar {

namespace {

constexpr uint32_t JUMP_BUTTON = 1u << 0;
constexpr uint32_t CROUCH_BUTTON = 1u << 1;
constexpr int16_t TELEPORT_SOUND = 70;
constexpr int16_t DIVE_SOUND = 48;
constexpr int16_t SURFACE_SOUND = 25;
constexpr int32_t HOLD_TICKS = 13;
// These stay on their own side in every kind of sector, because carried() tests this list first.
constexpr int16_t NEVER_CARRIED[] = {SPIN_OFF_PICTURE, BULLET_HOLE_PICTURE, TELEPORT_FLASH_PICTURE,
                                     WATER_SPLASH_PICTURE, RESPAWN_FLASH_PICTURE, FLAME_PICTURE, FLAME_PICTURE + 1,
                                     SECOND_FLAME_PICTURE, SECOND_FLAME_PICTURE + 1, TRIPBOMB_PICTURE,
                                     TRIPBOMB_BEAM_PICTURE};
// Actors that hold on where they are while alive.
constexpr int16_t STAYING_ACTORS[] = {BRUTE_PICTURE, HEAVY_PICTURE, LAMP_HOUND_PICTURE};

// One transport and its partner, for the tick.
struct Transport {
  int16_t index;
  SpriteRecord& t;
  TransportRegisters regs;
  int16_t partner;
  SpriteRecord& p;
  int16_t lotag;   // of the transport's sector
  bool on_floor;
  // False when the partner names itself as owner. Such an end is skipped as a transport of its
  // own, so it only receives, and no hold is needed to stop a return trip.
  bool two_way;
  int32_t dx() const { return p.x - t.x; }
  int32_t dy() const { return p.y - t.y; }
  const Sector& partner_sector() const { return sectors[p.sector_index]; }
  const Sector& own_sector() const { return sectors[t.sector_index]; }
};

// Relinks the sprite only when there is something to do: a valid target sector, a different one
// from now, and a sprite that has not been freed along the way.
void move_into_partner_sector(int16_t sprite, const Transport& tr) {
  int16_t to = tr.p.sector_index;
  if (world_sector(to) && sprites[sprite].sector_index != to && sprites[sprite].statnum != FREE_LIST)
    move_sprite_to_sector(sprite, to);
}

// Makes the previous position equal the arrival point, so the jump does not read as a move across
// the map.
void set_start_of_tick(int16_t sprite, int32_t x, int32_t y, int32_t z) {
  actor_states[sprite].prev_x = x;
  actor_states[sprite].prev_y = y;
  actor_states[sprite].prev_z = z;
}

bool player_sprite_in(int16_t sector) {
  bool found = false;
  for_each_sprite_in_sector(sector, [&](int16_t k) { found = found || sprites[k].statnum == STATUS_PLAYERS; });
  return found;
}

// The flash at a transport end, with its sound; the flash's index.
int16_t flash_at(int16_t end) {
  int16_t k = spawn_by_picture(end, TELEPORT_FLASH_PICTURE);
  if (live_sprite(k)) play_sprite_sound(TELEPORT_SOUND, k);
  return k;
}

// The far end is a transport too and would send the arrival straight back, so both ends are held,
// not just the one used.
void hold_both_ends(Transport& tr) {
  tr.regs.hold() = HOLD_TICKS;
  TransportRegisters(actor_states[tr.partner]).hold() = HOLD_TICKS;
}

void splash_from(int16_t j, bool surface_crossing) {
  // A splash stays where it spawned unless a projectile went down through a water surface. Then it
  // drifts along the shot's heading at half its speed: a vel_x of 600 gives 300.
  int16_t k = spawn_by_picture(j, WATER_SPLASH_PICTURE);
  if (!live_sprite(k) || !surface_crossing || sprites[j].statnum != STATUS_PROJECTILES) return;
  SpriteRecord& splash = sprites[k];
  int32_t speed = sprites[j].vel_x >> 1;
  splash.vel_x = static_cast<int16_t>(speed);
  splash.ang = sprites[j].ang;
  move_sprite_clipped(k, (speed * cosine_of(splash.ang)) >> 14, (speed * sine_of(splash.ang)) >> 14, splash.vel_z,
                      MOVER_CLIP_MASK);
}

enum class Crossing { none, crosses, skip_sector };

// Larger z is lower. In sectors tagged 1 or 2 a sprite crosses once it is within one vel_z of the
// floor or ceiling: with a floor at 8192 and a vel_z of 512, any z above 7680 crosses. A sprite
// with no vertical speed stays. In sectors tagged 0, a transport off the floor takes what is less
// than 4096 from its own height.
Crossing sprite_crosses(Transport& tr, const SpriteRecord& s, bool* surface) {
  int32_t v = std::abs(static_cast<int32_t>(s.vel_z));
  *surface = false;
  switch (tr.lotag) {
    case 2: return s.vel_z != 0 && s.z < tr.own_sector().ceiling_height + v ? Crossing::crosses : Crossing::none;
    case 1:
      *surface = s.vel_z != 0 && s.z > tr.own_sector().floor_height - v;
      return *surface ? Crossing::crosses : Crossing::none;
    case 0:
      if (!tr.on_floor) return std::abs(s.z - tr.t.z) < 4096 ? Crossing::crosses : Crossing::none;
      if (tr.two_way && tr.regs.hold() > 0 && s.statnum != STATUS_EFFECTS) {
        // Gives back the tick that run_transport just took, so the hold does not run down while a
        // loose sprite still stands here. A hold of 13 drops to 12 and returns to 13. Effects pass
        // without regard to the hold.
        tr.regs.hold() += 1;
        return Crossing::skip_sector;
      }
      return Crossing::crosses;
    default: return Crossing::none;
  }
}

// Whether a crossing sprite is carried, by its picture.
bool carried(const Transport& tr, SpriteRecord& s) {
  if (picture_listed(NEVER_CARRIED, s.picnum)) return false;
  // At the ceiling under water this sprite is left behind and merely made visible again.
  if (s.picnum == WADING_PICTURE && tr.lotag == 2) {
    s.cstat &= static_cast<uint16_t>(~SPRITE_INVISIBLE);
    return false;
  }
  // Tested before the status, so bubbles also pass where other effects would not.
  if (s.picnum == BUBBLE_PICTURE) return true;
  return s.statnum != STATUS_EFFECTS || tr.lotag == 1 || tr.lotag == 2;
}

// The teleporter's move of a loose sprite; false when it waits for the players to leave.
bool teleport_sprite(Transport& tr, int16_t j) {
  SpriteRecord& s = sprites[j];
  // Projectiles go through regardless; everything else waits until neither end has a player in its
  // sector.
  if (s.statnum != STATUS_PROJECTILES && (player_sprite_in(tr.t.sector_index) || player_sprite_in(tr.p.sector_index)))
    return false;
  // Keeps the height above the transport, measured from the partner's floor. With the transport at
  // 8192, a sprite at 4096 and a partner floor of 0, the sprite arrives at -4096, still 4096
  // above.
  s.z += tr.partner_sector().floor_height - tr.t.z;
  s.ang = tr.p.ang;
  // A nonzero remap makes the transport silent and flashless, here and for players.
  if (tr.t.remap == 0) {
    flash_at(tr.index);
    flash_at(tr.partner);
  }
  if (tr.two_way) hold_both_ends(tr);
  return true;
}

// Returns false when the rest of the transport's sector waits for the next tick.
bool carry_sprite(Transport& tr, int16_t j) {
  SpriteRecord& s = sprites[j];
  bool surface = false;
  Crossing c = sprite_crosses(tr, s, &surface);
  if (c == Crossing::skip_sector) return false;
  if (c == Crossing::none || !carried(tr, s)) return true;
  int32_t v = std::abs(static_cast<int32_t>(s.vel_z));
  // The splash must spawn before the sprite moves, so that it appears on the side being left.
  if (tr.lotag == 1 || tr.lotag == 2) splash_from(j, surface);
  // A sprite that has to wait returns true, so the walk goes on to the others in the sector.
  if (tr.lotag == 0 && tr.on_floor && !teleport_sprite(tr, j)) return true;
  s.x += tr.dx();
  s.y += tr.dy();
  // Each arrival lands exactly on the limit of the far side's strict test, so it does not cross
  // back at the same speed. Placed at the floor minus v, it fails "z > floor - v"; the stacked
  // case uses 4096 against "< 4096" in the same way.
  if (tr.lotag == 2) s.z = tr.partner_sector().floor_height - v;
  if (tr.lotag == 1) s.z = tr.partner_sector().ceiling_height + v;
  if (tr.lotag == 0 && !tr.on_floor) s.z = tr.p.z + 4096;
  set_start_of_tick(j, s.x, s.y, s.z);
  move_into_partner_sector(j, tr);
  return true;
}

void stop_heard_sounds_for(int16_t player) {
  // Voices are dropped only when the traveller is the player being viewed; another player's
  // crossing leaves them playing.
  if (player != viewed_player) return;
  game_sound_services().drop_all_voices();
  game_sound_services().clamp_sound_locks();
}

void teleport_player(Transport& tr, int16_t j, int16_t player) {
  PlayerState& p = players[player];
  if (tr.t.remap == 0) {
    spawn_by_picture(tr.index, TELEPORT_FLASH_PICTURE);
    play_sprite_sound(TELEPORT_SOUND, tr.index);
  }
  // Whoever stands at the far end is crushed by the arrival.
  for_each_chain_player([&](int16_t k) {
    // The traveller is spared because his own current_sector still names the sector he is leaving.
    // It must not be updated before this loop.
    if (players[k].current_sector != tr.p.sector_index) return;
    players[k].last_attacker = player;
    if (live_sprite(players[k].sprite)) sprites[players[k].sprite].extra = 0;
  });
  p.yaw = tr.p.ang;
  if (tr.two_way) {
    hold_both_ends(tr);
    p.transport_hold = HOLD_TICKS;
  }
  // Current and previous positions are set together, so no motion carries over. The player's z is
  // at eye level, hence the eye height taken off the partner's z below.
  p.x = p.prev_x = p.last_x = tr.p.x;
  p.y = p.prev_y = p.last_y = tr.p.y;
  p.z = p.prev_z = tr.p.z - PLAYER_EYE_HEIGHT;
  move_into_partner_sector(j, tr);
  p.current_sector = sprites[j].sector_index;
  if (tr.t.remap == 0) flash_at(tr.partner);
}

// Finishes both dive() and surface(), which must set p.z first because the sprite is placed from
// it. The current and previous x and y shift by the same amount, so the player's motion continues
// unbroken.
void end_player_crossing(Transport& tr, int16_t j, int16_t player, bool dived) {
  PlayerState& p = players[player];
  p.x += tr.dx();
  p.prev_x += tr.dx();
  p.y += tr.dy();
  p.prev_y += tr.dy();
  // Any nonzero hold, negative ones included, makes free_to_go false in carry_player_across.
  if (tr.two_way) p.transport_hold = -2;
  p.current_sector = tr.p.sector_index;
  move_into_partner_sector(j, tr);
  set_sprite_position(j, p.x, p.y, p.z + PLAYER_EYE_HEIGHT);
  actor_services().choose_player_palette(player);
  // Three bits of the draw must be zero, so one crossing in eight splashes.
  if (((draw_random() >> 21) & 7) == 0) spawn_by_picture(j, WATER_SPLASH_PICTURE);
  if (!dived) return;
  for (int32_t n = 0; n < 9; ++n) {
    int16_t k = spawn_by_picture(j, BUBBLE_PICTURE);
    // Drawn even when no bubble could be spawned, so a dive uses the same number of draws here
    // whatever the state of the sprite table.
    int32_t drop = draw16() & 16383;
    if (live_sprite(k)) sprites[k].z += drop;
  }
}

// Stacked sectors: true when the player went through.
bool cross_stacked(Transport& tr, int16_t j, int16_t player, uint32_t buttons) {
  PlayerState& p = players[player];
  if (std::abs(tr.t.z - p.z) >= 6144) return false;
  // A flying player hovers at the boundary until he presses jump or crouch; without the jetpack,
  // being in range is enough.
  if (p.jetpack_on != 0 && (buttons & (JUMP_BUTTON | CROUCH_BUTTON)) == 0) return false;
  p.x += tr.dx();
  p.prev_x += tr.dx();
  p.y += tr.dy();
  p.prev_y += tr.dy();
  bool up = p.jetpack_on != 0 && (p.jetpack_on < 11 || (buttons & JUMP_BUTTON));
  // 6144 away is just outside the strict range test above, so the far transport does not take him
  // back at once. He comes out above the partner when rising and below it otherwise.
  p.z = p.prev_z = up ? tr.p.z - 6144 : tr.p.z + 6144;
  set_start_of_tick(j, p.x, p.y, p.z + PLAYER_EYE_HEIGHT);
  move_into_partner_sector(j, tr);
  p.current_sector = tr.p.sector_index;
  return true;
}

void dive(Transport& tr, int16_t j, int16_t player) {
  PlayerState& p = players[player];
  stop_heard_sounds_for(player);
  if (sprites[j].extra > 0) play_sprite_sound(DIVE_SOUND, j);
  // 1792 below the ceiling is deeper than the 1536 at which carry_player_across lets a diver
  // surface, so he does not pop straight up again.
  p.z = p.prev_z = tr.partner_sector().ceiling_height + 1792;
  // The masked draw is 0 or 8192, so each axis gets a push of either 4096 or -4096.
  p.vel_x = 4096 - (draw16() & 8192);
  p.vel_y = 4096 - (draw16() & 8192);
  end_player_crossing(tr, j, player, true);
}

void surface(Transport& tr, int16_t j, int16_t player) {
  PlayerState& p = players[player];
  stop_heard_sounds_for(player);
  play_sprite_sound(SURFACE_SOUND, j);
  p.z = p.prev_z = tr.partner_sector().floor_height - 1792;
  p.jump_held = 1;
  p.jump_count = 0;
  end_player_crossing(tr, j, player, false);
}

void carry_player_across(Transport& tr, int16_t j) {
  if (sprites[j].owner_sprite == -1) return;
  // A player sprite carries its player number in vel_y.
  int16_t player = sprites[j].vel_y;
  if (!valid_player(player)) return;
  PlayerState& p = players[player];
  p.on_warp_sector = 1;
  bool free_to_go = p.transport_hold == 0 && p.jump_count == 0;
  // The floor teleporter comes first and ends the matter either way: a player with the jetpack on
  // is not teleported and tries no other crossing.
  if (free_to_go && p.feet_on_floor && tr.lotag == 0 && tr.on_floor) {
    if (!p.jetpack_on) teleport_player(tr, j, player);
    return;
  }
  // A hold or a jump blocks every crossing but one: a player standing on a water surface may still
  // dive.
  if (!free_to_go && !(tr.lotag == 1 && p.feet_on_floor == 1)) return;
  uint32_t buttons = current_inputs[player].buttons;
  if (!tr.on_floor && cross_stacked(tr, j, player, buttons)) return;
  const Sector& own = tr.own_sector();
  if (tr.lotag == 1 && p.feet_on_floor) {
    // Standing in water is not enough to go under. He must be within 4096 of the floor and either
    // crouch or be falling faster than 2048.
    if (p.z > own.floor_height - 4096 && ((buttons & CROUCH_BUTTON) || p.vel_z > 2048)) dive(tr, j, player);
    return;
  }
  if (tr.lotag == 2 && free_to_go && p.z < own.ceiling_height + 1536) surface(tr, j, player);
}

bool carried_from_status(const SpriteRecord& s) {
  switch (s.statnum) {
    case STATUS_ACTORS:
      // The listed actors and the crawler range stay only while extra is above 0; once dead they
      // are carried like other actors.
      return !((picture_listed(STAYING_ACTORS, s.picnum) || (s.picnum >= CRAWLER_PICTURE && s.picnum <= CRAWLER_LAST_PICTURE)) &&
               s.extra > 0);
    case STATUS_PROJECTILES: case STATUS_EFFECTS: case 12: case 13: return true;
    default: return false;
  }
}

void run_transport(Transport& tr) {
  // Runs once per tick before the walk, so a hold of 1 is already over for this tick's sprites.
  if (tr.regs.hold() > 0) tr.regs.hold() -= 1;
  SectorListWalk walk(tr.t.sector_index);
  for (int16_t j = walk.next(); j >= 0; j = walk.next()) {
    // Checked again for each sprite, since tr keeps references to the partner's record and a
    // carried sprite's spawns or moves may have removed it.
    if (!live_sprite(tr.partner)) return;  // a callee took the partner away
    if (sprites[j].statnum == STATUS_PLAYERS) {
      carry_player_across(tr, j);
    } else if (carried_from_status(sprites[j]) && !carry_sprite(tr, j)) {
      return;
    }
  }
}

}  // namespace

void carry_through_transports() {
  StatusListWalk walk(STATUS_TRANSPORTS);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    SpriteRecord& t = sprites[i];
    int16_t partner = t.owner_sprite;
    // Skips exit-only ends, which own themselves, and pairs with a dead partner or a bad sector,
    // so the code below can index both sectors freely.
    if (partner == i || !live_sprite(partner) || !world_sector(t.sector_index) ||
        !world_sector(sprites[partner].sector_index))
      continue;
    SpriteRecord& p = sprites[partner];
    Transport tr{i, t, TransportRegisters(actor_states[i]), partner, p, sectors[t.sector_index].lotag,
                 TransportRegisters(actor_states[i]).on_floor() != 0, p.owner_sprite != partner};
    run_transport(tr);
  }
}

}  // namespace tolmar
