/*
 * Changes a player's weapon, ammo and selected item, bounces sprites off floors and ceilings, and
 * tells whether a sector opens onto space. Pickups and granted requests both go through
 * raise_weapon, which resets the weapon's animation state and plays its sound. When the weapon in
 * hand has run dry, the player's preference row decides the replacement, silently. Bad player,
 * weapon, sprite or sector numbers make the public functions return without changing anything.
 */
#include "weapon_routines.h"

#include "actor_math.h"
#include "actor_seams.h"
#include "actors.h"
#include "game_settings.h"
#include "gamedef_tables.h"
#include "movement_internal.h"
#include "player_record.h"
#include "sound_voices.h"
#include "engine/clip_move.h"
#include "engine/engine_math.h"
#include "engine/world.h"

namespace tolmar {

namespace {

constexpr int16_t SKY_TILE = 80;  // 84 too: bit 4 of the tile number is ignored
constexpr int16_t MOON_SKY_BIT = 4;
constexpr int32_t SELECTION_SOUND_PISTOL = 5;
constexpr int32_t SELECTION_SOUND_SHOTGUN = 169;
constexpr int32_t SELECTION_SOUND_OTHER = 219;

bool valid_weapon_number(int32_t w) { return w >= 0 && w < PLAYER_WEAPON_COUNT; }

bool loaded(const PlayerState& p, int32_t w) {
  return valid_weapon_number(w) && p.has_weapon[w] && p.ammo[w] > 0;
}

// The sound of raising a weapon; none for the kick, the bombs and the
// detonator.
int32_t selection_sound(int32_t weapon) {
  switch (weapon) {
    case WEAPON_KICK: case WEAPON_PIPEBOMB: case WEAPON_TRIPBOMB: case WEAPON_REMOTE: return -1;
    case WEAPON_PISTOL: return SELECTION_SOUND_PISTOL;
    case WEAPON_SHOTGUN: return SELECTION_SOUND_SHOTGUN;
    default: return SELECTION_SOUND_OTHER;
  }
}

// The change both giving and requesting a weapon make, with its sound.
void raise_weapon(int16_t player, int16_t weapon) {
  PlayerState& p = players[player];
  p.weapon_cycle = 0;
  // From the holster there is no weapon to lower, so prev_weapon is -1 and the raise counter
  // starts at 10. Otherwise the old weapon is remembered and the counter starts at -1.
  if (p.weapon_holstered) {
    p.weapon_holstered = 0;
    p.prev_weapon = -1;
    p.weapon_raise = 10;
  } else {
    p.prev_weapon = p.weapon;
    p.weapon_raise = -1;
  }
  p.weapon_frame = 0;
  p.weapon = weapon;
  int32_t sound = selection_sound(weapon);
  if (sound >= 0 && sprite_slot(p.sprite)) play_sprite_sound(sound, p.sprite);
}

// The player's preference row: the row of the number his sprite carries.
const int32_t* preference_row(const PlayerState& p) {
  int32_t row = sprite_slot(p.sprite) ? sprites[p.sprite].vel_y : -1;
  return (row >= 0 && row < SETTINGS_PLAYER_ROWS) ? game_settings.weapon_order[row] : nullptr;
}

// Value v of the row names weapon v - 1, 0 names 9 and 1 stops at the kick.
int16_t preferred_loaded_weapon(const PlayerState& p) {
  const int32_t* row = preference_row(p);
  if (!row) return WEAPON_KICK;
  // A row of 5, 0, 1 tries weapon 4, then weapon 9, then settles for the kick. Values that name no
  // weapon fail in loaded() and are passed over.
  for (int32_t i = 0; i < WEAPON_CHOICE_COUNT; ++i) {
    int32_t v = row[i];
    if (v == 1) return WEAPON_KICK;
    int32_t slot = v == 0 ? 9 : v - 1;
    if (loaded(p, slot)) return static_cast<int16_t>(slot);
  }
  return WEAPON_KICK;
}

// Open space is a sky surface of the space tiles under an unremapped
// ceiling.
bool open_space(uint16_t flags, uint8_t ceiling_remap, int16_t tile) {
  return (flags & SURFACE_PARALLAX) && ceiling_remap == 0 && (tile & ~MOON_SKY_BIT) == SKY_TILE;
}

}  // namespace

void add_ammo_capped(int16_t weapon, int16_t player, int32_t amount) {
  if (!valid_player(player) || !valid_weapon_number(weapon)) return;
  PlayerState& p = players[player];
  p.ammo[weapon] = static_cast<int16_t>(p.ammo[weapon] + amount);
  // The cap comes after the addition: 190 plus 20 with a limit of 200 leaves 200.
  if (p.ammo[weapon] > ammo_limit[weapon]) p.ammo[weapon] = static_cast<int16_t>(ammo_limit[weapon]);
}

void add_weapon_to_player(int16_t player, int16_t weapon) {
  if (!valid_player(player) || !valid_weapon_number(weapon)) return;
  PlayerState& p = players[player];
  if (p.has_weapon[weapon] == 0) {
    p.has_weapon[weapon] = 1;
    // The grower comes along only when the shrinker is new to the player.
    if (weapon == WEAPON_SHRINKER) p.has_weapon[WEAPON_GROWER] = 1;
  }
  raise_weapon(player, weapon);
}

void switch_to_usable_weapon(int16_t player) {
  if (!valid_player(player)) return;
  PlayerState& p = players[player];
  int16_t wanted = p.wanted_weapon;
  if (wanted >= 0) {
    // A request is used up whether or not it can be met. If the wanted weapon is not loaded,
    // control falls through to check the one in hand.
    p.wanted_weapon = -1;
    if (wanted == p.weapon) return;
    if (loaded(p, wanted)) return raise_weapon(player, wanted);
  }
  if (loaded(p, p.weapon)) return;
  int16_t chosen = preferred_loaded_weapon(p);
  // Falling back to another weapon makes no sound.
  p.prev_weapon = p.weapon;
  p.weapon_cycle = 0;
  p.weapon = chosen;
  p.weapon_frame = 0;
  if (p.weapon_holstered == 1) {
    p.weapon_holstered = 0;
    p.weapon_raise = 10;
  } else {
    p.weapon_raise = -1;
  }
}

void select_next_inventory_item(int16_t player) {
  if (!valid_player(player)) return;
  PlayerState& p = players[player];
  // The order must match the item numbers counting up from ITEM_MEDKIT, because the index becomes
  // the item. With only the jetpack charged, index 3 selects ITEM_MEDKIT + 3; with nothing charged
  // the selection stays 0.
  const int16_t charges[] = {p.medkit_charge, p.steroids_charge, p.holo_charge, p.jetpack_charge,
                             p.night_vision_charge, p.scuba_charge, p.boots_charge};
  p.selected_item = 0;
  for (uint8_t item = 0; item < 7; ++item) {
    if (charges[item] >= 1) {
      p.selected_item = static_cast<uint8_t>(item + ITEM_MEDKIT);
      return;
    }
  }
}

// Mirrors the velocity about the surface's normal, then turns the result back into a speed and a
// heading. The sector's first wall gives the direction the slope tilts about, so that wall and its
// next point must be valid.
void bounce_off_floor_or_ceiling(int16_t sprite) {
  if (!sprite_slot(sprite)) return;
  SpriteRecord& s = sprites[sprite];
  if (!sector_in_world(s.sector_index)) return;
  const Sector& sec = sectors[s.sector_index];
  if (sec.first_wall < 0 || sec.first_wall >= wall_count_total) return;
  const Wall& w = walls[sec.first_wall];
  if (w.next_point < 0 || w.next_point >= wall_count_total) return;
  const ActorState& a = actor_states[sprite];
  // With a sine table peak of 16384, the shift by 10 leaves the horizontal parts at 16 times
  // vel_x, the scale that matches vel_z.
  int64_t b = (static_cast<int64_t>(s.vel_x) * cosine_of(s.ang)) >> 10;
  int64_t along = (static_cast<int64_t>(s.vel_x) * sine_of(s.ang)) >> 10;
  int64_t v = s.vel_z;
  int32_t d = angle_of_vector(walls[w.next_point].x - w.x, walls[w.next_point].y - w.y);
  // The nearer surface is taken as the one hit: above the midpoint the ceiling's slope applies,
  // otherwise the floor's.
  int32_t middle = static_cast<int32_t>((static_cast<int64_t>(a.ceiling_under) + a.floor_under) >> 1);
  int64_t slope = s.z < middle ? sec.ceiling_slope : sec.floor_slope;
  int64_t nx = (slope * sine_of(d)) >> 14;
  int64_t ny = (slope * sine_of(d + 1536)) >> 14;
  int64_t k = v * 4096 + b * nx + along * ny;
  // The normal is (nx, ny, 4096), and 16777216 is 4096 squared, so dd is its squared length and
  // cannot be zero.
  int64_t dd = nx * nx + ny * ny + 16777216;
  // Keeps o below 2^31 in size; a steeper ratio leaves the velocity unreflected.
  if (((k < 0 ? -k : k) >> 14) < dd) {
    // o is twice k / dd with 16 fraction bits. On a flat floor with v = 800, k is 3276800 and o is
    // 25600; o >> 4 is 1600, so v becomes -800.
    int64_t o = (k * 131072) / dd;
    b -= (nx * o) >> 16;
    along -= (ny * o) >> 16;
    v -= o >> 4;
  }
  s.vel_z = static_cast<int16_t>(v);
  uint64_t square = static_cast<uint64_t>(along * along) + static_cast<uint64_t>(b * b);
  // Dropping 8 bits of the square divides the root by 16, undoing the scale above: 1600 squared is
  // 2560000, shifted 10000, root 100.
  s.vel_x = static_cast<int16_t>(table_sqrt(static_cast<uint32_t>(square >> 8)));
  s.ang = static_cast<int16_t>(angle_of_vector(static_cast<int32_t>(b), static_cast<int32_t>(along)));
}

bool ceiling_is_sky(int16_t sector) {
  if (!sector_in_world(sector)) return false;
  const Sector& s = sectors[sector];
  return open_space(s.ceiling_flags, s.ceiling_remap, s.ceiling_tile);
}

bool floor_is_sky(int16_t sector) {
  if (!sector_in_world(sector)) return false;
  const Sector& s = sectors[sector];
  // The ceiling's remap is used for the floor too, so a remapped ceiling rules out both tests.
  return open_space(s.floor_flags, s.ceiling_remap, s.floor_tile);
}

}  // namespace tolmar
