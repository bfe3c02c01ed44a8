// The set-up of a sector effector as the level loads (or as one is spawned):
// what each kind reads from its sector, the wall offsets of the sectors
// that move, and the status list it lives on.
#include <cstdio>

#include "actor_seams.h"
#include "effector_internal.h"
#include "engine/geometry.h"
#include "interpolation.h"
#include "pictures.h"

namespace tolmar {

namespace {

// How the first switch goes on for a kind.
enum class Next { interpolation, offsets, status_now, finished };

// The text is cut to the buffer's size and handed to the exit seam. The callers return right after
// it with a result that stops the set-up, so setup_sector_effector does not go on to put the
// effector on a status list.
void end_level(const char* format, int32_t x, int32_t y) {
  char text[160];
  std::snprintf(text, sizeof text, format, x, y);
  exit_game_seam(text, GameExitCode::Failure);
}

int8_t largest_wall_shade(const Sector& sec) {
  // Starting from 0 means negative shades do not count: walls at -8 and -3 give 0, walls at -8 and
  // 5 give 5.
  int8_t largest = 0;
  WallRange r = walls_of(sec);
  for (int32_t w = r.first; w < r.end; ++w)
    if (walls[w].shade > largest) largest = walls[w].shade;
  return largest;
}

// The first map sprite of picture 1 (other than `self`) that the test takes.
template <typename F>
int16_t first_effector_where(int16_t self, F wanted) {
  for (int16_t j = 0; j < MAX_SPRITES; ++j) {
    const SpriteRecord& s = sprites[j];
    if (j != self && s.statnum < FREE_LIST && s.picnum == EFFECTOR_PICTURE && wanted(s)) return j;
  }
  return -1;
}

Next setup_turning_sector(Effector& e) {
  TurningSectorRegisters turning(e.state);
  SpriteRecord& s = e.sprite;
  // A turntable sector: its high tag is replaced by the effector's index, and clipdist keeps
  // whether the effector carried a remap. The floor height shares t3 with the radius, so a
  // turntable has no register for the latter.
  if (e.sec.lotag == 30) {
    s.clipdist = s.remap != 0 ? 1 : 0;
    turning.home_floor() = e.sec.floor_height;
    e.sec.hitag = e.index;
  }
  int16_t pivot =
      first_effector_where(e.index, [&](const SpriteRecord& p) { return p.lotag == 1 && p.hitag == s.hitag; });
  if (pivot < 0) {
    end_level("Found lonely Sector Effector (lotag 0) at (%d,%d)\n", s.x, s.y);
    return Next::finished;
  }
  // Moving the effector onto its pivot has to happen here, before store_wall_offsets runs, because
  // the offsets are measured from the effector's point.
  if (sprites[pivot].ang == 512) {
    s.x = sprites[pivot].x;
    s.y = sprites[pivot].y;
  }
  s.owner_sprite = pivot;
  return Next::offsets;
}

Next setup_steady_light(Effector& e) {
  FlickerWhileOnRegisters light(e.state);
  SpriteRecord& s = e.sprite;
  // Saved first, since the next line overwrites the floor shade with the effector's own.
  light.dark_shade() = e.sec.floor_shade;
  e.sec.floor_shade = e.sec.ceiling_shade = s.shade;
  // Both remaps are packed into one number, ceiling in the high byte and floor in the low one:
  // ceiling 2 and floor 5 give 517. For the light kinds owner_sprite is therefore not a sprite
  // index.
  s.owner_sprite = static_cast<int16_t>(e.sec.ceiling_remap * 256 + e.sec.floor_remap);
  WallRange r = walls_of(e.sec);
  for (int32_t w = r.first; w < r.end; ++w) {
    Wall& wall = walls[w];
    // Bit 0 of a wall's high tag keeps its shade out of the light. The test on the next line is
    // separate, so the wall behind such a wall can still be lit.
    if ((wall.hitag & 1) == 0) wall.shade = s.shade;
    if ((wall.cstat & 0x2) && wall_index_ok(wall.other_wall)) walls[wall.other_wall].shade = s.shade;
  }
  return Next::interpolation;
}

Next setup_transport(Effector& e) {
  TransportRegisters transport(e.state);
  SpriteRecord& s = e.sprite;
  int16_t partner = e.index;
  if (s.lotag == 7) {
    // The lowest matching index wins. With transports 10, 20 and 30 on one tag, 10 gets 20, while
    // 20 and 30 both get 10. Kind 23 does no search and keeps itself as partner.
    partner = first_effector_where(
        e.index, [&](const SpriteRecord& p) { return (p.lotag == 7 || p.lotag == 23) && p.hitag == s.hitag; });
    if (partner < 0) partner = e.index;  // a transport without a partner points at itself
  }
  s.owner_sprite = partner;
  transport.on_floor() = e.sec.floor_height == s.z ? 1 : 0;
  // This also clears the invisible bit that setup_sector_effector has just set. The transport goes
  // on its own status list here and returns finished, so that the last step there does not move it
  // to the effectors' list.
  s.cstat = 0;
  move_sprite_to_status(e.index, STATUS_TRANSPORTS);
  return Next::finished;
}

Next setup_door_light(Effector& e) {
  DoorLightRegisters light(e.state);
  const SpriteRecord& s = e.sprite;
  int32_t c = e.sec.ceiling_height;
  // Kind 9 sets the top bit of a tagged sector when the ceiling is more than 1024 away from the
  // effector's height. With the effector at -8192, a ceiling at -9216 leaves the tag alone and one
  // at -9217 marks it.
  if (s.lotag == 9 && e.sec.lotag != 0 && (c < s.z - 1024 || c > s.z + 1024))
    e.sec.lotag = static_cast<int16_t>(e.sec.lotag | 0x8000);
  light.darkest_floor() = e.sec.floor_shade;
  light.darkest_ceiling() = e.sec.ceiling_shade;
  light.darkest_wall() = largest_wall_shade(e.sec);
  light.step() = 1;
  return Next::interpolation;
}

// The first neighbour (through the walls in order) under a closed ceiling.
int16_t neighbour_with_closed_ceiling(const Sector& sec) {
  WallRange r = walls_of(sec);
  for (int32_t w = r.first; w < r.end; ++w) {
    int16_t n = walls[w].other_sector;
    // Closed means here that the parallax flag is clear; the ceiling's height plays no part. Walls
    // without a valid sector behind them are passed over.
    if (sector_index_ok(n) && (sectors[n].ceiling_flags & SURFACE_PARALLAX) == 0) return n;
  }
  return -1;
}

Next setup_blown_open(Effector& e) {
  BlownOpenRegisters blown(e.state);
  SpriteRecord& s = e.sprite;
  Sector& sec = e.sec;
  // The map's heights are the goals to open to, so both are kept before the planes are shut below.
  blown.ceiling_goal() = sec.ceiling_height;
  blown.floor_goal() = sec.floor_height;
  int32_t c = abs32(sec.ceiling_height - s.z), f = abs32(sec.floor_height - s.z);
  // 1 when the ceiling is the plane nearer to the effector, 0 for the floor, which also wins a
  // tie. With the ceiling at -40000, the floor at 0 and the effector at -30000, the distances are
  // 10000 and 30000, which gives 1.
  s.owner_sprite = c < f ? 1 : 0;
  // At angle 512 just the nearer plane moves to the effector's height. At other angles both planes
  // meet there and the sector is shut completely.
  if (s.ang == 512) {
    (s.owner_sprite == 1 ? sec.ceiling_height : sec.floor_height) = s.z;
  } else {
    sec.ceiling_height = sec.floor_height = s.z;
  }
  if ((sec.ceiling_flags & SURFACE_PARALLAX) == 0) return Next::interpolation;
  // A sky ceiling that has been lowered loses its parallax flag, so that it is drawn as a plain
  // surface; sky() remembers that the flag was taken off.
  if (s.ang != 512 || s.owner_sprite == 1) {
    sec.ceiling_flags &= static_cast<uint16_t>(~SURFACE_PARALLAX);
    blown.sky() = 1;
  } else {
    blown.sky() = 0;
  }
  sec.ceiling_shade = sec.floor_shade;
  // The shut ceiling borrows its look from a neighbour. If none has a closed ceiling, it keeps its
  // own tile and the floor's shade set above.
  if (s.ang == 512) {
    int16_t n = neighbour_with_closed_ceiling(sec);
    if (n >= 0) {
      sec.ceiling_tile = sectors[n].ceiling_tile;
      sec.ceiling_shade = sectors[n].ceiling_shade;
    }
  }
  return Next::interpolation;
}

// The height of the neighbour found, or the fallback when none qualifies.
int32_t neighbour_height(int16_t n, HeightOf which, int32_t fallback) {
  if (!sector_index_ok(n)) return fallback;
  return which == HeightOf::floors ? sectors[n].floor_height : sectors[n].ceiling_height;
}

Next setup_warp_elevator(Effector& e) {
  WarpElevatorRegisters warp(e.state);
  Sector& sec = e.sec;
  warp.home_floor() = sec.floor_height;
  // Without a neighbour above (or below) the trip ends where it starts.
  int16_t above = find_neighbour_sector_by_height(e.sector, sec.floor_height, HeightOf::ceilings,
                                                  HeightDirection::next_above);
  // Both stops are heights copied once at set-up, not references to the neighbour.
  warp.top() = neighbour_height(above, HeightOf::ceilings, sec.floor_height);
  int16_t below = find_neighbour_sector_by_height(e.sector, sec.ceiling_height, HeightOf::floors,
                                                  HeightDirection::next_below);
  warp.bottom() = neighbour_height(below, HeightOf::floors, sec.ceiling_height);
  // The heights are registered for interpolation just when fewer than two players are connected.
  if (connected_players() < 2) {
    interp_register(&sec.floor_height);
    interp_register(&sec.ceiling_height);
  }
  return Next::interpolation;
}

Next setup_stepping_lift(Effector& e) {
  SteppingLiftRegisters lift(e.state);
  SpriteRecord& s = e.sprite;
  // A reference to the plane that moves, so that writing it changes the sector. The map's height
  // becomes the goal. With a remap the plane starts from the effector's height instead, and
  // without one it already stands at its goal.
  int32_t& height = s.ang == 512 ? e.sec.ceiling_height : e.sec.floor_height;
  lift.goal() = height;
  if (s.remap != 0) height = s.z;
  // The tag is stored times four in 16 bits: 100 becomes 400, and a tag above 8191 would wrap to a
  // negative number.
  s.hitag = static_cast<int16_t>(s.hitag * 4);
  return Next::interpolation;
}

// The wall nearest the effector's point, skipping one; the first of equals.
int16_t nearest_wall(const Effector& e, int32_t skip) {
  // Distance is taken to each wall's first point, not to its line. A sector without walls would
  // give wall 0.
  int16_t best = 0;
  int32_t best_distance = 0x7FFFFFFF;
  WallRange r = walls_of(e.sec);
  for (int32_t w = r.first; w < r.end; ++w) {
    if (w == skip) continue;
    int32_t d = distance_estimate(walls[w].x - e.sprite.x, walls[w].y - e.sprite.y);
    if (d < best_distance) best_distance = d, best = static_cast<int16_t>(w);
  }
  return best;
}

Next setup_extending_bridge(Effector& e) {
  BridgeRegisters bridge(e.state);
  bridge.wall() = nearest_wall(e, -1);
  // Skipping the first result makes the second search return a different wall, the next nearest.
  bridge.other_wall() = nearest_wall(e, static_cast<int32_t>(bridge.wall()));
  return Next::interpolation;
}

// Kinds 31 and 32: the walls without a high tag get 9999.
void mark_untagged_walls(const Sector& sec) {
  WallRange r = walls_of(sec);
  for (int32_t w = r.first; w < r.end; ++w)
    if (walls[w].hitag == 0) walls[w].hitag = 9999;
}

// The height is passed by reference because it must be the sector's own field: it is changed here,
// and its address is registered for interpolation. The map's height has to be stored as home
// before the effector's replaces it; at angle 1536 the plane stays where the map put it.
Next setup_two_height(Effector& e, int32_t& height) {
  TwoHeightRegisters heights(e.state);
  heights.home_height() = height;
  if (e.sprite.lotag == 32) heights.returning() = e.sprite.hitag;
  if (e.sprite.ang != 1536) height = e.sprite.z;
  mark_untagged_walls(e.sec);
  interp_register(&height);
  return Next::interpolation;
}

// Ends the set-up early. Nothing is lost by that, since the kinds sent here have no case in
// sounds_and_interpolation and would end on the same status list anyway.
Next setup_status_now(Effector& e) {
  move_sprite_to_status(e.index, STATUS_EFFECTORS);
  return Next::status_now;
}

// The first switch on the kind (kinds 0..35); the case says how to go on.
Next first_switch(Effector& e, uint16_t map_cstat) {
  SpriteRecord& s = e.sprite;
  Sector& sec = e.sec;
  switch (s.lotag) {
    case 0: return setup_turning_sector(e);
    case 1: s.owner_sprite = -1; PivotRegisters(e.state).run() = 1; return Next::interpolation;
    case 2: case 5: case 6: case 14: case 15: case 16: case 26: case 30: return Next::offsets;
    case 3: return setup_steady_light(e);
    case 4: {
      FlickerUntilOffRegisters light(e.state);
      light.dark_plane_shade() = sec.floor_shade;
      s.owner_sprite = static_cast<int16_t>(sec.ceiling_remap * 256 + sec.floor_remap);
      light.dark_wall_shade() = largest_wall_shade(sec);
      return Next::interpolation;
    }
    case 7: case 23: return setup_transport(e);
    case 8: case 9: return setup_door_light(e);
    // An angle of exactly 1024 swings with -2.
    case 11: SwingingDoorRegisters(e.state).direction() = s.ang > 1024 ? 2 : -2; return Next::offsets;
    case 12: {
      FadingLightRegisters light(e.state);
      light.floor_shade() = sec.floor_shade;
      light.ceiling_shade() = sec.ceiling_shade;
      return Next::interpolation;
    }
    case 13: return setup_blown_open(e);
    case 17: return setup_warp_elevator(e);
    case 18: return setup_stepping_lift(e);
    case 19: s.owner_sprite = -1; return setup_status_now(e);
    case 20: return setup_extending_bridge(e);
    // Replaces the plain copy of the sector's extra made in setup_sector_effector with its double:
    // 64 gives 128.
    case 24: s.vel_y = static_cast<int16_t>(sec.extra * 2); return setup_status_now(e);
    case 25:
      PistonRegisters(e.state).top() = sec.ceiling_height;
      PistonRegisters(e.state).running() = 1;
      sec.ceiling_height = s.z;
      interp_register(&sec.ceiling_height);
      return Next::interpolation;
    case 27:
      if (game_settings.demo_state != 1) return setup_status_now(e);
      s.xrepeat = s.yrepeat = 64;  // the camera shows in a recording
      // Built from the flags the map gave, because s.cstat has the invisible bit by now; the size
      // set to 0 earlier is restored for the same reason.
      s.cstat = static_cast<uint16_t>(map_cstat & ~SPRITE_INVISIBLE);
      return Next::interpolation;
    case 28: LightningRegisters(e.state).delay() = 65; return setup_status_now(e);
    case 31: return setup_two_height(e, sec.floor_height);
    case 32: return setup_two_height(e, sec.ceiling_height);
    case 35: sec.ceiling_height = s.z; return Next::interpolation;
    default: return Next::interpolation;
  }
}

// Every wall point's offset from the effector; false when the tables are full.
bool store_wall_offsets(Effector& e) {
  MovingSectorRegisters moving(e.state);
  // The entries run in wall order from this index, one for each wall, so whoever reads them must
  // walk the sector's walls in the same order. spawn_serial is shared by all moving sectors and
  // moves on past the entries taken.
  moving.wall_offsets() = spawn_serial;
  WallRange r = walls_of(e.sec);
  for (int32_t w = r.first; w < r.end; ++w) {
    if (spawn_serial >= 0 && spawn_serial < EFFECTOR_OFFSET_COUNT) {
      effector_wall_dx[spawn_serial] = walls[w].x - e.sprite.x;
      effector_wall_dy[spawn_serial] = walls[w].y - e.sprite.y;
    }
    spawn_serial++;
    // The test comes after the increment, so filling the last entry already ends the level: in
    // tables of N entries, N - 1 walls fit.
    if (spawn_serial > EFFECTOR_OFFSET_COUNT - 1) {
      end_level("Too many moving sectors at (%d,%d).\n", walls[w].x, walls[w].y);
      return false;
    }
  }
  return true;
}

// Trains and the turret: the neighbouring sector that holds the track.
bool find_track_sector(Effector& e) {
  SpriteRecord& s = e.sprite;
  // Read before the next line overwrites the tag. pace_cars uses this flag to decide which way a
  // car's spacing error changes the engine's speed.
  s.extra = e.sec.hitag != -1 ? 1 : 0;
  e.sec.hitag = e.index;
  WallRange r = walls_of(e.sec);
  for (int32_t w = r.first; w < r.end; ++w) {
    int16_t n = walls[w].other_sector;
    if (!sector_index_ok(n) || sectors[n].hitag != 0 || sectors[n].lotag >= 3) continue;
    // With no target yet, the mover picks its first locator when it runs.
    s.owner_sprite = -1;
    TrackRegisters(e.state).track_sector() = n;
    // The first locator number; the turret counts its hits on from it.
    if (s.lotag != 30) TrainRegisters(e.state).target_locator() = s.hitag;
    return true;
  }
  end_level("Subway found no zero'd sectors with locators\nat (%d,%d).\n", s.x, s.y);
  return false;
}

// The second switch, for the kinds whose walls move.
bool second_switch(Effector& e) {
  SpriteRecord& s = e.sprite;
  switch (s.lotag) {
    case 2:
      EarthquakeRegisters(e.state).home_slope() = e.sec.floor_slope;
      e.sec.floor_slope = 0;
      return true;
    case 5: case 6: case 14: case 30: return find_track_sector(e);
    case 16: SpinningCeilingRegisters(e.state).home_ceiling() = e.sec.ceiling_height; return true;
    case 26:
      EscalatorRegisters(e.state).home_x() = s.x;
      EscalatorRegisters(e.state).home_y() = s.y;
      // The direction comes from comparing the two shades, so it must be settled before the
      // effector's shade is cleared.
      s.vel_z = static_cast<int16_t>(s.shade != e.sec.floor_shade ? 256 : -256);
      s.shade = 0;
      return true;
    default: return true;
  }
}

void sounds_and_interpolation(Effector& e) {
  switch (e.sprite.lotag) {
    case 0: case 1: case 5: case 11: case 15: case 16: case 26:
      interp_register_sector_walls(e.index);
      break;
    case 6: case 14: {
      int16_t sound = effector_services().trigger_sector_sounds(e.sector, e.index);
      // target_x holds a sound number for trains, not a position; train_sound_and_fire and
      // run_train read it back. Sound 75 stands in when the sector names none.
      e.state.target_x = sound == -1 ? 75 : sound;
      if (connected_players() < 2) interp_register_sector_walls(e.index);
      break;
    }
    case 30:
      if (connected_players() < 2) interp_register_sector_walls(e.index);
      break;
    default: break;
  }
}

// Takes 40, 41, 43, 44 and 45.
bool floor_mirror_kind(int16_t kind) { return kind >= 40 && kind <= 45 && kind != 42; }

}  // namespace

// The kind decides the path. Kind 16, for example, gets Next::offsets from first_switch, has its
// wall offsets stored and its ceiling height kept by second_switch, registers its walls and ends
// on the effectors' list. Kinds above 35 skip the switches and are just hidden and listed.
void setup_sector_effector(int16_t i) {
  if (!sprite_slot(i) || !sector_index_ok(sprites[i].sector_index)) return;
  SpriteRecord& s = sprites[i];
  Effector e{i, s, actor_states[i], s.sector_index, sectors[s.sector_index]};
  uint16_t map_cstat = s.cstat;
  s.vel_y = e.sec.extra;
  s.cstat |= SPRITE_INVISIBLE;
  s.xrepeat = s.yrepeat = 0;
  if (s.lotag <= 35) {
    Next next = first_switch(e, map_cstat);
    if (next == Next::finished || next == Next::status_now) return;
    // The offsets come before the second switch, and a failure in either stops the set-up.
    if (next == Next::offsets && (!store_wall_offsets(e) || !second_switch(e))) return;
  }
  if (s.lotag <= 30) sounds_and_interpolation(e);
  move_sprite_to_status(i, floor_mirror_kind(s.lotag) ? STATUS_FLOOR_MIRRORS : STATUS_EFFECTORS);
}

}  // namespace tolmar
