/*
 * Holds one table that says, for each piece of game state, how a saved game brings it back, how it
 * enters the state hash and what a level's start does to it. Three passes walk that table in
 * order: one feeds a hasher, one writes the plain start values, one runs the rules for what a
 * loaded game does not carry. All three act directly on the global storage the entries point at.
 * The hash rules above the table pick out what runs on different machines must share, and use the
 * live counts as lengths. A separate check refuses entries that the passes could not carry out, so
 * it belongs with each change to the table.
 */
#include "game/state_registry.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "actors/actors.h"
#include "actors/damage.h"
#include "actors/effectors.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/input_record.h"
#include "actors/player_record.h"
#include "actors/shade_cyclers.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "actors/tick_state.h"
#include "engine/automap_bits.h"
#include "engine/engine_math.h"
#include "engine/render_settings.h"
#include "engine/render_targets.h"
#include "engine/world.h"
#include "game/game_session.h"
#include "game/game_settings.h"
#include "game/game_tick.h"
#include "player/frags.h"
#include "player/sector.h"
#include "player/sector_anims.h"
#include "view/automap.h"

namespace tolmar {

namespace {

// Every machine starts a level with the same random sequence.
constexpr uint32_t LEVEL_RANDOM_SEED = 17;

// A linear search through the cloud list, run once for each sector hashed. The count is clamped
// before it becomes the end pointer, so a negative count gives an empty range and one that is too
// large stops at the end of the array.
bool cloud_sector(int16_t s) {
  const int16_t* first = cloud_sectors;
  const int16_t* end = first + std::clamp<int32_t>(cloud_count, 0, MAX_CLOUD_SECTORS);
  return std::find(first, end, s) != end;
}

// The sectors in use, without what the presentation writes each frame (the
// pans of the cloud ceilings), so that the log does not depend on how many
// frames were drawn.
void hash_sectors(StateHasher& f) {
  for (int16_t s = 0; s < sector_count; ++s) {
    // A copy, because the pans are blanked for the hash alone: zeroing them in the live sector
    // would make the act of logging change what is drawn. The other fields of a cloud sector still
    // count.
    Sector sector = sectors[s];
    if (cloud_sector(s)) sector.ceiling_pan_x = sector.ceiling_pan_y = 0;
    f.value(sector);
  }
}

// Takes the walls as one run of bytes from the start of the array. The count is raised to zero
// before the cast, since a negative one turned into size_t would ask for an enormous length.
void hash_walls(StateHasher& f) {
  f.bytes(walls, sizeof(Wall) * static_cast<size_t>(std::max<int16_t>(wall_count_total, 0)));
}

// Every sprite in use with its actor record, field by field: the record has
// a padding byte after its first field, and the picture the view last drew
// is the presentation's.
void hash_sprites(StateHasher& f) {
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    // A free slot can still hold the bytes of a sprite that was removed. Skipping it keeps two
    // runs equal when they differ only in such leftovers.
    if (sprites[i].statnum == FREE_LIST) continue;
    const ActorState& a = actor_states[i];
    // The slot number goes in first because free slots leave gaps: without it, a sprite in slot 5
    // and the same sprite in slot 6 would add the same bytes. Other state refers to sprites by
    // slot, so the two cases are different states.
    f.value(i);
    f.value(sprites[i]);
    f.value(a.floor_probe_countdown);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&a);
    // Two byte ranges cover the rest of the record: from hit_weapon_picture up to shown_picture,
    // then from sleep_timer to the end. This relies on the order of the fields in ActorState. A
    // field put between shown_picture and sleep_timer, or between floor_probe_countdown and
    // hit_weapon_picture, would stay out of the hash unless it is added here.
    f.bytes(b + offsetof(ActorState, hit_weapon_picture),
            offsetof(ActorState, shown_picture) - offsetof(ActorState, hit_weapon_picture));
    f.bytes(b + offsetof(ActorState, sleep_timer), sizeof(ActorState) - offsetof(ActorState, sleep_timer));
  }
}

// The offset entries the effectors and cranes have claimed.
size_t claimed_offset_bytes() {
  // The length in bytes that both offset rules below share. With spawn_serial at 3 it is 12 bytes,
  // the first three entries; a negative serial gives 0, and one past the table gives the whole
  // table. Entries beyond the serial are unclaimed, so what they hold is left out.
  return sizeof(int32_t) * static_cast<size_t>(std::clamp<int32_t>(spawn_serial, 0, EFFECTOR_OFFSET_COUNT));
}
void hash_effector_wall_dx(StateHasher& f) { f.bytes(effector_wall_dx, claimed_offset_bytes()); }
void hash_effector_wall_dy(StateHasher& f) { f.bytes(effector_wall_dy, claimed_offset_bytes()); }

// The game's count of its voices, without the heard voices' handles, which
// belong to this machine's audio output alone.
void hash_sound_voices(StateHasher& f) {
  for (int32_t n = 0; n < SOUND_COUNT; ++n) {
    // A silent sound adds nothing, not even its number, so old values in its voice slots cannot
    // make two runs differ.
    if (sound_cache[n].playing == 0) continue;
    // The number tells apart equal voices of different sounds, needed because silent sounds are
    // skipped. The count that follows marks how many voices belong to it, so the end of one
    // sound's voices cannot be read as the start of the next.
    f.value(n);
    f.value(sound_cache[n].playing);
    for (int32_t k = 0; k < sound_cache[n].playing; ++k) {
      f.value(sound_sprite_voices[n][k].sprite);
      f.value(sound_sprite_voices[n][k].ticks_left);
    }
  }
}

// Fields that each machine keeps for itself and the simulation never reads:
// its own flow through the menus and levels, the quotes on its own screen,
// its own sound voices, the map zoom and the view from behind of its own
// keys, and the kills that a shot-down flyer counts for the machine's own
// player.
PlayerState without_machine_fields(const PlayerState& player) {
  // Works on a copy, so the live record keeps these fields. They are zeroed and not cut out, which
  // leaves the offsets unchanged for hash_players, where the record is taken in byte ranges. A new
  // field that differs between machines by design has to be cleared here too, or a game in step
  // would be reported as parted.
  PlayerState p = player;
  p.flow_flags = 0;
  p.quote_timer = 0;
  p.quote_number = 0;
  p.scream_voice = 0;
  p.map_zoom = 0;
  p.behind_view = 0;
  p.enemies_killed = 0;
  return p;
}

// The players of the chain: a record outside it is in no game (a demo's
// playback fills those from player 0, a recorded game keeps their last).
// The view's visibility is the presentation's: it fades frame by frame.
void hash_players(StateHasher& f) {
  int32_t walked = 0;
  // Players are hashed in chain order, beginning at first_player. The walked counter bounds the
  // loop: a damaged chain that leads back into itself stops after MAX_PLAYERS steps and does not
  // hang the tick. An invalid first player hashes nothing.
  for (int16_t n = first_player; valid_player(n) && walked < MAX_PLAYERS; n = next_player_in_chain(n), ++walked) {
    const PlayerState p = without_machine_fields(players[n]);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
    const size_t visibility = offsetof(PlayerState, visibility);
    f.bytes(b, visibility);
    // The record goes in as three pieces around two gaps, visibility and the run-local block. Were
    // visibility 4 bytes at offset 100 and the block to start at 300, this middle piece would be
    // the 196 bytes from 104. The lengths are unsigned, so visibility must lie wholly before the
    // block; moved behind it, the subtraction would wrap to a huge length.
    f.bytes(b + visibility + sizeof p.visibility, PLAYER_RUN_LOCAL_OFFSET - visibility - sizeof p.visibility);
    f.bytes(b + PLAYER_RUN_LOCAL_OFFSET + PLAYER_RUN_LOCAL_BYTES,
            sizeof(PlayerState) - PLAYER_RUN_LOCAL_OFFSET - PLAYER_RUN_LOCAL_BYTES);
  }
}

// The running animations with their targets as the offsets saved games
// store, one animation's four values after another.
void hash_sector_anims(StateHasher& f) {
  // The same count bounds four parallel arrays, where index i is one animation in each of them.
  // Ended animations past the count may leave values behind, and these stay out of the hash.
  int32_t anims = std::clamp<int32_t>(sector_anim_count, 0, MAX_SECTOR_ANIMS);
  for (int32_t i = 0; i < anims; ++i) {
    f.value(anim_target_offset(sector_anim_targets[i]));
    f.value(sector_anim_sectors[i]);
    f.value(sector_anim_goals[i]);
    f.value(sector_anim_speeds[i]);
  }
}

// The animated walls in use, without the records' padding.
void hash_animated_walls(StateHasher& f) {
  // The clamp keeps a count outside the array's range from reading past its end; a negative one
  // hashes no walls. Only the two named fields enter, so a field added to the record needs a line
  // of its own here.
  int32_t animated = std::clamp<int32_t>(animated_wall_count, 0, MAX_ANIMATED_WALLS);
  for (int32_t i = 0; i < animated; ++i) {
    f.value(animated_walls[i].wall);
    f.value(animated_walls[i].tag);
  }
}

// Takes whole records in one run, unlike the animated walls: a new field in ShadeCycler is hashed
// without a change here, but padding in the record would be hashed along with it.
void hash_shade_cyclers(StateHasher& f) {
  int32_t cyclers = std::clamp<int32_t>(shade_cycler_count, 0, MAX_SHADE_CYCLERS);
  f.bytes(shade_cyclers, sizeof(ShadeCycler) * static_cast<size_t>(cyclers));
}

// The first of the rules that derive_loaded_state runs through the table's function pointers. It
// counts from what the loaded effectors and cranes hold, so the saved rows must already be in
// memory. The offset hash rules take their length from the result: a wrong serial would change the
// hash even with equal offsets.
void derive_spawn_serial() { spawn_serial = claimed_effector_offsets(); }
void derive_paused() { game_settings.paused = 0; }
// Minus one means that nobody has won.
void derive_frag_limit_winner() { frag_limit_winner = -1; }
void derive_mute_next_sector_sound() { mute_next_sector_sound = 0; }
void derive_push_vel_x() { push_vel_x = 0; }
void derive_push_vel_y() { push_vel_y = 0; }
// Reads the script's first cell, which a load brings back in the row of script_cells, so this too
// must run after the rows are read.
void derive_script_code_end() { script_code_end = static_cast<int32_t>(script_cells[0]); }

// Fills the first three members of an entry: the name, the address and the size. The name is the
// text as written, so a settings member is found as "game_settings.paused", not "paused". For an
// array, sizeof gives the whole array; a pointer put here would register just the pointer's own
// bytes.
#define STATE(var) #var, static_cast<void*>(&(var)), sizeof(var)
// Short names for the table's columns, so that each entry stays readable on a line or two.
constexpr Saved ROW = Saved::row, DERIVED = Saved::derived;
constexpr Hashed BYTES = Hashed::bytes, BY_RULE = Hashed::by_rule, NOT = Hashed::no;
constexpr LevelEntry KEPT = LevelEntry::kept, ZEROED = LevelEntry::zeroed, SET = LevelEntry::set,
                     ROUTINE = LevelEntry::by_rule;

// Long: the table. Each line: the entry; the saved game's row or derived;
// the hash; the level's entry with the value it sets; the rule a load runs
// for a derived entry; the note.
// clang-format off
constinit const StateEntry REGISTRY[] = {
  // The tick's values.
  {STATE(random_state), ROW, 73, BYTES, nullptr, SET, LEVEL_RANDOM_SEED, nullptr, ""},
  {STATE(tic_random), ROW, 74, BYTES, nullptr, ROUTINE, 0, nullptr, "zeroed by begin_level after the prediction's reset"},
  {STATE(quake_timer), ROW, 53, BYTES, nullptr, ZEROED, 0, nullptr, ""},
  {STATE(tics_run), DERIVED, 0, BYTES, nullptr, ROUTINE, 0, nullptr,
   "the count of ticks since the input ring was cleared: clear_input_ring zeroes it at a load and at a level's start"},
  {STATE(lockstep_clock), ROW, 45, BYTES, nullptr, ROUTINE, 0, nullptr,
   "zeroed by reset_level_timers at a level's start and after a load, which thus overwrites its row"},
  {STATE(tick_parity), DERIVED, 0, BYTES, nullptr, ROUTINE, 0, nullptr,
   "zeroed by a load's resume and by begin_level"},
  {STATE(game_start_timer), DERIVED, 0, BYTES, nullptr, ROUTINE, 0, nullptr,
   "zeroed by a load's resume; a new game sets its message time (start_new_game)"},
  {STATE(frag_limit_winner), DERIVED, 0, BYTES, nullptr, ROUTINE, 0, derive_frag_limit_winner,
   "none after a load: a game is never saved after a winner, whose tick ends the level; zero_frag_counts clears it"},
  {STATE(save_request), DERIVED, 0, BYTES, nullptr, KEPT, 0, nullptr,
   "a request is done before its tick ends: the tick that loads clears it after the load"},
  {STATE(sector_anim_count), ROW, 48, BYTES, nullptr, ZEROED, 0, nullptr, ""},
  {STATE(game_settings.paused), DERIVED, 0, BYTES, nullptr, ZEROED, 0, derive_paused, "a load plays on, unpaused"},
  {STATE(game_settings.player_count), ROW, 2, BYTES, nullptr, KEPT, 0, nullptr,
   "a header row: the load menu reads it; the game's own count stays"},
  {STATE(connection_list), ROW, 70, BYTES, nullptr, KEPT, 0, nullptr, "the row holds entries 1..16"},
  {STATE(first_player), ROW, 69, BYTES, nullptr, KEPT, 0, nullptr, ""},
  {STATE(current_inputs), DERIVED, 0, BYTES, nullptr, ROUTINE, 0, nullptr,
   "clear_input_ring zeroes them at a load and at a level's start; each tick takes them from its input row"},
  // The world.
  {STATE(sectors), ROW, 11, BY_RULE, hash_sectors, ROUTINE, 0, nullptr,
   "the sectors in use without the cloud ceilings' pans; the map load fills them"},
  {STATE(walls), ROW, 9, BY_RULE, hash_walls, ROUTINE, 0, nullptr, "the walls in use; the map load fills them"},
  {STATE(sector_list_head), ROW, 13, BYTES, nullptr, ROUTINE, 0, nullptr, "the map load links the sprites"},
  {STATE(sector_list_prev), ROW, 14, BYTES, nullptr, ROUTINE, 0, nullptr, "the map load links the sprites"},
  {STATE(sector_list_next), ROW, 15, BYTES, nullptr, ROUTINE, 0, nullptr, "the map load links the sprites"},
  {STATE(status_list_head), ROW, 16, BYTES, nullptr, ROUTINE, 0, nullptr, "the map load links the sprites"},
  {STATE(status_list_prev), ROW, 17, BYTES, nullptr, ROUTINE, 0, nullptr, "the map load links the sprites"},
  {STATE(status_list_next), ROW, 18, BYTES, nullptr, ROUTINE, 0, nullptr, "the map load links the sprites"},
  {STATE(sprites), ROW, 12, BY_RULE, hash_sprites, ROUTINE, 0, nullptr,
   "the sprites in use, each with its actor record; the map load fills them"},
  {STATE(effector_wall_dx), ROW, 25, BY_RULE, hash_effector_wall_dx, ROUTINE, 0, nullptr,
   "the entries up to spawn_serial; the level scan's effectors claim them"},
  {STATE(effector_wall_dy), ROW, 26, BY_RULE, hash_effector_wall_dy, ROUTINE, 0, nullptr,
   "the entries up to spawn_serial; the level scan's effectors claim them"},
  {STATE(sound_sprite_voices), DERIVED, 0, BY_RULE, hash_sound_voices, KEPT, 0, nullptr,
   "with each sound's count of voices, without the voices' handles (this machine's audio output); a load stops "
   "every voice first"},
  {STATE(ambient_sounds_started), DERIVED, 0, BYTES, nullptr, KEPT, 0, nullptr,
   "a load stops every voice first, which zeroes it"},
  {STATE(players), ROW, 21, BY_RULE, hash_players, ROUTINE, 0, nullptr,
   "the chain's players without what each machine keeps for itself and the view's visibility; the player resets "
   "(player_resets.cpp) and the level's player sprites"},
  // The sector module.
  {STATE(sector_anim_targets), ROW, 50, BY_RULE, hash_sector_anims, KEPT, 0, nullptr,
   "with the other three values of each running animation, up to the count; the count's zeroing ends them"},
  {STATE(sector_anim_sectors), ROW, 49, NOT, nullptr, KEPT, 0, nullptr, "hashed within sector_anim_targets' rule"},
  {STATE(sector_anim_goals), ROW, 51, NOT, nullptr, KEPT, 0, nullptr, "hashed within sector_anim_targets' rule"},
  {STATE(sector_anim_speeds), ROW, 52, NOT, nullptr, KEPT, 0, nullptr, "hashed within sector_anim_targets' rule"},
  {STATE(animated_wall_count), ROW, 23, BYTES, nullptr, ZEROED, 0, nullptr, ""},
  {STATE(animated_walls), ROW, 24, BY_RULE, hash_animated_walls, KEPT, 0, nullptr,
   "the walls in use without the records' padding; the count's zeroing ends them"},
  {STATE(current_camera_sprite), ROW, 68, BYTES, nullptr, SET, -1, nullptr, ""},
  {STATE(mute_next_sector_sound), DERIVED, 0, BYTES, nullptr, ZEROED, 0, derive_mute_next_sector_sound,
   "no door sound is muted after a load"},
  {STATE(shade_cycler_count), ROW, 19, BYTES, nullptr, ZEROED, 0, nullptr, ""},
  {STATE(shade_cyclers), ROW, 20, BY_RULE, hash_shade_cyclers, KEPT, 0, nullptr,
   "the cyclers in use; the count's zeroing ends them"},
  // Not hashed.
  {STATE(wall_count_total), ROW, 8, NOT, nullptr, ROUTINE, 0, nullptr, "hashed as the length of the walls' rule"},
  {STATE(sector_count), ROW, 10, NOT, nullptr, ROUTINE, 0, nullptr, "hashed as the length of the sectors' rule"},
  {STATE(actor_states), ROW, 44, NOT, nullptr, ROUTINE, 0, nullptr,
   "hashed within the sprites' rule; the map load clears them (enter_level_map)"},
  {STATE(spawn_serial), DERIVED, 0, NOT, nullptr, ZEROED, 0, derive_spawn_serial,
   "counted from the runs of offset entries the loaded effectors and cranes hold; hashed as the length of the "
   "offsets' rules"},
  {STATE(push_vel_x), DERIVED, 0, NOT, nullptr, KEPT, 0, derive_push_vel_x,
   "this machine's local player's conveyor push, which reaches the other machines inside his next input record; "
   "the conveyors' next tick gives it again"},
  {STATE(push_vel_y), DERIVED, 0, NOT, nullptr, KEPT, 0, derive_push_vel_y,
   "this machine's local player's conveyor push, which reaches the other machines inside his next input record; "
   "the conveyors' next tick gives it again"},
  {STATE(script_code_end), DERIVED, 0, NOT, nullptr, KEPT, 0, derive_script_code_end,
   "cell 0 of the script holds it; constant once the script is compiled"},
  {STATE(script_reference_map), ROW, 40, NOT, nullptr, KEPT, 0, nullptr, "constant once the script is compiled"},
  {STATE(script_cells), ROW, 41, NOT, nullptr, KEPT, 0, nullptr, "constant once the script is compiled"},
  {STATE(actor_code_by_picture), ROW, 42, NOT, nullptr, KEPT, 0, nullptr, "constant once the script is compiled"},
  {STATE(actor_kind_by_picture), ROW, 34, NOT, nullptr, KEPT, 0, nullptr, "constant once the script is compiled"},
  {STATE(dead_body_limit), ROW, 28, NOT, nullptr, KEPT, 0, nullptr, "a script setting, constant once compiled"},
  {STATE(dead_body_next), ROW, 27, NOT, nullptr, KEPT, 0, nullptr,
   "what it changes (the sprites it removes) is hashed with the sprites"},
  {STATE(dead_body_queue), ROW, 29, NOT, nullptr, KEPT, 0, nullptr,
   "the row holds the entries up to the limit; what it changes is hashed with the sprites"},
  {STATE(start_spots), ROW, 22, NOT, nullptr, ROUTINE, 0, nullptr,
   "read only at a player's respawn, which the players' hash shows; the player resets record them"},
  {STATE(start_spot_count), ROW, 71, NOT, nullptr, ROUTINE, 0, nullptr,
   "read only at a player's respawn, which the players' hash shows; the player resets zero it"},
  {STATE(frag_table), ROW, 72, NOT, nullptr, ROUTINE, 0, nullptr,
   "the state log writes each kill as a line of its own; zero_frag_counts clears it"},
  {STATE(mirrors_in_level), ROW, 30, NOT, nullptr, ROUTINE, 0, nullptr, "the view's; the level scan finds them"},
  {STATE(mirror_wall_of), ROW, 31, NOT, nullptr, ROUTINE, 0, nullptr, "the view's; the level scan finds them"},
  {STATE(mirror_sector_of), ROW, 32, NOT, nullptr, ROUTINE, 0, nullptr, "the view's; the level scan finds them"},
  {STATE(automap_sectors_seen), ROW, 33, NOT, nullptr, ROUTINE, 0, nullptr, "the map's; the level scan sets them"},
  {STATE(user_map_name), ROW, 35, NOT, nullptr, KEPT, 0, nullptr, "which map file a user level came from"},
  {STATE(cloud_count), ROW, 36, NOT, nullptr, ROUTINE, 0, nullptr,
   "the presentation's cloud ceilings; the level scan finds them"},
  {STATE(cloud_sectors), ROW, 37, NOT, nullptr, ROUTINE, 0, nullptr,
   "the presentation's cloud ceilings; the level scan finds them"},
  {STATE(cloud_pan_x), ROW, 38, NOT, nullptr, ROUTINE, 0, nullptr, "the presentation's; the level scan sets them"},
  {STATE(cloud_pan_y), ROW, 39, NOT, nullptr, ROUTINE, 0, nullptr, "the presentation's; the level scan sets them"},
  {STATE(sky_tiles_log2), ROW, 46, NOT, nullptr, ROUTINE, 0, nullptr, "the view's sky; the level scan sets it"},
  {STATE(sky_tile_offsets), ROW, 47, NOT, nullptr, ROUTINE, 0, nullptr, "the view's sky; the level scan sets it"},
  {STATE(sky_y_scale), ROW, 75, NOT, nullptr, ROUTINE, 0, nullptr, "the view's sky; the level scan sets it"},
  // The game's settings: the same on every machine of a game, set by the
  // menus or the game's start and changed by no tick but the one that ends
  // a level.
  {STATE(game_settings.episode), ROW, 4, NOT, nullptr, KEPT, 0, nullptr, "a header row a load takes; a game setting"},
  {STATE(game_settings.level), ROW, 5, NOT, nullptr, KEPT, 0, nullptr, "a header row a load takes; a game setting"},
  {STATE(game_settings.skill), ROW, 6, NOT, nullptr, KEPT, 0, nullptr, "a header row a load takes; a game setting"},
  {STATE(game_settings.secret_exit_taken), ROW, 54, NOT, nullptr, KEPT, 0, nullptr, "a game setting"},
  {STATE(game_settings.secret_level), ROW, 55, NOT, nullptr, KEPT, 0, nullptr, "a game setting"},
  {STATE(game_settings.enemy_respawn), ROW, 56, NOT, nullptr, KEPT, 0, nullptr, "a game setting"},
  {STATE(game_settings.item_respawn), ROW, 57, NOT, nullptr, KEPT, 0, nullptr, "a game setting"},
  {STATE(game_settings.inventory_respawn), ROW, 58, NOT, nullptr, KEPT, 0, nullptr, "a game setting"},
  {STATE(game_settings.invulnerable), ROW, 59, NOT, nullptr, KEPT, 0, nullptr, "a game setting"},
  {STATE(game_settings.always_run), ROW, 60, NOT, nullptr, KEPT, 0, nullptr, "a game setting"},
  {STATE(game_settings.show_crosshair), ROW, 61, NOT, nullptr, KEPT, 0, nullptr, "a game setting"},
  {STATE(game_settings.no_enemies), ROW, 62, NOT, nullptr, KEPT, 0, nullptr, "a game setting"},
  {STATE(game_settings.return_level), ROW, 63, NOT, nullptr, ROUTINE, 0, nullptr,
   "a game setting; begin_level sets the next level"},
  {STATE(game_settings.return_to_title), ROW, 64, NOT, nullptr, ZEROED, 0, nullptr, "a game setting"},
  {STATE(game_settings.game_mode), ROW, 65, NOT, nullptr, KEPT, 0, nullptr, "a game setting"},
  {STATE(game_settings.show_markers), ROW, 66, NOT, nullptr, KEPT, 0, nullptr, "a game setting"},
  {STATE(game_settings.friendly_fire), ROW, 67, NOT, nullptr, KEPT, 0, nullptr, "a game setting"},
};
// clang-format on
#undef STATE

// The sizes that store_value can write. The two must change together, since store_value passes
// over any other size without a word.
bool whole_number_size(size_t size) { return size == 1 || size == 2 || size == 4 || size == 8; }

// Returns the first rule an entry breaks, or an empty string when it keeps them all. It looks at
// one entry alone; duplicates need the whole table and are found by check_state_registry.
std::string entry_fault(const StateEntry& e) {
  if (e.name.empty() || !e.address || e.size == 0) return "an entry without a name or storage";
  // Rows count from 1, which leaves 0 free to mean that the entry has no row.
  if (e.saved == Saved::row && (e.row == 0 || e.row > SAVED_GAME_ROWS)) return "its row is no row of the file";
  if (e.saved == Saved::derived && e.note.empty()) return "derived without a note saying how";
  // Leaving state out of a saved game is not allowed silently: an entry must have a row or be
  // derived, and a derived one must carry a note. After this test only those two kinds remain.
  if (e.saved == Saved::no) return "neither saved in a row nor derived";
  if (e.saved != Saved::row && e.row != 0) return "a row given to an entry not saved in one";
  // hash_registered_state calls the rule without looking at the pointer, so a missing one would be
  // a call through null.
  if (e.hashed == Hashed::by_rule && !e.hash) return "hashed by a rule it does not have";
  if (e.hashed != Hashed::by_rule && e.hash) return "a hash rule it does not use";
  if (e.hashed == Hashed::no && e.note.empty()) return "not hashed without a note saying why";
  // derive_loaded_state runs after a load, so a rule on such an entry would overwrite the value
  // its row had just brought back.
  if (e.derive && e.saved != Saved::derived) return "a load's rule on an entry a row carries";
  if (e.level_entry == LevelEntry::by_rule && e.note.empty()) return "reset by a routine its note does not name";
  bool written = e.level_entry == LevelEntry::zeroed || e.level_entry == LevelEntry::set;
  // Arrays and records are refused here. They are emptied through their count instead, as
  // sector_anim_count does for the animation arrays, or by a routine named in the note.
  if (written && !whole_number_size(e.size)) return "a level's entry sets a value on storage that is no whole number";
  // apply_level_entry_values reads the value for SET entries alone. A -1 on a ZEROED entry would
  // be ignored and 0 stored, so the mismatch is reported.
  if (e.level_entry != LevelEntry::set && e.value != 0) return "a value it is never set to";
  return {};
}

// A whole number of the entry's size, in the machine's own order.
void store_value(const StateEntry& e, int64_t value) {
  // The cast keeps the low bytes, so one path serves signed and unsigned storage: the -1 for
  // current_camera_sprite sets every bit at whatever width it has, and the seed 17 arrives as 17.
  switch (e.size) {
    case 1: *static_cast<int8_t*>(e.address) = static_cast<int8_t>(value); break;
    case 2: *static_cast<int16_t*>(e.address) = static_cast<int16_t>(value); break;
    case 4: *static_cast<int32_t*>(e.address) = static_cast<int32_t>(value); break;
    case 8: *static_cast<int64_t*>(e.address) = value; break;
    default: break;
  }
}

}  // namespace

// The span looks at the static table itself, so it stays valid for the whole run and nobody has to
// free it.
std::span<const StateEntry> state_registry() { return REGISTRY; }

// Compares with the exact text given to STATE and walks the table from the top. Returns null for a
// name that is not registered, which callers must expect.
const StateEntry* find_state_entry(std::string_view name) {
  for (const StateEntry& e : REGISTRY)
    if (e.name == name) return &e;
  return nullptr;
}

// Returns an empty string for a sound table, otherwise the name and the first fault. It takes the
// entries as an argument, so it can be run on a list other than the built-in one.
std::string check_state_registry(std::span<const StateEntry> entries) {
  std::set<std::string_view> names;
  std::set<uint8_t> rows;
  for (const StateEntry& e : entries) {
    std::string fault = entry_fault(e);
    // insert reports false in its second member when the name is already there. Testing for an
    // earlier fault first keeps the more basic message, since a later one would replace it.
    if (fault.empty() && !names.insert(e.name).second) fault = "a name given twice";
    // Only entries saved in a row take part, because derived ones all carry row 0 and would
    // collide with each other. If two entries both gave row 48, the second would be the one
    // reported.
    if (fault.empty() && e.saved == Saved::row && !rows.insert(e.row).second) fault = "a row another entry names";
    if (!fault.empty()) return std::string(e.name) + ": " + fault;
  }
  return {};
}

// Feeds the entries in table order with no names between them, so the order is part of the result:
// moving, adding or removing a hashed entry changes the hash of an unchanged game. Logs from
// builds with different tables therefore cannot be compared.
void hash_registered_state(StateHasher& hasher) {
  for (const StateEntry& e : REGISTRY) {
    if (e.hashed == Hashed::bytes) hasher.bytes(e.address, e.size);
    else if (e.hashed == Hashed::by_rule) e.hash(hasher);
  }
}

// Uses the same two rules as the full hash, so cloud pans are left out here as well. Sprites and
// players do not enter, which helps to tell a difference in the map's geometry from one in the
// actors.
void hash_world_state(StateHasher& hasher) {
  hash_sectors(hasher);
  hash_walls(hasher);
}

// Writes only the plain values: random_state becomes 17, current_camera_sprite -1 and the ZEROED
// entries 0. KEPT entries are left as they are, and those marked ROUTINE depend on the code their
// notes name, so this call alone does not make a fresh level.
void apply_level_entry_values() {
  for (const StateEntry& e : REGISTRY) {
    if (e.level_entry == LevelEntry::zeroed) store_value(e, 0);
    else if (e.level_entry == LevelEntry::set) store_value(e, e.value);
  }
}

// Must come after the saved rows are in memory, because some rules read them. A derived entry
// without a rule is passed over here; its note says what restores it.
void derive_loaded_state() {
  for (const StateEntry& e : REGISTRY)
    if (e.derive) e.derive();
}

}  // namespace tolmar
