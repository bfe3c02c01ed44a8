// The checks a saved game passes before it replaces the game: every count
// within its table, every index naming a wall, sector, sprite, player or
// list, every picture number a picture, the script's references inside its
// code, the sprite lists walkable, the strings terminated.
#include <cstring>
#include <string>
#include <vector>

#include "actors/gamedef_tables.h"
#include "game/save_file.h"

namespace tolmar {

namespace {

// Both ends count. With an empty table hi becomes -1, so a range from 0 accepts nothing and a
// range from -1 accepts just -1.
bool within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
bool picture_ok(int32_t p) { return within(p, 0, MAX_TILES - 1); }
bool sprite_or_none(int32_t s) { return within(s, -1, MAX_SPRITES - 1); }

// Looks no further than the field's own size, so a text that fills it without a NUL fails instead
// of being read past its end.
bool terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

// Runs first because later checks loop up to these counts and use them as index limits.
// dead_body_limit and sector_anim_count are not tested here: the rows that depend on them test
// them while reading.
std::string check_counts(const SavedGame& g) {
  if (!within(g.wall_count, 0, MAX_WALLS) || !within(g.sector_count, 0, MAX_SECTORS)) return "world counts out of range";
  if (!within(g.shade_cycler_count, 0, MAX_SHADE_CYCLERS)) return "shade cycler count out of range";
  if (!within(g.animated_wall_count, 0, MAX_ANIMATED_WALLS)) return "animated wall count out of range";
  if (!within(g.dead_body_next, 0, DEAD_BODY_LIMIT_MAX - 1)) return "dead-body position out of range";
  if (!within(g.mirrors_in_level, 0, MAX_MIRRORS)) return "mirror count out of range";
  if (!within(g.cloud_count, 0, MAX_CLOUD_SECTORS)) return "cloud count out of range";
  if (!within(g.sky_tiles_log2, 0, 8)) return "sky tile count out of range";
  if (!within(g.start_spot_count, 0, MAX_START_SPOTS)) return "start spot count out of range";
  if (!within(g.episode, 0, VOLUME_COUNT - 1) || !within(g.level, 0, LEVELS_PER_VOLUME - 1) || !within(g.skill, 0, 4))
    return "episode, level or skill out of range";
  // return_level has the wider range: -1 and the number one past the last level both pass.
  if (!within(g.secret_level, 0, LEVELS_PER_VOLUME - 1) || !within(g.return_level, -1, LEVELS_PER_VOLUME))
    return "return or secret level out of range";
  if (!terminated(g.user_map_name, sizeof g.user_map_name)) return "user map name not terminated";
  return {};
}

std::string check_walls_and_sectors(const SavedGame& g) {
  for (int32_t i = 0; i < g.sector_count; ++i) {
    const Sector& s = g.sectors[i];
    // With 100 walls, first_wall 96 and wall_count 4 end exactly at 100 and pass; wall_count 5
    // fails.
    if (s.first_wall < 0 || s.wall_count < 0 || s.first_wall + s.wall_count > g.wall_count)
      return "sector " + std::to_string(i) + " has walls outside the walls";
    if (!picture_ok(s.ceiling_tile) || !picture_ok(s.floor_tile)) return "sector " + std::to_string(i) + " picture";
  }
  for (int32_t i = 0; i < g.wall_count; ++i) {
    const Wall& w = g.walls[i];
    // The next point must be a real wall, while -1 in other_wall or other_sector is accepted as no
    // neighbour.
    bool links = within(w.next_point, 0, g.wall_count - 1) && within(w.other_wall, -1, g.wall_count - 1) &&
                 within(w.other_sector, -1, g.sector_count - 1);
    if (!links) return "wall " + std::to_string(i) + " names no wall or sector";
    if (!picture_ok(w.picnum) || !picture_ok(w.mask_tile)) return "wall " + std::to_string(i) + " picture";
  }
  return {};
}

// One family of lists: each sprite on the list its record names, once,
// linked back, every slot on some list.
std::string check_list_family(const SavedGame& g, const int16_t* heads, const int16_t* next, const int16_t* prev,
                              int16_t SpriteRecord::*number) {
  // Shared by the lists of one family, so a sprite linked into two lists is caught as well as a
  // list that loops.
  std::vector<uint8_t> seen(MAX_SPRITES, 0);
  // FREE_LIST is itself a list number, in the sector family as in the status family, so unused
  // slots are walked too.
  for (int32_t n = 0; n <= FREE_LIST; ++n) {
    int16_t before = -1;
    // `before` trails s by one link. With head 7 and next[7] = 3, prev[7] must be -1 and prev[3]
    // must be 7.
    for (int16_t s = heads[n]; s != -1; before = s, s = next[s]) {
      // The range test comes first because s indexes the tables after it. Refusing a slot already
      // seen ends the walk after at most MAX_SPRITES steps.
      if (!within(s, 0, MAX_SPRITES - 1) || seen[s] || prev[s] != before) return "sprite lists broken";
      if (g.sprites[s].*number != n) return "sprite " + std::to_string(s) + " is on another list";
      seen[s] = 1;
    }
  }
  for (uint8_t v : seen)
    if (!v) return "a sprite slot is on no list";
  return {};
}

std::string check_sprites(const SavedGame& g) {
  for (int32_t i = 0; i < MAX_SPRITES; ++i) {
    const SpriteRecord& s = g.sprites[i];
    // A free slot's sector and picture are not tested here, but the list walks below still want it
    // on the lists its record names.
    if (s.statnum == FREE_LIST) continue;
    if (!within(s.statnum, 0, MAX_STATUS - 1) || !within(s.sector_index, 0, g.sector_count - 1))
      return "sprite " + std::to_string(i) + " has no sector or status";
    if (!picture_ok(s.picnum)) return "sprite " + std::to_string(i) + " picture";
  }
  // The same walk serves both families; the member pointer says which field must equal the list
  // number.
  std::string e = check_list_family(g, g.sector_list_head, g.sector_list_next, g.sector_list_prev,
                                    &SpriteRecord::sector_index);
  if (e.empty()) {
    e = check_list_family(g, g.status_list_head, g.status_list_next, g.status_list_prev, &SpriteRecord::statnum);
  }
  return e;
}

// The chain from first_player reaches each player once and ends.
std::string check_players(const SavedGame& g) {
  std::vector<uint8_t> in_chain(MAX_PLAYERS, 0);
  // g.chain[p] is the player after p, and -1 ends the chain. Refusing a player met twice also
  // keeps a circular chain from looping for ever.
  for (int16_t p = g.first_player; p != -1; p = g.chain[p]) {
    if (!within(p, 0, MAX_PLAYERS - 1) || in_chain[p]) return "player chain broken";
    in_chain[p] = 1;
  }
  for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
    const PlayerState& p = g.players[i];
    // A player in the chain needs a real sprite; a slot outside it may hold -1.
    bool sprite_ok = in_chain[i] ? within(p.sprite, 0, MAX_SPRITES - 1) : sprite_or_none(p.sprite);
    if (!sprite_ok || !sprite_or_none(p.camera_sprite) || !sprite_or_none(p.holo_sprite))
      return "player " + std::to_string(i) + " names no sprite";
    if (!within(p.current_sector, -1, g.sector_count - 1)) return "player " + std::to_string(i) + " sector";
    if (!within(p.weapon, 0, PLAYER_WEAPON_COUNT - 1) || !within(p.splat_count, 0, MAX_SPLATS))
      return "player " + std::to_string(i) + " weapon";
  }
  // Goes through the whole table and not just start_spot_count entries, so unused spots must also
  // hold -1 or a valid sector.
  for (int32_t i = 0; i < MAX_START_SPOTS; ++i)
    if (!within(g.start_spots[i].sector, -1, g.sector_count - 1)) return "start spot sector";
  return {};
}

std::string check_level_tables(const SavedGame& g) {
  for (int32_t i = 0; i < g.shade_cycler_count; ++i)
    if (!within(g.shade_cyclers[i].sector, 0, g.sector_count - 1)) return "shade cycler sector";
  for (int32_t i = 0; i < g.animated_wall_count; ++i)
    if (!within(g.animated_walls[i].wall, 0, g.wall_count - 1)) return "animated wall";
  // dead_body_limit was range-checked while its row was read, so it can bound this loop. An entry
  // of -1 stands for no sprite.
  for (int32_t i = 0; i < g.dead_body_limit; ++i)
    if (!sprite_or_none(g.dead_body_queue[i])) return "dead-body queue";
  for (int32_t i = 0; i < g.mirrors_in_level; ++i) {
    if (!within(g.mirror_wall_of[i], -1, g.wall_count - 1) || !within(g.mirror_sector_of[i], -1, g.sector_count - 1))
      return "mirror";
  }
  for (int32_t i = 0; i < g.cloud_count; ++i)
    if (!within(g.cloud_sectors[i], 0, g.sector_count - 1)) return "cloud sector";
  if (!sprite_or_none(g.current_camera_sprite)) return "camera sprite";
  for (int32_t i = 0; i < g.sector_anim_count; ++i) {
    const AnimTarget& t = g.sector_anim_targets[i];
    // wall_x and wall_y targets index the walls and the other fields index the sectors, so the
    // limit depends on the field.
    bool on_wall = t.field == AnimField::wall_x || t.field == AnimField::wall_y;
    if (!within(t.index, 0, (on_wall ? g.wall_count : g.sector_count) - 1)) return "sector animation target";
    if (!within(g.sector_anim_sectors[i], 0, g.sector_count - 1)) return "sector animation sector";
  }
  return {};
}

// References inside the code: the code's end (cell 0) itself, other cells
// up to it, actor headers and an actor's move, action and ai before it.
std::string check_script(const SavedGame& g) {
  // Cell 0 is itself marked as a reference, so the reader has already turned it from a byte offset
  // into a cell index. It may equal SCRIPT_CELL_COUNT, one past the last cell, when the code fills
  // the table.
  if (g.reference_map[0] != 1 || !within(static_cast<int32_t>(g.script_cells[0]), SCRIPT_CODE_START, SCRIPT_CELL_COUNT))
    return "script end";
  const int64_t end = g.script_cells[0];
  for (int32_t i = 0; i < SCRIPT_CELL_COUNT; ++i) {
    if (g.reference_map[i] > 1) return "script reference map";
    if (g.reference_map[i] && (g.script_cells[i] < 0 || g.script_cells[i] > end)) return "script reference";
  }
  // 0 means the picture has no actor code. The whole header must lie before the end: with the end
  // at 500 it may start no later than 500 - ACTOR_HEADER_CELLS.
  for (ScriptCell c : g.actor_code_by_picture)
    if (c != 0 && (c < SCRIPT_CODE_START || c + ACTOR_HEADER_CELLS > end)) return "actor code";
  for (int32_t i = 0; i < MAX_SPRITES; ++i) {
    uint8_t bits = g.actor_reference_bits[i];
    // Three bits are in use, 1 for the move, 2 for the action and 4 for the ai, in the order of
    // refs below. With 5 the action is left alone as a plain value.
    if (bits > 7) return "actor reference bits";
    const int64_t* t = g.actor_states[i].script_temps;
    const int64_t refs[3] = {t[TEMP_MOVE], t[TEMP_ACTION], t[TEMP_AI]};
    for (int32_t k = 0; k < 3; ++k)
      if ((bits >> k & 1) && (refs[k] < SCRIPT_CODE_START || refs[k] >= end)) return "actor script reference";
  }
  return {};
}

}  // namespace

std::string check_saved_game(const SavedGame& g) {
  using Check = std::string (*)(const SavedGame&);
  // Counts come before the tables they bound, and the first fault found is the one reported. An
  // empty string means the game passed.
  for (Check check : {check_counts, check_walls_and_sectors, check_sprites, check_players, check_level_tables,
                      check_script}) {
    std::string e = check(g);
    if (!e.empty()) return e;
  }
  return {};
}

}  // namespace tolmar
