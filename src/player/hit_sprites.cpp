// The reactions of struck sprites: breakables by picture, and for actors,
// players and the rest a pending hit kept in the actor record.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "actors/actor_math.h"
#include "actors/actor_services.h"
#include "actors/actors.h"
#include "actors/debris.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/movement.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "actors/sprite_walk.h"
#include "engine/clip_move.h"
#include "engine/engine_math.h"
#include "engine/world.h"
#include "player/hit_reactions.h"

namespace tolmar {

namespace {

constexpr int32_t CRACK_SOUND = 18;
constexpr int32_t SHATTER_SOUND = 19;
constexpr int32_t SMASH_SOUND = 20;
constexpr int32_t BALL_CLICK_SOUND = 8;
constexpr int32_t BURST_SOUND = 69;
// Highest lotag that pictures 1352, 1354, 1355 and 4943 play as a sound number; a larger one is
// passed over.
constexpr int32_t LAST_SCRIPTED_SOUND = 449;
constexpr int32_t SCRAP_BURST = 16;
// Two cstat bits that are dropped together when a breakable stops being solid.
constexpr uint16_t SOLID = 0x101;
constexpr int16_t HEAVY_WEAPON = 2;  // whose victims spatter the walls

// Weapons that set fire to burnables and break the hanging sprites.
constexpr int16_t HEAVY_HITS[] = {PIPEBOMB_PICTURE, 981, TURRET_SHOT_PICTURE, BLAST_PICTURE, ROCKET_PICTURE};
// Pictures that take no knock-back.
constexpr int16_t NEVER_PUSHED[] = {PATROL_FLYER_PICTURE, 1975, FLOATING_EYE_PICTURE, GIANT_MACHINE_PICTURE,
                                    GIANT_BRUTE_PICTURE, GIANT_HORNED_PICTURE, GIANT_PICTURE};
constexpr int16_t SPLATS[] = {2297, 2296, 2298, 2299};
// The four splat pictures come twice over, so one burst throws eight.
constexpr int16_t BURST_SPLATS[] = {2296, 2298, 2297, 2299, 2296, 2298, 2297, 2299};


// The index is bounded before the status is read, so a bad index never reaches the sprite table.
bool in_use(int16_t sprite) {
  return sprite >= 0 && sprite < MAX_SPRITES && sprites[sprite].statnum >= 0 && sprites[sprite].statnum < MAX_STATUS;
}

void sound_at(int32_t sound, int16_t sprite) { play_sprite_sound(sound, sprite); }

void clear_solid(SpriteRecord& s) { s.cstat = static_cast<uint16_t>(s.cstat & ~SOLID); }

void shoot_from(int16_t sprite, int16_t picture) { actor_services().shoot_projectile(sprite, picture); }

// The common end of a breakable: the sound, a turn, glass, gone.
void shatter(int16_t h) {
  // Sound and glass need the sprite, so the deletion comes last; callers must not use h as a live
  // sprite afterwards.
  sound_at(SHATTER_SOUND, h);
  // The draw steps the shared generator, so leaving it out would shift later draws on this machine
  // against the others.
  sprites[h].ang = static_cast<int16_t>(engine_random() & 2047);
  spawn_wall_glass(h, -1, 8);
  delete_sprite(h);
}

// Fifteen pieces up the sprite's sector from near its floor.
void scrap_column(int16_t h) {
  const SpriteRecord& s = sprites[h];
  int32_t floor = sectors[s.sector_index].floor_height;
  // Heights grow downward, so the column climbs from 3072 to 10240 above the floor: 7168 / 512 is
  // 14 steps, which makes 15 pieces.
  for (int32_t z = floor - 3072; z >= floor - 10240; z -= 512) {
    // The OR yields sixteen different pictures as long as the low four bits of the base are clear.
    int16_t picture = static_cast<int16_t>((engine_random() & 15) | PROP_SCRAP_PICTURE);
    int32_t angle = engine_random() & 2047;
    int32_t vel_x = (engine_random() & 127) + 64;
    // Between -256 and -767, so the piece starts upward whatever the draw.
    int32_t vel_z = -(engine_random() & 511) - 256;
    create_effect_piece(s.sector_index, s.x, s.y, z, picture, -8, 64, angle, vel_x, vel_z, h);
  }
}

// Pieces from the sprite's spot flying out and up with its own fall.
void scatter_pieces(int16_t h, int32_t count, int32_t height, int16_t first_picture, int32_t picture_mask,
                    uint8_t remap) {
  for (int32_t n = 0; n < count; ++n) {
    const SpriteRecord& s = sprites[h];
    // A positive height spreads the pieces at random over that distance above the sprite. Zero or
    // a negative one starts them all at one offset: -2048 puts them 2048 above it.
    int32_t z = height > 0 ? s.z - engine_random() % height : s.z + height;
    // Scrap pictures are picked by OR on the base, others by adding: first picture 2408 with mask
    // 3 gives 2408 to 2411.
    int16_t picture = static_cast<int16_t>(first_picture == PROP_SCRAP_PICTURE ? (engine_random() & picture_mask) | first_picture
                                                                                : first_picture + (engine_random() & picture_mask));
    int32_t angle = engine_random() & 2047;
    int32_t vel_x = (engine_random() & 63) | 64;
    // A falling sprite has a positive vel_z and so throws its pieces up faster: a draw of 1000 and
    // a fall of 400 give -(1000 + 100) = -1100.
    int32_t vel_z = -((engine_random() & 4095) + (s.vel_z >> 2));
    int16_t j = create_effect_piece(s.sector_index, s.x, s.y, z, picture, -8, 48, angle, vel_x, vel_z, h);
    // A remap of 0 leaves the piece the colours it was created with; a negative j means there is
    // no piece to colour.
    if (j >= 0 && remap != 0) sprites[j].remap = remap;
  }
}

// Money flutters out of the cash machine before it breaks.
void spill_money(int16_t h) {
  // The loop starts at 1, so n from 5 to 8 gives four to seven notes; a draw of 2 makes n 7 and
  // six notes.
  int32_t n = (engine_random() & 3) + 5;
  for (int32_t k = 1; k < n; ++k) {
    const SpriteRecord& s = sprites[h];
    int32_t z = s.z - engine_random() % 12032;
    int32_t angle = engine_random() & 2047;
    // With no room for a note its flip draw is still taken, so a note costs three draws either way
    // and the generator stays in step.
    if (sprite_table_full()) {
      engine_random();
      continue;
    }
    int16_t j = create_sprite(s.sector_index, s.x, s.y, z, MONEY_PICTURE, -32, 8, 8, static_cast<int16_t>(angle), 0,
                              0, 0, STATUS_EFFECTS);
    // Bits 4 and 8 are kept from the draw, giving four possible flips; the note's other flags are
    // zero.
    uint16_t flip = static_cast<uint16_t>(engine_random() & 12);
    if (j >= 0) sprites[j].cstat = flip;
  }
  shatter(h);
}

void rolling_ball_struck(int16_t h, int16_t s_index) {
  SpriteRecord& h_s = sprites[h];
  SpriteRecord& s = sprites[s_index];
  // Two balls meeting: the hitter takes three quarters of the struck ball's speed, so 160 becomes
  // 80 + 40 = 120.
  if (s.picnum == ROLLING_BALL_PICTURE || s.picnum == SECOND_ROLLING_BALL_PICTURE) {
    s.vel_x = static_cast<int16_t>((h_s.vel_x >> 1) + (h_s.vel_x >> 2));
    // Uses the struck ball's old angle, so it must come before the next line overwrites that
    // angle.
    s.ang = static_cast<int16_t>(s.ang - 2 * h_s.ang - 1024);
    // A quarter turn (512 of 2048) off the line between the two balls.
    h_s.ang = static_cast<int16_t>(angle_of_vector(h_s.x - s.x, h_s.y - s.y) - 512);
    // At most two clicks sound together, which keeps a crowded table from piling them up.
    if (sound_cache[BALL_CLICK_SOUND].playing < 2) sound_at(BALL_CLICK_SOUND, h);
    return;
  }
  // Anything but a ball sends it rolling along the hitter's heading three times in four; on a draw
  // of 0 the ball breaks.
  if ((engine_random() & 3) != 0) {
    h_s.vel_x = 164;
    h_s.ang = s.ang;
    return;
  }
  spawn_wall_glass(h, -1, 3);
  delete_sprite(h);
}

// The hanging sprite that bursts into splats and debris when spent.
void burst_when_spent(int16_t h, int16_t s) {
  SpriteRecord& hs = sprites[h];
  // The sprite's extra is its remaining strength. From 30, hits of 12 leave 18, 6 and then -6, so
  // the third bursts it; exactly 0 bursts it too.
  hs.extra = static_cast<int16_t>(hs.extra - sprites[s].extra);
  if (hs.extra > 0) return;
  for (int16_t picture : BURST_SPLATS) {
    // The shot call takes no angle, so the new heading is put into the sprite before the splat
    // leaves.
    hs.ang = static_cast<int16_t>(engine_random() & 2047);
    shoot_from(h, picture);
  }
  // Picture 2255 is listed twice; together the rows ask for 17 pieces.
  static constexpr struct { int16_t picture; int32_t count; } DEBRIS[] = {
      {2245, 1}, {2250, 2}, {2255, 3}, {2260, 4}, {2265, 1}, {2255, 6}};
  for (const auto& d : DEBRIS) spawn_debris_pieces(h, d.picture, d.count, local_player);
  play_global_sound(BURST_SOUND);
  delete_sprite(h);
}

// Picture after picture: the broken form a breakable takes and stays in.
struct BrokenForm {
  int16_t picture;
  int16_t broken;
};
// These stay in place in the broken picture but lose their solid bits.
constexpr BrokenForm CRACKING[] = {{342, 341}, {343, 341}, {595, 596}, {1113, 1114}, {4099, 4100}};
// These keep their flags and shed a spinning piece.
constexpr BrokenForm DROPPING[] = {{616, 633}, {618, 700}, {619, 617}, {994, 1005}, {995, 1260}, {996, 997}};
constexpr int16_t SMASHED[] = {669, 678, 680, 685, 686, 689, 694, 695, 697, 4444};
constexpr int16_t SHATTERING[] = {551, 567, 716, 768, 769, 774, 779, 792, 954, 955, 956, 957, 1012, 1013, 1014,
                                  1158, 1159, 1160, 1161, 1162, 1163, 1164, 1165, 1166};
// Weak hits on these are swallowed; a heavy one sets them alight, once.
constexpr int16_t BURNABLE[] = {908, 910, 951, 978, 990};
constexpr int16_t TOPPLING[] = {516, 517, 602, 607};

// The table's length is deduced from the argument, so tables of different sizes share one search;
// nullptr means the picture is not in it.
template <size_t N>
const BrokenForm* broken_form(const BrokenForm (&table)[N], int16_t picture) {
  for (const BrokenForm& f : table) {
    if (f.picture == picture) return &f;
  }
  return nullptr;
}

// The strength the script gives the enemies' bullet, or none.
bool has_bullet_strength(int16_t s) {
  // The first header word is compared with the hitter's extra; with no header the answer is false.
  const int64_t* header = actor_header_of(CRUSH_PICTURE);
  return header != nullptr && sprites[s].extra == header[0];
}

// Declared ahead because the wading legs pass their hit on to it from inside the picture switch.
void default_reaction(int16_t h, int16_t s);

// The breakables; false when the picture takes the default.
bool react_by_picture(int16_t h, int16_t s) {  // one case per breakable family: a dispatch table
  // The tables are searched before the switch. A true result means the hit is used up, even where
  // nothing changed, and so no pending damage is stored.
  SpriteRecord& hs = sprites[h];
  int16_t p = sprites[s].picnum;
  if (const BrokenForm* f = broken_form(CRACKING, hs.picnum)) {
    hs.picnum = f->broken;
    clear_solid(hs);
    sound_at(CRACK_SOUND, h);
    return true;
  }
  if (const BrokenForm* f = broken_form(DROPPING, hs.picnum)) {
    hs.picnum = f->broken;
    int16_t j = spawn_by_picture(h, SPIN_OFF_PIECE_PICTURE);
    // The piece starts 8192 above the sector's floor, whatever the height of the sprite it came
    // from.
    if (j >= 0) sprites[j].z = sectors[hs.sector_index].floor_height - 8192;
    return true;
  }
  if (picture_listed(SMASHED, hs.picnum)) {
    sound_at(SMASH_SOUND, h);
    spawn_burst_pieces(h, SCRAP_BURST);
    delete_sprite(h);
    return true;
  }
  if (picture_listed(SHATTERING, hs.picnum)) return shatter(h), true;
  if (picture_listed(TOPPLING, hs.picnum)) {
    // A hitter with exactly this strength is absorbed and the sprite stays standing.
    if (has_bullet_strength(s)) return true;
    scrap_column(h);
    spawn_by_picture(h, EXPLOSION_PICTURE);
    delete_sprite(h);
    return true;
  }
  if (picture_listed(BURNABLE, hs.picnum)) {
    // script_temps[0] marks a sprite already burning, so a second heavy hit does not spawn another
    // flame.
    if (!picture_listed(HEAVY_HITS, p) || actor_states[h].script_temps[0] != 0) return true;
    clear_solid(hs);
    actor_states[h].script_temps[0] = 1;
    spawn_by_picture(h, FLAME_PICTURE);
    return true;
  }
  switch (hs.picnum) {
    case 407: {
      hs.picnum = 411;
      clear_solid(hs);
      Sector& sec = sectors[hs.sector_index];
      // The floor changes with the sprite, but only from tile 412, so other floors keep their
      // look.
      if (sec.floor_tile == 412) sec.floor_tile = 416;
      sound_at(SMASH_SOUND, h);
      spawn_burst_pieces(h, SCRAP_BURST);
      return true;
    }
    case 556:
    case 557: hs.cstat = 0; hs.picnum = 559; return true;
    // 567 is itself in the shattering list, so the next hit removes the sprite.
    case 563: case 564: case 565: case 566: hs.picnum = 567; spawn_by_picture(h, SPIN_OFF_PICTURE); return true;
    case TOILET_PICTURE:
    case SECOND_TOILET_PICTURE: {
      hs.picnum = hs.picnum == TOILET_PICTURE ? 615 : 573;
      // Drops the solid bits and may set bit 4 by a draw. That bit is ORed in, so one already set
      // stays.
      hs.cstat = static_cast<uint16_t>((hs.cstat & ~SOLID) | (4 * (engine_random() & 1)));
      spawn_by_picture(h, SPIN_OFF_PICTURE);
      // Tests the picture assigned above: 615 shatters, 573 smashes.
      sound_at(hs.picnum == 615 ? SHATTER_SOUND : SMASH_SOUND, h);
      return true;
    }
    case 753:
    // The forty coloured pieces come on top of the eight that shatter adds, and both sounds play.
    case 869: spawn_wall_glass_colored(h, -1, 40); sound_at(SMASH_SOUND, h); return shatter(h), true;
    case 765: spawn_wall_glass(h, -1, 40); return shatter(h), true;
    case 1157: return spill_money(h), true;
    case ROLLING_BALL_PICTURE:
    case SECOND_ROLLING_BALL_PICTURE: return rolling_ball_struck(h, s), true;
    case FORCE_FIELD_SPRITE_PICTURE:
      // Lesser weapons are absorbed without a mark.
      if (!picture_listed(HEAVY_HITS, p)) return true;
      scatter_pieces(h, 64, 12288, 2408, 3, 8);
      hs.picnum = 939;
      clear_solid(hs);
      return true;
    case 969: hs.picnum = 1003; sound_at(SHATTER_SOUND, h); spawn_wall_glass(h, -1, 10); return true;
    case 971: case 972: case 973: case 974: case 975:
      spawn_by_picture(h, SPARK_PICTURE);
      delete_sprite(h);
      return true;
    case 979:
    case 4465:
      scatter_pieces(h, 6, -2048, PROP_SCRAP_PICTURE, 15, 0);
      sound_at(SMASH_SOUND, h);
      delete_sprite(h);
      return true;
    case 981: hs.picnum = 950; spawn_by_picture(h, SPIN_OFF_PICTURE); sound_at(SMASH_SOUND, h); return true;
    case 1003:
      // Only the see-through form (bit value 2) breaks; blocking alone is not enough.
      if (!(hs.cstat & SPRITE_TRANSLUCENT)) return true;
      sound_at(SHATTER_SOUND, h);
      hs.z += 4096;
      // Clearing the flags also removes the translucent bit, so further hits on this picture end
      // at the test above.
      hs.cstat = 0;
      spawn_wall_glass(h, -1, 5);
      return true;
    case 1025:
      sound_at(SHATTER_SOUND, h);
      spawn_wall_glass(h, -1, 10);
      delete_sprite(h);
      return true;
    case 1352: case 1354: case 1355: case 4943:
      // Sound and spawned picture come with each hit, not just the one that bursts the sprite.
      if (hs.lotag <= LAST_SCRIPTED_SOUND) sound_at(hs.lotag, h);
      if (hs.hitag >= 0 && hs.hitag < MAX_TILES) spawn_by_picture(h, hs.hitag);
      return burst_when_spent(h, s), true;
    case HANGING_BURSTING_PICTURE: return burst_when_spent(h, s), true;
    case 1358: hs.picnum = 1359; sound_at(SHATTER_SOUND, h); spawn_wall_glass(h, -1, 10); return true;
    case 1359:
      // 333 is odd and a circle is 2048, so no two of the 48 shots share a heading: from 0 they go
      // to 0, 333, 666 and on.
      for (int32_t k = 0; k < 48; ++k) {
        shoot_from(h, 2296);
        hs.ang = static_cast<int16_t>(hs.ang + 333);
      }
      sound_at(SMASH_SOUND, h);
      sound_at(BURST_SOUND, h);
      sound_at(SHATTER_SOUND, h);
      spawn_wall_glass(h, -1, 10);
      delete_sprite(h);
      return true;
    case WADING_PICTURE:
      // The legs in the water pass the hit to the player they belong to.
      if (in_use(hs.owner_sprite)) default_reaction(hs.owner_sprite, s);
      return true;
    case SHELL_BURST_PICTURE: {
      hs.xrepeat = 0;
      if (in_use(hs.owner_sprite)) {
        // The owner's script reads the outcome from its temps: t[1] flips between 0 and 1 and t[2]
        // counts the bursts.
        int64_t* t = actor_states[hs.owner_sprite].script_temps;
        t[0] = 32;
        t[1] = t[1] == 0 ? 1 : 0;
        t[2] += 1;
      }
      spawn_by_picture(h, EXPLOSION_PICTURE);
      return true;
    }
    default: return false;
  }
}

// Keeps a raised strength inside 16 bits: doubling 20000 gives 32767 instead of wrapping to a
// negative number.
int16_t grown(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

bool is_player_sprite(int16_t sprite) { return in_use(sprite) && sprites[sprite].picnum == PLAYER_PICTURE; }

// The weapon in the hand of the player whose sprite it is, or -1.
int16_t held_by_player(int16_t sprite) {
  // A player's sprite carries the player number in vel_y, which is checked before it indexes the
  // players.
  if (!is_player_sprite(sprite) || !valid_player(sprites[sprite].vel_y)) return -1;
  return players[sprites[sprite].vel_y].weapon;
}

// Enemies that never bleed: the machines, the crawlers and the script's
// own kinds.
bool bloodless(int16_t picture) {
  if (picture == SENTRY_PICTURE || picture == LAMP_HOUND_PICTURE || picture == FLOATING_EYE_PICTURE) return true;
  if (picture >= CRAWLER_PICTURE && picture <= CRAWLER_LAST_PICTURE) return true;
  // The range test guards the table lookup; a picture outside the table counts as one that bleeds.
  return picture >= 0 && picture < MAX_TILES && actor_kind_by_picture[picture] != 0;
}

// Blood from the shot, the heavy weapon's splats and the knock-back.
void enemy_struck(int16_t h, int16_t s) {
  SpriteRecord& hs = sprites[h];
  SpriteRecord& ss = sprites[s];
  int16_t p = ss.picnum;
  // Doubles the rocket's own extra, so both the knock-back below and the pending damage added
  // later by default_reaction see it: 100 counts as 200.
  if (p == ROCKET_PICTURE) ss.extra = grown(2 * ss.extra);
  if (!bloodless(hs.picnum) && p != FREEZER_SHOT_PICTURE) {
    int16_t j = spawn_by_picture(s, BLOOD_PICTURE);
    if (j >= 0) {
      SpriteRecord& b = sprites[j];
      if (ss.remap == 6) b.remap = 6;
      b.z += 1024;
      b.vel_x = 16;
      b.xrepeat = b.yrepeat = 24;
      // Turns the blood by -31 to +32 from the heading it was spawned with.
      b.ang = static_cast<int16_t>(b.ang + 32 - (engine_random() & 63));
    }
  }
  // Goes by the weapon in the owner's hand when the hit lands, not by the picture of the shot.
  if (held_by_player(ss.owner_sprite) == HEAVY_WEAPON && hs.picnum != SENTRY_PICTURE &&
      hs.picnum != FLOATING_EYE_PICTURE) {
    for (int16_t picture : SPLATS) shoot_from(h, picture);
  }
  if (!picture_listed(NEVER_PUSHED, hs.picnum)) {
    // The XOR is a half turn: 300 becomes 1324 and 1500 becomes 476. The enemy faces the shot, so
    // the negative speed set next drives it away; strength 6 gives -24. Sprites with either 0x30
    // bit set keep their angle.
    if ((hs.cstat & 0x30) == 0) hs.ang = static_cast<int16_t>(ss.ang ^ 1024);
    hs.vel_x = static_cast<int16_t>(-4 * ss.extra);
    // The push works on a copy of the sector, so the sprite is relinked only when it really ended
    // in another valid one.
    int16_t sector = hs.sector_index;
    (void)push_out_of_walls(&hs.x, &hs.y, hs.z, &sector, 128, 1024, 1024, MOVER_CLIP_MASK);
    if (sector != hs.sector_index && sector >= 0 && sector < sector_count) move_sprite_to_sector(h, sector);
  }
  // Waking happens before default_reaction tests for dormant sprites, so the hit that wakes an
  // enemy also counts.
  if (hs.statnum == STATUS_DORMANT) {
    move_sprite_to_status(h, STATUS_ACTORS);
    actor_states[h].sleep_timer = 1536;
  }
}

// A player struck: out of a camera's view first; a hit by another player
// is taken as it is, others grow at the harder skills.
void player_struck(int16_t h, int16_t s) {
  SpriteRecord& hs = sprites[h];
  int16_t n = hs.vel_y;
  if (valid_player(n) && players[n].camera_sprite >= 0) end_camera_view(n);
  if (hs.xrepeat < 24 && sprites[s].picnum == SHRINK_BLAST_PICTURE) return;
  // Reads the hit_owner that default_reaction has just stored, so this must run after the pending
  // hit is written.
  if (is_player_sprite(actor_states[h].hit_owner)) return;
  if (game_settings.skill > 2) sprites[s].extra = grown(sprites[s].extra + (sprites[s].extra >> 1));
}

void default_reaction(int16_t h, int16_t s) {
  SpriteRecord& hs = sprites[h];
  const SpriteRecord& ss = sprites[s];
  int16_t p = ss.picnum;
  if ((hs.cstat & 0x10) && hs.hitag == 0 && hs.lotag == 0 && hs.statnum == 0) return;
  // A sprite ignores its own shots; the freezer's pass here and are settled below by
  // own_shot_hurts_owner.
  if (ss.owner_sprite == h && p != FREEZER_SHOT_PICTURE) return;
  if (hs.statnum == STATUS_PROJECTILES) return;
  if (sprite_is_enemy(hs)) {
    enemy_struck(h, s);
    // Blood and knock-back have already happened, but a shrink blast leaves no pending hit on an
    // enemy that is small already or on the brute.
    if ((hs.xrepeat < 24 || hs.picnum == BRUTE_PICTURE) && p == SHRINK_BLAST_PICTURE) return;
  }
  // Struck enemies have been woken by now, so this stops other dormant sprites.
  if (hs.statnum == STATUS_DORMANT) return;
  if (p == FREEZER_SHOT_PICTURE) {
    // A player whose remap is already 1 takes no further freezer hits.
    if (hs.picnum == PLAYER_PICTURE && hs.remap == 1) return;
    if (own_shot_hurts_owner == 0 && ss.owner_sprite == h) return;
  }
  // Several hits before the mover looks add up their damage, while picture, angle and owner are
  // those of the last: 10 and then 5 from -1 leave 14.
  ActorState& a = actor_states[h];
  a.hit_weapon_picture = p;
  a.hit_angle = ss.ang;
  // From the -1 of no pending hit: the first hit keeps one less than its damage.
  a.hit_damage = static_cast<int16_t>(a.hit_damage + ss.extra);
  a.hit_owner = ss.owner_sprite;
  if (hs.statnum == STATUS_PLAYERS) player_struck(h, s);
}

}  // namespace

void hit_sprite(uint16_t hit, int16_t hitter) {
  // Strips the clip result's type bits: 0xC123 becomes 0x123, and a plain index below 4096 passes
  // unchanged.
  int16_t h = static_cast<int16_t>(hit & 0xFFF);
  if (!in_use(h) || !in_use(hitter)) return;
  // The reactions read the sprite's sector without testing it again.
  if (!sector_in_world(sprites[h].sector_index)) return;
  if (react_by_picture(h, hitter)) return;
  default_reaction(h, hitter);
}

}  // namespace tolmar
