/*
 * Moves a whole game between the live globals, a SavedGame and a file made of compressed rows.
 * Saving captures the globals into the SavedGame and then encodes it; loading decodes into a
 * SavedGame, checks it, and leaves the globals alone until install_saved_game is called. One
 * template, walk_rows, describes the file for both directions: RowWriter and RowReader offer the
 * same calls, so the order and width of the fields are written down once. Script references are
 * cell indexes in memory and byte offsets in the file. Both row classes remember their first
 * failure, and the later rows then do nothing useful.
 */
#include "game/save_file.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "actors/damage.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/spawn.h"
#include "engine/automap_bits.h"
#include "engine/engine_math.h"
#include "engine/tiles.h"
#include "engine/world_fields.h"
#include "game/game_session.h"
#include "game/game_settings.h"
#include "player/frags.h"
#include "runtime/blocks.h"
#include "runtime/grp.h"
#include "view/automap.h"

namespace tolmar {

namespace {

// Bit k belongs to entry k of ACTOR_REFERENCE_TEMPS, since the capture sets 1 << k; the two lines
// must keep the same order.
constexpr uint8_t MOVE_IS_OFFSET = 1, ACTION_IS_OFFSET = 2, AI_IS_OFFSET = 4;
constexpr int32_t ACTOR_REFERENCE_TEMPS[3] = {TEMP_MOVE, TEMP_ACTION, TEMP_AI};

// Encodes one row's records little-endian, then writes them as one call of
// the block writer.
class RowWriter {
 public:
  // Lets the shared row functions choose code with if constexpr, such as calls of fail, which the
  // writer does not have.
  static constexpr bool reading = false;
  explicit RowWriter(std::string& out) : out_(out) {}
  bool ok() const { return ok_; }
  // Starts a row of `count` records of `size` bytes. A count of 0 is raised to 1, in the reader as
  // well, so both sides agree on the row's length.
  void begin(uint64_t size, uint64_t count) {
    size_ = size;
    count_ = std::max<uint64_t>(count, 1);
    bytes_.clear();
  }
  template <class T>
  void field(const T& v) {
    // Going through the unsigned type of the same width gives defined bits for negative values: an
    // int16_t of -2 becomes 0xFFFE and is stored as FE FF.
    auto u = static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(v));
    for (size_t i = 0; i < sizeof(T); ++i) bytes_.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  void pad(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  // A reference stored as its byte offset from cell 0.
  void reference(const ScriptCell& v, bool as_offset) { field<ScriptCell>(as_offset ? v * SCRIPT_CELL_BYTES : v); }
  // Non-zero entries are references.
  void nonzero_reference(const ScriptCell& v) { reference(v, v != 0); }
  // Unused slots are stored as 0, so leftovers in them do not reach the file.
  void anim_target(const AnimTarget& t, bool used) { field<int64_t>(used ? anim_target_offset(t) : 0); }
  void end() {
    // Once a row has failed nothing more is appended, though `out` may already hold the rows
    // before it.
    if (!ok_) return;
    // Every row's list of fields fills its records exactly.
    if (bytes_.size() != size_ * count_) {
      ok_ = false;
      return;
    }
    // Compresses the whole row at once; a failure here sticks and makes write_saved_game return
    // false.
    ok_ = write_compressed_blocks(bytes_.data(), size_, count_, out_).ok();
  }

 private:
  std::string& out_;
  uint64_t size_ = 0, count_ = 1;
  std::vector<uint8_t> bytes_;
  bool ok_ = true;
};

// Reads one row through the block reader, then decodes its fields; the
// first fault stops the rest and is kept as the error.
class RowReader {
 public:
  static constexpr bool reading = true;
  explicit RowReader(int32_t handle) : handle_(handle) {}
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Later faults are often just results of the first one, so they do not replace its text.
  void fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
  }
  void begin(uint64_t size, uint64_t count) {
    // Counted even after a failure and before use, so the first row is row 1 in the error texts.
    ++row_;
    pos_ = 0;
    // Sized and zeroed before the test for an earlier failure: after a fault the fields of later
    // rows still decode, as zeros, and no more of the file is read.
    bytes_.assign(size * std::max<uint64_t>(count, 1), 0);
    if (!ok()) return;
    Status read = read_compressed_blocks_group(bytes_.data(), size, std::max<uint64_t>(count, 1), handle_);
    if (!read) fail("row " + std::to_string(row_) + ": " + read.error().text);
  }
  template <class T>
  void field(T& v) {
    uint64_t u = 0;
    // The byte is widened to 64 bits before the shift; as a plain int, the shifts of 32 and more
    // that an 8-byte field needs would be undefined.
    for (size_t i = 0; i < sizeof(T); ++i) u |= uint64_t{take()} << (8 * i);
    v = static_cast<T>(static_cast<std::make_unsigned_t<T>>(u));
  }
  void raw(void* p, size_t n) {
    auto* b = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) b[i] = take();
  }
  void pad(size_t n) {
    for (size_t i = 0; i < n; ++i) take();
  }
  void reference(ScriptCell& v, bool as_offset) {
    field(v);
    if (as_offset) to_cell(v);
  }
  void nonzero_reference(ScriptCell& v) {
    field(v);
    if (v != 0) to_cell(v);
  }
  // The offset is read for unused slots too, to keep the position in step with the writer. Their
  // target is left as it was.
  void anim_target(AnimTarget& t, bool used) {
    int64_t offset = 0;
    field(offset);
    if (used && !anim_target_from_offset(offset, &t)) fail("a sector animation moves no height or wall point");
  }
  // Nothing to do when reading; the writer needs the call to check and send off its row.
  void end() {}

 private:
  // Gives 0 past the end of the row instead of reading outside the buffer.
  uint8_t take() { return pos_ < bytes_.size() ? bytes_[pos_++] : 0; }
  // A stored byte offset from cell 0 back to the cell's index.
  void to_cell(ScriptCell& v) {
    // Cells are 8 bytes, so offset 80 becomes cell 10 and 84 is refused. Index SCRIPT_CELL_COUNT
    // is let through because the end of the code may lie one past the last cell.
    if (v < 0 || v % SCRIPT_CELL_BYTES != 0 || v / SCRIPT_CELL_BYTES > SCRIPT_CELL_COUNT) {
      fail("row " + std::to_string(row_) + ": a script reference is not a cell of the script");
      // Leaves a harmless index behind, as the walk goes on until the next test of ok().
      v = 0;
      return;
    }
    v /= SCRIPT_CELL_BYTES;
  }

  int32_t handle_;
  int32_t row_ = 0;
  size_t pos_ = 0;
  std::vector<uint8_t> bytes_;
  std::string error_;
};

// A single value as a row of its own, one record as wide as its type. Changing a field's type in
// SavedGame therefore changes the file format.
template <class IO, class T>
void scalar_row(IO& io, T& v) {
  io.begin(sizeof(T), 1);
  io.field(v);
  io.end();
}

// Elements of a table as records of their own size.
template <class IO, class T, size_t N>
void array_row(IO& io, T (&table)[N]) {
  // N records here against one record in block_row: the bytes are the same, but the size and count
  // given to the block calls differ, so a table has to stay with the helper it uses now.
  io.begin(sizeof(T), N);
  for (auto& v : table) io.field(v);
  io.end();
}

// The same table as a single record of all its bytes.
template <class IO, class T, size_t N>
void block_row(IO& io, T (&table)[N]) {
  io.begin(sizeof(T) * N, 1);
  for (auto& v : table) io.field(v);
  io.end();
}

template <class IO, class C>
void shade_cycler_fields(IO& io, C& c) {
  io.field(c.sector), io.field(c.phase), io.field(c.lowest_shade), io.field(c.highest_shade);
  io.field(c.activator_tag), io.field(c.enabled);
}

template <class IO, class S>
void start_spot_fields(IO& io, S& s) {
  io.field(s.x), io.field(s.y), io.field(s.z), io.field(s.angle), io.field(s.sector);
}

template <class IO, class W>
void animated_wall_fields(IO& io, W& w) {
  io.field(w.wall);
  // Filler bytes, zero when written and skipped when read. The row is sized with
  // sizeof(AnimatedWall), so without them end() would find too few bytes.
  io.pad(2);
  io.field(w.tag);
}

// The record with its script references (by the bits) as offsets.
template <class IO, class A>
void actor_state_fields(IO& io, A& a, uint8_t bits) {
  io.field(a.floor_probe_countdown);
  // Filler that brings the fields up to sizeof(ActorState), the record size script_rows uses.
  io.pad(1);
  io.field(a.hit_weapon_picture), io.field(a.hit_angle), io.field(a.hit_damage), io.field(a.hit_owner);
  io.field(a.move_result), io.field(a.saved_palette), io.field(a.stay_sector), io.field(a.shown_picture);
  io.field(a.sleep_timer), io.field(a.floor_under), io.field(a.ceiling_under), io.field(a.target_x);
  io.field(a.target_y), io.field(a.prev_x), io.field(a.prev_y), io.field(a.prev_z);
  for (int32_t t = 0; t < 6; ++t) {
    // Temps without their bit are plain numbers and go through unchanged. With bits 5 the move and
    // the ai are converted and the action is not.
    bool is_reference = (t == TEMP_MOVE && (bits & MOVE_IS_OFFSET)) || (t == TEMP_ACTION && (bits & ACTION_IS_OFFSET)) ||
                        (t == TEMP_AI && (bits & AI_IS_OFFSET));
    io.reference(a.script_temps[t], is_reference);
  }
}

template <class IO, class G>
void player_rows(IO& io, G& g) {
  // All players form one record. Each passes through a byte buffer, because the conversion between
  // PlayerState and its stored form is done by the player record functions and not field by field
  // here.
  io.begin(PLAYER_RECORD_BYTES * MAX_PLAYERS, 1);
  uint8_t record[PLAYER_RECORD_BYTES];
  for (auto& p : g.players) {
    if constexpr (IO::reading) {
      io.raw(record, sizeof record);
      read_player_record(record, p);
    } else {
      write_player_record(p, record);
      io.raw(record, sizeof record);
    }
  }
  io.end();
}

template <class IO, class G>
void header_rows(IO& io, G& g) {
  scalar_row(io, g.version);
  // A file of another version ends the walk here, as its further rows may be laid out differently.
  // This is not an error of the reader: the version is left in g for the caller to look at.
  if (!io.ok() || g.version != SAVE_FORMAT_VERSION) return;
  scalar_row(io, g.player_count);
  io.begin(SAVE_NAME_BYTES, 1);
  for (auto& c : g.name) io.field(c);
  io.end();
  scalar_row(io, g.episode);
  scalar_row(io, g.level);
  scalar_row(io, g.skill);
  // The record size is the picture's height and the record count its width.
  io.begin(SAVE_PICTURE_HEIGHT, SAVE_PICTURE_WIDTH);
  for (auto& b : g.picture) io.field(b);
  io.end();
}

template <class IO, class G>
void world_rows(IO& io, G& g) {
  scalar_row(io, g.wall_count);
  // Here and below, the record size must equal the bytes that the matching field function emits,
  // 32 for a wall, or end() fails the row. The whole table is stored whatever wall_count says, so
  // the row's length does not depend on the level.
  io.begin(32, MAX_WALLS);
  for (auto& w : g.walls) wall_fields(io, w);
  io.end();
  scalar_row(io, g.sector_count);
  io.begin(40, MAX_SECTORS);
  for (auto& s : g.sectors) sector_fields(io, s);
  io.end();
  io.begin(44, MAX_SPRITES);
  for (auto& s : g.sprites) sprite_fields(io, s);
  io.end();
  array_row(io, g.sector_list_head);
  array_row(io, g.sector_list_prev);
  array_row(io, g.sector_list_next);
  array_row(io, g.status_list_head);
  array_row(io, g.status_list_prev);
  array_row(io, g.status_list_next);
}

template <class IO, class G>
void level_table_rows(IO& io, G& g) {
  scalar_row(io, g.shade_cycler_count);
  io.begin(sizeof(ShadeCycler), MAX_SHADE_CYCLERS);
  for (auto& c : g.shade_cyclers) shade_cycler_fields(io, c);
  io.end();
  player_rows(io, g);
  io.begin(sizeof(StartSpot) * MAX_START_SPOTS, 1);
  for (auto& s : g.start_spots) start_spot_fields(io, s);
  io.end();
  scalar_row(io, g.animated_wall_count);
  io.begin(sizeof(AnimatedWall) * MAX_ANIMATED_WALLS, 1);
  for (auto& w : g.animated_walls) animated_wall_fields(io, w);
  io.end();
  array_row(io, g.effector_wall_dx);
  array_row(io, g.effector_wall_dy);
  scalar_row(io, g.dead_body_next);
  scalar_row(io, g.dead_body_limit);
  // The next row is sized by dead_body_limit, so a failed read must stop here and a value that was
  // read must be tested before it is used.
  if (!io.ok()) return;
  if constexpr (IO::reading) {
    if (g.dead_body_limit < 0 || g.dead_body_limit > DEAD_BODY_LIMIT_MAX) return io.fail("dead-body limit out of range");
  }
  // A limit of 0 still writes one record.
  int32_t bodies = std::max<int32_t>(g.dead_body_limit, 1);
  io.begin(2, static_cast<uint64_t>(bodies));
  // Runs to `bodies` and not to the limit: with a limit of 0 one entry is still needed to fill the
  // one record.
  for (int32_t i = 0; i < bodies; ++i) io.field(g.dead_body_queue[i]);
  io.end();
  scalar_row(io, g.mirrors_in_level);
  array_row(io, g.mirror_wall_of);
  array_row(io, g.mirror_sector_of);
  array_row(io, g.automap_sectors_seen);
  array_row(io, g.actor_kind_by_picture);
  block_row(io, g.user_map_name);
  scalar_row(io, g.cloud_count);
  block_row(io, g.cloud_sectors);
  block_row(io, g.cloud_pan_x);
  block_row(io, g.cloud_pan_y);
}

template <class IO, class G>
void script_rows(IO& io, G& g) {
  // Has to come before the cells, as it tells which of them are byte offsets. If it could not be
  // read, the cells cannot be interpreted and the function returns.
  array_row(io, g.reference_map);
  if (!io.ok()) return;
  io.begin(SCRIPT_CELL_BYTES, SCRIPT_CELL_COUNT);
  for (int32_t i = 0; i < SCRIPT_CELL_COUNT; ++i) io.reference(g.script_cells[i], g.reference_map[i] != 0);
  io.end();
  io.begin(SCRIPT_CELL_BYTES, MAX_TILES);
  // No map is needed for this table: 0 means no code for that picture, and other values are
  // references.
  for (auto& c : g.actor_code_by_picture) io.nonzero_reference(c);
  io.end();
  // Must precede the actor states, whose temps are converted according to these bits.
  array_row(io, g.actor_reference_bits);
  if (!io.ok()) return;
  io.begin(sizeof(ActorState), MAX_SPRITES);
  for (int32_t i = 0; i < MAX_SPRITES; ++i) actor_state_fields(io, g.actor_states[i], g.actor_reference_bits[i]);
  io.end();
}

template <class IO, class G>
void sector_anim_rows(IO& io, G& g) {
  // Read before the targets because it decides which slots hold a real offset; the reader also
  // refuses a count outside the table.
  scalar_row(io, g.sector_anim_count);
  array_row(io, g.sector_anim_sectors);
  if (!io.ok()) return;
  if constexpr (IO::reading) {
    if (g.sector_anim_count < 0 || g.sector_anim_count > MAX_SECTOR_ANIMS)
      return io.fail("sector animation count out of range");
  }
  // Each target takes 8 bytes, the int64_t offset that anim_target stores. The unused slots are
  // stored too, so the row keeps its length.
  io.begin(8, MAX_SECTOR_ANIMS);
  for (int32_t i = 0; i < MAX_SECTOR_ANIMS; ++i) io.anim_target(g.sector_anim_targets[i], i < g.sector_anim_count);
  io.end();
  array_row(io, g.sector_anim_goals);
  array_row(io, g.sector_anim_speeds);
}

template <class IO, class G>
void setting_rows(IO& io, G& g) {
  scalar_row(io, g.quake_timer);
  scalar_row(io, g.secret_exit_taken);
  scalar_row(io, g.secret_level);
  scalar_row(io, g.enemy_respawn);
  scalar_row(io, g.item_respawn);
  scalar_row(io, g.inventory_respawn);
  scalar_row(io, g.invulnerable);
  scalar_row(io, g.always_run);
  scalar_row(io, g.show_crosshair);
  scalar_row(io, g.no_enemies);
  scalar_row(io, g.return_level);
  scalar_row(io, g.return_to_title);
  scalar_row(io, g.game_mode);
  scalar_row(io, g.show_markers);
  scalar_row(io, g.friendly_fire);
  scalar_row(io, g.current_camera_sprite);
  scalar_row(io, g.first_player);
  block_row(io, g.chain);
  scalar_row(io, g.start_spot_count);
  // The two-dimensional table as one record, row after row; the nested loops must cover exactly
  // sizeof g.frag_table bytes.
  io.begin(sizeof g.frag_table, 1);
  for (auto& row : g.frag_table)
    for (auto& v : row) io.field(v);
  io.end();
  scalar_row(io, g.random_state);
  scalar_row(io, g.tic_random);
  scalar_row(io, g.sky_y_scale);
}

// Long: the rows in their file order.
template <class IO, class G>
void walk_rows(IO& io, G& g, SaveReadExtent extent) {
  header_rows(io, g);
  // A header read stops before the large tables, which makes it enough for showing a save's name,
  // level and picture.
  if (!io.ok() || g.version != SAVE_FORMAT_VERSION || extent == SaveReadExtent::header) return;
  world_rows(io, g);
  level_table_rows(io, g);
  script_rows(io, g);
  scalar_row(io, g.lockstep_clock);
  scalar_row(io, g.sky_tiles_log2);
  array_row(io, g.sky_tile_offsets);
  sector_anim_rows(io, g);
  setting_rows(io, g);
}

// Both arrays must have the same element type and length, so a SavedGame table that no longer
// matches its live table fails to compile.
template <class T, size_t N>
void copy_table(T (&to)[N], const T (&from)[N]) {
  std::copy(std::begin(from), std::end(from), std::begin(to));
}

// Which of a sprite's three script references hold cells of the script.
uint8_t actor_reference_bits_of(int32_t sprite, int32_t code_end) {
  int16_t picture = sprites[sprite].picnum;
  // Without actor code for its picture, a sprite's temps are not taken as script references. The
  // picture is range-checked first because it indexes the table.
  if (picture < 0 || picture >= MAX_TILES || actor_code_by_picture[picture] == 0) return 0;
  uint8_t bits = 0;
  // The bits are worked out from the values themselves and then saved, so the reader undoes
  // exactly the conversions the writer made and need not repeat this decision.
  for (int32_t k = 0; k < 3; ++k) {
    ScriptCell v = actor_states[sprite].script_temps[ACTOR_REFERENCE_TEMPS[k]];
    if (v >= SCRIPT_CODE_START && v <= code_end) bits = static_cast<uint8_t>(bits | 1 << k);
  }
  return bits;
}

void capture_picture(SavedGame& game) {
  // The picture comes from whatever the tile SAVE_PICTURE_TILE holds at this moment, so the screen
  // has to be put there before the capture. With no pixels, or another pixel count, the saved
  // picture is filled with zeros.
  const uint8_t* screen = tile_pixels[SAVE_PICTURE_TILE];
  bool captured = screen && tile_width[SAVE_PICTURE_TILE] * tile_height[SAVE_PICTURE_TILE] == SAVE_PICTURE_BYTES;
  if (captured) std::memcpy(game.picture, screen, SAVE_PICTURE_BYTES);
  else std::memset(game.picture, 0, SAVE_PICTURE_BYTES);
}

void capture_tables(SavedGame& g) {
  g.wall_count = wall_count_total;
  copy_table(g.walls, walls);
  g.sector_count = sector_count;
  copy_table(g.sectors, sectors);
  copy_table(g.sprites, sprites);
  copy_table(g.sector_list_head, sector_list_head), copy_table(g.sector_list_prev, sector_list_prev);
  copy_table(g.sector_list_next, sector_list_next), copy_table(g.status_list_head, status_list_head);
  copy_table(g.status_list_prev, status_list_prev), copy_table(g.status_list_next, status_list_next);
  g.shade_cycler_count = shade_cycler_count;
  copy_table(g.shade_cyclers, shade_cyclers);
  copy_table(g.players, players);
  copy_table(g.start_spots, start_spots);
  g.animated_wall_count = animated_wall_count;
  copy_table(g.animated_walls, animated_walls);
  copy_table(g.effector_wall_dx, effector_wall_dx), copy_table(g.effector_wall_dy, effector_wall_dy);
  g.dead_body_next = dead_body_next;
  g.dead_body_limit = dead_body_limit;
  copy_table(g.dead_body_queue, dead_body_queue);
  // The live count is wider than the saved field, hence the cast; the same goes for cloud_count
  // below.
  g.mirrors_in_level = static_cast<int16_t>(mirrors_in_level);
  copy_table(g.mirror_wall_of, mirror_wall_of), copy_table(g.mirror_sector_of, mirror_sector_of);
  copy_table(g.automap_sectors_seen, automap_sectors_seen);
  copy_table(g.actor_kind_by_picture, actor_kind_by_picture);
  copy_table(g.user_map_name, user_map_name);
  g.cloud_count = static_cast<int16_t>(cloud_count);
  copy_table(g.cloud_sectors, cloud_sectors);
  copy_table(g.cloud_pan_x, cloud_pan_x), copy_table(g.cloud_pan_y, cloud_pan_y);
}

void capture_script(SavedGame& g) {
  copy_table(g.reference_map, script_reference_map);
  copy_table(g.script_cells, script_cells);
  copy_table(g.actor_code_by_picture, actor_code_by_picture);
  copy_table(g.actor_states, actor_states);
  // Uses the live sprites and actor states, not the copies in g, so nothing may change them
  // between the copies and this loop.
  for (int32_t i = 0; i < MAX_SPRITES; ++i) g.actor_reference_bits[i] = actor_reference_bits_of(i, script_code_end);
}

void capture_settings(SavedGame& g) {
  const GameSettings& s = game_settings;
  g.lockstep_clock = lockstep_clock;
  g.sky_tiles_log2 = sky_tiles_log2;
  copy_table(g.sky_tile_offsets, sky_tile_offsets);
  g.sector_anim_count = sector_anim_count;
  copy_table(g.sector_anim_sectors, sector_anim_sectors), copy_table(g.sector_anim_targets, sector_anim_targets);
  copy_table(g.sector_anim_goals, sector_anim_goals), copy_table(g.sector_anim_speeds, sector_anim_speeds);
  g.quake_timer = quake_timer;
  g.secret_exit_taken = s.secret_exit_taken, g.secret_level = s.secret_level;
  g.enemy_respawn = s.enemy_respawn, g.item_respawn = s.item_respawn, g.inventory_respawn = s.inventory_respawn;
  g.invulnerable = s.invulnerable;
  g.always_run = s.always_run, g.show_crosshair = s.show_crosshair, g.no_enemies = s.no_enemies;
  g.return_level = s.return_level, g.return_to_title = s.return_to_title;
  g.game_mode = s.game_mode, g.show_markers = s.show_markers, g.friendly_fire = s.friendly_fire;
  g.current_camera_sprite = current_camera_sprite;
  g.first_player = first_player;
  // The chain starts at element 1. Element 0 is not saved, and install_saved_game leaves it as it
  // is.
  std::copy(connection_list + 1, connection_list + 1 + SAVED_CHAIN_ENTRIES, g.chain);
  g.start_spot_count = start_spot_count;
  std::memcpy(g.frag_table, frag_table, sizeof g.frag_table);
  g.random_state = random_state;
  g.tic_random = tic_random;
  g.sky_y_scale = sky_y_scale;
}

}  // namespace

// Fills each part of `game` from the globals without changing them. It copies between ticks' worth
// of state, so it must not run while a tick is halfway through.
void capture_saved_game(SavedGame& game, const char* name) {
  game.version = SAVE_FORMAT_VERSION;
  game.player_count = game_settings.player_count;
  // A fixed field: the name NUL-padded, with no terminator when it fills it.
  std::memset(game.name, 0, sizeof game.name);
  // strnlen stops at the field's size, so a longer name is cut. Code that prints the stored name
  // has to limit its length itself.
  std::memcpy(game.name, name, strnlen(name, sizeof game.name));
  game.episode = game_settings.episode;
  game.level = game_settings.level;
  game.skill = game_settings.skill;
  capture_picture(game);
  capture_tables(game);
  capture_script(game);
  capture_settings(game);
}

// Rows are appended to `out`, which is not cleared first. After false its contents are incomplete
// and must not be kept as a save.
bool write_saved_game(const SavedGame& game, std::string& out) {
  RowWriter writer(out);
  walk_rows(writer, game, SaveReadExtent::whole);
  return writer.ok();
}

std::string read_saved_game(SavedGame& game, int32_t handle, SaveReadExtent extent) {
  RowReader reader(handle);
  walk_rows(reader, game, extent);
  if (!reader.ok()) return reader.error();
  // An empty result does not yet mean a loadable game: it is also returned for another version and
  // for a header read, and neither has gone through check_saved_game. The caller must compare
  // game.version itself.
  if (game.version != SAVE_FORMAT_VERSION || extent == SaveReadExtent::header) return {};
  char extra = 0;
  // One more byte is asked for, and 0 read is the expected end of the file. Any other result, a
  // failed read included, rejects the save.
  if (group_read(handle, &extra, 1) != 0) return "bytes after the last row";
  return check_saved_game(game);
}

// Overwrites the live game without testing anything, so `g` must come from a whole read of the
// right version that returned an empty string. The name, picture, player count, episode, level and
// skill are not installed here.
void install_saved_game(const SavedGame& g) {
  wall_count_total = g.wall_count;
  copy_table(walls, g.walls);
  sector_count = g.sector_count;
  copy_table(sectors, g.sectors);
  copy_table(sprites, g.sprites);
  copy_table(sector_list_head, g.sector_list_head), copy_table(sector_list_prev, g.sector_list_prev);
  copy_table(sector_list_next, g.sector_list_next), copy_table(status_list_head, g.status_list_head);
  copy_table(status_list_prev, g.status_list_prev), copy_table(status_list_next, g.status_list_next);
  shade_cycler_count = g.shade_cycler_count;
  copy_table(shade_cyclers, g.shade_cyclers);
  copy_table(players, g.players);
  copy_table(start_spots, g.start_spots);
  animated_wall_count = g.animated_wall_count;
  copy_table(animated_walls, g.animated_walls);
  copy_table(effector_wall_dx, g.effector_wall_dx), copy_table(effector_wall_dy, g.effector_wall_dy);
  dead_body_next = g.dead_body_next;
  dead_body_limit = g.dead_body_limit;
  // Copies dead_body_limit entries and not the whole table, because entries beyond the limit were
  // not in the file. With a limit of 0 nothing is copied.
  std::copy(g.dead_body_queue, g.dead_body_queue + g.dead_body_limit, dead_body_queue);
  mirrors_in_level = g.mirrors_in_level;
  copy_table(mirror_wall_of, g.mirror_wall_of), copy_table(mirror_sector_of, g.mirror_sector_of);
  copy_table(automap_sectors_seen, g.automap_sectors_seen);
  copy_table(actor_kind_by_picture, g.actor_kind_by_picture);
  copy_table(user_map_name, g.user_map_name);
  cloud_count = g.cloud_count;
  copy_table(cloud_sectors, g.cloud_sectors);
  copy_table(cloud_pan_x, g.cloud_pan_x), copy_table(cloud_pan_y, g.cloud_pan_y);
  copy_table(script_reference_map, g.reference_map);
  copy_table(script_cells, g.script_cells);
  // The end of the code has no row of its own; it is cell 0, already a cell index by now and
  // range-checked by check_script.
  script_code_end = static_cast<int32_t>(g.script_cells[0]);
  copy_table(actor_code_by_picture, g.actor_code_by_picture);
  copy_table(actor_states, g.actor_states);
  lockstep_clock = g.lockstep_clock;
  sky_tiles_log2 = g.sky_tiles_log2;
  copy_table(sky_tile_offsets, g.sky_tile_offsets);
  sector_anim_count = g.sector_anim_count;
  copy_table(sector_anim_sectors, g.sector_anim_sectors), copy_table(sector_anim_targets, g.sector_anim_targets);
  copy_table(sector_anim_goals, g.sector_anim_goals), copy_table(sector_anim_speeds, g.sector_anim_speeds);
  quake_timer = g.quake_timer;
  GameSettings& s = game_settings;
  s.secret_exit_taken = g.secret_exit_taken, s.secret_level = g.secret_level;
  // Settings with a _choice twin get both values, so the running game and the stored choice agree
  // after loading.
  s.enemy_respawn = s.enemy_respawn_choice = g.enemy_respawn;
  s.item_respawn = s.item_respawn_choice = g.item_respawn;
  s.inventory_respawn = s.inventory_respawn_choice = g.inventory_respawn;
  s.invulnerable = g.invulnerable;
  s.always_run = g.always_run, s.show_crosshair = g.show_crosshair;
  s.no_enemies = s.no_enemies_choice = g.no_enemies;
  s.return_level = g.return_level, s.return_to_title = g.return_to_title;
  s.game_mode = s.game_mode_choice = g.game_mode;
  s.show_markers = s.show_markers_choice = g.show_markers;
  s.friendly_fire = s.friendly_fire_choice = g.friendly_fire;
  current_camera_sprite = g.current_camera_sprite;
  first_player = g.first_player;
  // Puts the successors back after element 0; together with first_player this restores the order
  // in which the players are walked.
  std::copy(g.chain, g.chain + SAVED_CHAIN_ENTRIES, connection_list + 1);
  start_spot_count = g.start_spot_count;
  std::memcpy(frag_table, g.frag_table, sizeof frag_table);
  random_state = g.random_state;
  tic_random = g.tic_random;
  sky_y_scale = g.sky_y_scale;
}

}  // namespace tolmar
