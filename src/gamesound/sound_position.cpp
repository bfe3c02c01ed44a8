/*
 * Turns the positions of a listener and a sound into the distance and pan angle used to play it.
 * sound_distance runs the steps in order: a rough length, the hitag scaling for ambient sprites,
 * then offset_and_occlude, which can also be called alone with a distance already known. The
 * functions read the shared sprite, sector and player tables and change none of them. Those taking
 * a sprite for its distance index the table unchecked, so callers test the slot first.
 */
#include "gamesound/sound_position.h"

#include <algorithm>
#include <cstdlib>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "engine/engine_math.h"
#include "engine/probes.h"
#include "engine/world.h"
#include "gamesound/sounds.h"

namespace tolmar {

namespace {

constexpr int16_t UNDER_WATER_LOTAG = 2;
constexpr int32_t AMBIENT_SECTOR_TAG_LIMIT = 9;
constexpr int32_t AMBIENT_SCALE = 16384;
// Occlusion is tested between points this far above the listener and the owner.
constexpr int32_t EYE_HEIGHT = 6144;

bool is_sector(int32_t sector) { return sector >= 0 && sector < MAX_SECTORS; }

// An invalid viewed player falls back to player 0, so the index stays in range.
const PlayerState& viewed() { return players[valid_player(viewed_player) ? viewed_player : 0]; }

// The largest of the three plus three eighths of the other two, less a
// sixteenth of the largest.
int32_t distance_estimate(int64_t dx, int64_t dy, int64_t dz) {
  // The sums are made in 64 bits so that large coordinate differences cannot overflow. For 1600,
  // 800 and 0 the result is 1600 - 100 + 200 + 100 = 1800, where the true length is about 1789.
  int64_t a = std::llabs(dx), b = std::llabs(dy), c = std::llabs(dz);
  int64_t m = std::max({a, b, c});
  int64_t r = a + b + c - m;
  return static_cast<int32_t>(m - (m >> 4) + (r >> 2) + (r >> 3));
}

// Ambient-sound sprites in ordinary sectors are heard by their hitag: the
// larger it is, the nearer they sound; hitag -1 is never heard.
bool scales_by_hitag(const SpriteRecord& owner, int32_t sound) {
  if (owner.picnum != AMBIENT_SOUND_PICTURE || (sound_flags[sound] & SOUND_EVERYWHERE)) return false;
  if (owner.lotag >= AMBIENT_LOTAG_LIMIT || !is_sector(owner.sector_index)) return false;
  // Only the low byte of the sector's lotag counts: 0x4002 is taken as 2 and passes.
  return (static_cast<uint16_t>(sectors[owner.sector_index].lotag) & 0xFF) < AMBIENT_SECTOR_TAG_LIMIT;
}

int32_t scale_by_hitag(int32_t d, int16_t hitag) {
  // Returning here also avoids a division by zero below. Hitag 16383 leaves the distance as it is,
  // 8191 doubles it and 32767 halves it.
  if (hitag == -1) return 0x7FFFFFFF;
  // Kept as 32 bits, as the distance always was.
  return static_cast<int32_t>(int64_t{d} * AMBIENT_SCALE / (int64_t{hitag} + 1));
}

}  // namespace

bool is_sprite_slot(int32_t sprite) { return sprite >= 0 && sprite < MAX_SPRITES; }

bool is_ambient_sprite(int16_t sprite) {
  return is_sprite_slot(sprite) && sprites[sprite].picnum == AMBIENT_SOUND_PICTURE;
}

bool is_viewed_players_sprite(int16_t sprite) {
  // For a player's sprite, vel_y holds the player's number.
  return is_sprite_slot(sprite) && sprites[sprite].picnum == PLAYER_PICTURE && sprites[sprite].vel_y == viewed_player;
}

bool is_explosion_sound(int32_t sound) { return sound == 9 || sound == 14 || sound == 17; }

bool listener_under_water() {
  int16_t sector = viewed().current_sector;
  return is_sector(sector) && sectors[sector].lotag == UNDER_WATER_LOTAG;
}

SoundListener viewed_player_listener() {
  const PlayerState& p = viewed();
  return SoundListener{p.prev_x, p.prev_y, p.prev_z, p.current_sector, int32_t{p.yaw} + p.look_offset};
}

SoundListener update_listener() {
  int16_t camera = game_settings.active_camera;
  if (camera == -1 || !is_sprite_slot(camera)) return viewed_player_listener();
  const SpriteRecord& s = sprites[camera];
  return SoundListener{s.x, s.y, s.z, s.sector_index, s.ang};
}

int32_t sound_distance(const SoundListener& listener, int32_t x, int32_t y, int32_t z, int16_t sprite,
                       int32_t sound) {
  // Height differences are divided by 16 before they are weighed against x and y: 16000 in z
  // counts as 1000.
  int32_t d = distance_estimate(int64_t{listener.x} - x, int64_t{listener.y} - y, (int64_t{listener.z} - z) >> 4);
  const SpriteRecord& owner = sprites[sprite];
  if (scales_by_hitag(owner, sound)) d = scale_by_hitag(d, owner.hitag);
  return offset_and_occlude(listener, d, sprite, sound);
}

int32_t offset_and_occlude(const SoundListener& listener, int32_t d, int16_t sprite, int32_t sound) {
  // 32-bit, wrapping as the distance always did.
  d = static_cast<int32_t>(int64_t{d} + sound_distance_offsets[sound]);
  // A sound brought to zero or below by its offset is at the listener, and the sight test is
  // skipped.
  if (d < 1) return 0;
  const SpriteRecord& owner = sprites[sprite];
  if (owner.picnum == AMBIENT_SOUND_PICTURE) return d;
  // A blocked line adds one thirty-second to the distance: 6400 becomes 6600. Subtracting from z
  // moves a point upwards.
  if (!test_line_of_sight(listener.x, listener.y, listener.z - EYE_HEIGHT, listener.sector, owner.x, owner.y,
                          owner.z - EYE_HEIGHT, owner.sector_index))
    d += d >> 5;
  return d;
}

int32_t pan_angle_step(const SoundListener& listener, int32_t x, int32_t y) {
  // A turn has 2048 units; the mask brings negative differences into range before the division.
  // Listener angle 0 with a vector angle of 512 gives 1536, step 24.
  return ((listener.angle - angle_of_vector(listener.x - x, listener.y - y)) & 2047) / 64;
}

int32_t pan_distance(int32_t d, int32_t sound) {
  if (sound_flags[sound] & SOUND_EVERYWHERE) return NEAREST_PAN_DISTANCE / PAN_DISTANCE_UNIT;
  return std::max(d, NEAREST_PAN_DISTANCE) / PAN_DISTANCE_UNIT;
}

}  // namespace tolmar
