// Spawning the markers and logic sprites: activators, locators, ambient
// sounds and respawn triggers, player starts, sector values, the crane pair.
#include <algorithm>
#include <cstdio>

#include "actor_seams.h"
#include "effector_registers.h"
#include "game_settings.h"
#include "gamedef_tables.h"
#include "movement.h"
#include "pictures.h"
#include "player_record.h"
#include "spawn.h"
#include "spawn_internal.h"
#include "sprite_walk.h"
#include "engine/clip_move.h"

namespace tolmar {

namespace {

// Sets up newly spawned sprites that serve as markers or logic, choosing by picture. spawn_marker
// passes the target to one switch, whose cases set the sprite's flags, fill script_temps for later
// ticks and, where needed, file it on a status list; false tells the caller that the picture is
// not handled here. The crane case also takes a run of the shared effector offset tables at
// spawn_serial and moves that counter on. claimed_effector_offsets goes the other way and works
// out from the sprites in use how far those tables are taken.
constexpr int16_t ACTIVATOR_STATUS = 8;
constexpr int16_t AMBIENT_STATUS = 11;
constexpr int16_t START_STATUS = 10;
constexpr int32_t CRANE_OFFSET_ENTRIES = 3;
constexpr int32_t CRANE_FIRST_ENTRY = 4;  // the register that holds the crane's first entry

void set_up_activator(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  s.cstat = SPRITE_INVISIBLE;
  // A lock activator marks its sector as locked.
  if (s.picnum == LOCK_ACTIVATOR_PICTURE && sector_in_world(s.sector_index)) {
    // The bit is ORed in so that the sector keeps its own tag: a lotag of 9 becomes 0x4009.
    sectors[s.sector_index].lotag = static_cast<int16_t>(sectors[s.sector_index].lotag | 0x4000);
  }
  to_status(t, ACTIVATOR_STATUS);
}

// A sector whose floor a marker sets: the floor moves to the marker unless
// the sector is water.
void set_up_floor_marker(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (sector_in_world(s.sector_index)) {
    Sector& sec = sectors[s.sector_index];
    // The old height must be kept before the floor is moved. The lift's mover uses it as the lower
    // end of the ride, with the marker's own z as the upper end.
    t.a().script_temps[2] = sec.floor_height;
    if (sec.lotag != 1 && sec.lotag != 2) sec.floor_height = s.z;
  }
  // This comes after the floor was set, so a marker hidden here has still moved its sector's
  // floor.
  if (!single_player() && s.remap != 0) return hide_to(t, STATUS_EFFECTS);
  s.cstat |= SPRITE_INVISIBLE;
  to_status(t, STATUS_STANDING);
}

void set_up_ambient(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (single_player() && s.remap == 1) return hide_to(t, STATUS_EFFECTS);
  s.cstat = SPRITE_INVISIBLE;
  to_status(t, AMBIENT_STATUS);
}

// A start stays for the game mode its lotag names (mode 2 counts as 0).
void set_up_player_start(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  hide_sprite(s);
  // In mode 2 a start with lotag 0 stays and one with lotag 2 goes. In single player every start
  // goes to STATUS_EFFECTS, whatever its lotag.
  int32_t mode = game_settings.game_mode == 2 ? 0 : game_settings.game_mode;
  to_status(t, !single_player() && s.lotag == mode ? START_STATUS : STATUS_EFFECTS);
}

void set_up_copy(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  // A target with map set leaves before t.p() is read; the others take their size and remembered
  // picture from it.
  if (t.map) return hide_to(t, STATUS_EFFECTS);
  s.xrepeat = t.p().xrepeat;
  s.yrepeat = t.p().yrepeat;
  t.a().script_temps[1] = t.p().picnum;
  to_status(t, STATUS_EFFECTS);
}

// The crane claims three offset entries: its rest point, its hook's rest
// point, and its height with the hook's sprite.
void set_up_crane(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  ActorState& a = t.a();
  int32_t n = spawn_serial;
  // Tested before anything is written. The run is n to n + 2, so the last n that fits is
  // EFFECTOR_OFFSET_COUNT - 3.
  if (n < 0 || n + CRANE_OFFSET_ENTRIES > EFFECTOR_OFFSET_COUNT) {
    char text[80];
    std::snprintf(text, sizeof text, "Too many moving sectors at (%d,%d).\n", static_cast<int>(s.x),
                  static_cast<int>(s.y));
    return exit_game_seam(text, GameExitCode::Failure);
  }
  s.cstat |= 0x141;
  s.picnum = CRANE_SHOWN_PICTURE;
  // Z grows downward, so this hangs the crane below the ceiling. It has to come before s.z is
  // stored as the rest height.
  if (sector_in_world(s.sector_index)) s.z = sectors[s.sector_index].ceiling_height + 0x3000;
  // With n = 10, entry 10 holds the crane's x and y, entry 11 the hook's x and y, and entry 12 the
  // crane's z in dx and the hook's sprite number in dy.
  a.script_temps[CRANE_FIRST_ENTRY] = n;
  effector_wall_dx[n] = s.x;
  effector_wall_dy[n] = s.y;
  effector_wall_dx[n + 2] = s.z;
  StatusListWalk walk(0);
  for (int16_t j = walk.next(); j >= 0; j = walk.next()) {
    SpriteRecord& hook = sprites[j];
    if (hook.picnum != CRANE_HOOK_PICTURE || hook.hitag != s.hitag) continue;
    effector_wall_dy[n + 2] = j;
    a.script_temps[1] = hook.sector_index;
    hook.xrepeat = 48;
    hook.yrepeat = 128;
    // Read before set_sprite_position carries the hook to the crane, or its own rest point would
    // be lost.
    effector_wall_dx[n + 1] = hook.x;
    effector_wall_dy[n + 1] = hook.y;
    set_sprite_position(j, s.x, s.y, s.z);
    hook.shade = s.shade;
    break;
  }
  spawn_serial = n + CRANE_OFFSET_ENTRIES;
  s.owner_sprite = -1;
  s.extra = 8;
  to_status(t, STATUS_STANDING);
}

// Long: one case per picture, as the tables of pictures read.
bool set_up_logic_sprite(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  ActorState& a = t.a();
  // True means the picture belongs here, even if the sprite ended up hidden. The default touches
  // nothing and gives false.
  switch (s.picnum) {
    case ACTIVATOR_PICTURE: case LOCK_ACTIVATOR_PICTURE: set_up_activator(t); return true;
    case LIFT_PLATE_PICTURE: set_up_floor_marker(t); return true;
    case AMBIENT_SOUND_PICTURE: set_up_ambient(t); return true;
    case RESPAWN_TRIGGER_PICTURE: s.extra = 53; set_up_ambient(t); return true;
    case LOCATOR_PICTURE: s.cstat |= SPRITE_INVISIBLE; to_status(t, LOCATOR_STATUS); return true;
    case MASTER_SWITCH_PICTURE: s.cstat |= SPRITE_INVISIBLE; s.vel_y = 0; to_status(t, STATUS_STANDING); return true;
    case HIDDEN_MARKER_PICTURE: hide_to(t, STATUS_EFFECTS); return true;
    case PLAYER_PICTURE: set_up_player_start(t); return true;
    case LIGHTNING_STRIKE_PICTURE:
      // The mask clears bits 0, 8 and 15 and keeps the rest; the status list stays as it was.
      s.cstat = static_cast<uint16_t>((s.cstat & 0x7efe) | SPRITE_INVISIBLE);
      return true;
    case SINGLE_PLAYER_OBJECT_PICTURE: case SINGLE_PLAYER_OBJECT_2_PICTURE: case SINGLE_PLAYER_OBJECT_3_PICTURE:
      if (!single_player_rule(t)) s.remap = 0;
      return true;
    case HURTING_OBJECT_PICTURE: s.lotag = 9999; to_status(t, STATUS_STANDING); return true;
    case PIN_MARKER_PICTURE: a.script_temps[0] = s.x; a.script_temps[1] = s.y; return true;
    case FLICKER_LIGHT_FIRST_PICTURE: case FLICKER_LIGHT_FIRST_PICTURE + 1: case FLICKER_LIGHT_FIRST_PICTURE + 2:
    case FLICKER_LIGHT_LAST_PICTURE: case SECOND_FLICKER_LIGHT_FIRST_PICTURE:
    case SECOND_FLICKER_LIGHT_FIRST_PICTURE + 1: case SECOND_FLICKER_LIGHT_FIRST_PICTURE + 2:
    case SECOND_FLICKER_LIGHT_LAST_PICTURE:
      // The same two slots are refreshed by remember_size_or_hide, which sets the size to zero
      // while a light is hidden.
      a.script_temps[0] = s.xrepeat;
      a.script_temps[1] = s.yrepeat;
      s.vel_y = 0;
      to_status(t, STATUS_STANDING);
      return true;
    case AFTERIMAGE_PICTURE: set_up_copy(t); return true;
    case CRANE_PICTURE: set_up_crane(t); return true;
    default: return false;
  }
}

}  // namespace

bool spawn_marker(const SpawnTarget& t) { return set_up_logic_sprite(t); }

namespace {

// One past the run the sprite holds in the offset tables, 0 for none.
int32_t claimed_run_end(int16_t i) {
  const SpriteRecord& s = sprites[i];
  int64_t first = -1, length = 0;
  if (s.picnum == EFFECTOR_PICTURE && moves_its_walls(s.lotag) && sector_in_world(s.sector_index)) {
    first = MovingSectorRegisters(actor_states[i]).wall_offsets();
    length = sectors[s.sector_index].wall_count;
  } else if (s.picnum >= CRANE_PICTURE && s.picnum <= CRANE_LAST_PICTURE && s.statnum == STATUS_STANDING) {
    first = actor_states[i].script_temps[CRANE_FIRST_ENTRY];
    length = CRANE_OFFSET_ENTRIES;
  }
  // The start is checked before the sum, so a register outside the tables claims nothing. A run
  // from 40 with 4 walls ends at 44.
  if (first < 0 || first >= EFFECTOR_OFFSET_COUNT || length <= 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(first + length, EFFECTOR_OFFSET_COUNT));
}

}  // namespace

// Gives the highest end, not a total: with runs 0 to 7 and 20 to 22 in use the result is 23, and
// the gap between them is not reported.
int32_t claimed_effector_offsets() {
  int32_t end = 0;
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    if (sprites[i].statnum != FREE_LIST) end = std::max(end, claimed_run_end(i));
  }
  return end;
}

}  // namespace tolmar
