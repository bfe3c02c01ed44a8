#include "game/save_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

#include "actors/damage.h"
#include "actors/effectors.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/spawn.h"
#include "engine/automap_bits.h"
#include "engine/engine_math.h"
#include "engine/tiles.h"
#include "engine/world_fields.h"
#include "game/game_session.h"
#include "game/game_settings.h"
#include "game/state_registry.h"
#include "player/frags.h"
#include "player/sector.h"
#include "runtime/blocks.h"
#include "runtime/grp.h"
#include "view/automap.h"

namespace tolmar {

namespace {

constexpr uint8_t MOVE_IS_OFFSET = 1, ACTION_IS_OFFSET = 2, AI_IS_OFFSET = 4;
constexpr int32_t ACTOR_REFERENCE_TEMPS[3] = {TEMP_MOVE, TEMP_ACTION, TEMP_AI};

// Encodes one row's records little-endian, then writes them as one call of
// the block writer.
class RowWriter {
 public:
  static constexpr bool reading = false;
  explicit RowWriter(std::string& out) : out_(out) {}
  bool ok() const { return ok_; }
  void begin(uint64_t size, uint64_t count) {
    size_ = size;
    count_ = std::max<uint64_t>(count, 1);
    bytes_.clear();
  }
  template <class T>
  void field(const T& v) {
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
  void anim_target(const AnimTarget& t, bool used) { field<int64_t>(used ? anim_target_offset(t) : 0); }
  void end() {
    if (!ok_) return;
    // Every row's list of fields fills its records exactly.
    if (bytes_.size() != size_ * count_) {
      ok_ = false;
      return;
    }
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
  void fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
  }
  void begin(uint64_t size, uint64_t count) {
    ++row_;
    pos_ = 0;
    bytes_.assign(size * std::max<uint64_t>(count, 1), 0);
    if (!ok()) return;
    Status read = read_compressed_blocks_group(bytes_.data(), size, std::max<uint64_t>(count, 1), handle_);
    if (!read) fail("row " + std::to_string(row_) + ": " + read.error().text);
  }
  template <class T>
  void field(T& v) {
    uint64_t u = 0;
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
  void anim_target(AnimTarget& t, bool used) {
    int64_t offset = 0;
    field(offset);
    if (used && !anim_target_from_offset(offset, &t)) fail("a sector animation moves no height or wall point");
  }
  void end() {}

 private:
  uint8_t take() { return pos_ < bytes_.size() ? bytes_[pos_++] : 0; }
  // A stored byte offset from cell 0 back to the cell's index.
  void to_cell(ScriptCell& v) {
    if (v < 0 || v % SCRIPT_CELL_BYTES != 0 || v / SCRIPT_CELL_BYTES > SCRIPT_CELL_COUNT) {
      fail("row " + std::to_string(row_) + ": a script reference is not a cell of the script");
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

template <class IO, class T>
void scalar_row(IO& io, T& v) {
  io.begin(sizeof(T), 1);
  io.field(v);
  io.end();
}

// Elements of a table as records of their own size.
template <class IO, class T, size_t N>
void array_row(IO& io, T (&table)[N]) {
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
  io.pad(2);
  io.field(w.tag);
}

// The record with its script references (by the bits) as offsets.
template <class IO, class A>
void actor_state_fields(IO& io, A& a, uint8_t bits) {
  io.field(a.floor_probe_countdown);
  io.pad(1);
  io.field(a.hit_weapon_picture), io.field(a.hit_angle), io.field(a.hit_damage), io.field(a.hit_owner);
  io.field(a.move_result), io.field(a.saved_palette), io.field(a.stay_sector), io.field(a.shown_picture);
  io.field(a.sleep_timer), io.field(a.floor_under), io.field(a.ceiling_under), io.field(a.target_x);
  io.field(a.target_y), io.field(a.prev_x), io.field(a.prev_y), io.field(a.prev_z);
  for (int32_t t = 0; t < 6; ++t) {
    bool is_reference = (t == TEMP_MOVE && (bits & MOVE_IS_OFFSET)) || (t == TEMP_ACTION && (bits & ACTION_IS_OFFSET)) ||
                        (t == TEMP_AI && (bits & AI_IS_OFFSET));
    io.reference(a.script_temps[t], is_reference);
  }
}

template <class IO, class G>
void player_rows(IO& io, G& g) {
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
  if (!io.ok() || g.version != SAVE_FORMAT_VERSION) return;
  scalar_row(io, g.player_count);
  io.begin(SAVE_NAME_BYTES, 1);
  for (auto& c : g.name) io.field(c);
  io.end();
  scalar_row(io, g.episode);
  scalar_row(io, g.level);
  scalar_row(io, g.skill);
  io.begin(SAVE_PICTURE_HEIGHT, SAVE_PICTURE_WIDTH);
  for (auto& b : g.picture) io.field(b);
  io.end();
}

template <class IO, class G>
void world_rows(IO& io, G& g) {
  scalar_row(io, g.wall_count);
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
  if (!io.ok()) return;
  if constexpr (IO::reading) {
    if (g.dead_body_limit < 0 || g.dead_body_limit > DEAD_BODY_LIMIT_MAX) return io.fail("dead-body limit out of range");
  }
  // A limit of 0 still writes one record.
  int32_t bodies = std::max<int32_t>(g.dead_body_limit, 1);
  io.begin(2, static_cast<uint64_t>(bodies));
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
  array_row(io, g.reference_map);
  if (!io.ok()) return;
  io.begin(SCRIPT_CELL_BYTES, SCRIPT_CELL_COUNT);
  for (int32_t i = 0; i < SCRIPT_CELL_COUNT; ++i) io.reference(g.script_cells[i], g.reference_map[i] != 0);
  io.end();
  io.begin(SCRIPT_CELL_BYTES, MAX_TILES);
  for (auto& c : g.actor_code_by_picture) io.nonzero_reference(c);
  io.end();
  array_row(io, g.actor_reference_bits);
  if (!io.ok()) return;
  io.begin(sizeof(ActorState), MAX_SPRITES);
  for (int32_t i = 0; i < MAX_SPRITES; ++i) actor_state_fields(io, g.actor_states[i], g.actor_reference_bits[i]);
  io.end();
}

template <class IO, class G>
void sector_anim_rows(IO& io, G& g) {
  scalar_row(io, g.sector_anim_count);
  array_row(io, g.sector_anim_sectors);
  if (!io.ok()) return;
  if constexpr (IO::reading) {
    if (g.sector_anim_count < 0 || g.sector_anim_count > MAX_SECTOR_ANIMS)
      return io.fail("sector animation count out of range");
  }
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

// Which of a sprite's three script references hold cells of the script.
uint8_t actor_reference_bits_of(int32_t sprite, int32_t code_end) {
  int16_t picture = sprites[sprite].picnum;
  if (picture < 0 || picture >= MAX_TILES || actor_code_by_picture[picture] == 0) return 0;
  uint8_t bits = 0;
  for (int32_t k = 0; k < 3; ++k) {
    ScriptCell v = actor_states[sprite].script_temps[ACTOR_REFERENCE_TEMPS[k]];
    if (v >= SCRIPT_CODE_START && v <= code_end) bits = static_cast<uint8_t>(bits | 1 << k);
  }
  return bits;
}

void capture_picture(SavedGame& game) {
  const uint8_t* screen = tile_pixels[SAVE_PICTURE_TILE];
  bool captured = screen && tile_width[SAVE_PICTURE_TILE] * tile_height[SAVE_PICTURE_TILE] == SAVE_PICTURE_BYTES;
  if (captured) std::memcpy(game.picture, screen, SAVE_PICTURE_BYTES);
  else std::memset(game.picture, 0, SAVE_PICTURE_BYTES);
}

// Where each row of the file comes from: the staged member that holds it and
// how its bytes travel between the member and the entry of the state's
// table that names the row (the file's own rows name none).
enum class RowCopy : uint8_t {
  whole,       // the member and the entry's storage are alike
  narrower,    // an int32_t entry kept in an int16_t member
  part,        // the member holds the entry's bytes from `live_offset` on
  up_to_limit, // a load puts back the dead-body queue up to the loaded limit
  header,      // captured from the entry; a load's own steps take it
  file_own,    // the file's alone: no entry
};

struct SavedRow {
  uint8_t row;
  size_t offset, size;  // the staged member
  RowCopy copy;
  size_t live_offset;
  std::string_view note;
};

#define MEMBER(m) offsetof(SavedGame, m), sizeof(SavedGame::m)
// clang-format off
const SavedRow ROWS[] = {
  {1, MEMBER(version), RowCopy::file_own, 0, "the format's version"},
  {2, MEMBER(player_count), RowCopy::header, 0, ""},
  {3, MEMBER(name), RowCopy::file_own, 0, "the name the player gave the save"},
  {4, MEMBER(episode), RowCopy::header, 0, ""},
  {5, MEMBER(level), RowCopy::header, 0, ""},
  {6, MEMBER(skill), RowCopy::header, 0, ""},
  {7, MEMBER(picture), RowCopy::file_own, 0, "the picture the load menu shows"},
  {8, MEMBER(wall_count), RowCopy::whole, 0, ""},
  {9, MEMBER(walls), RowCopy::whole, 0, ""},
  {10, MEMBER(sector_count), RowCopy::whole, 0, ""},
  {11, MEMBER(sectors), RowCopy::whole, 0, ""},
  {12, MEMBER(sprites), RowCopy::whole, 0, ""},
  {13, MEMBER(sector_list_head), RowCopy::whole, 0, ""},
  {14, MEMBER(sector_list_prev), RowCopy::whole, 0, ""},
  {15, MEMBER(sector_list_next), RowCopy::whole, 0, ""},
  {16, MEMBER(status_list_head), RowCopy::whole, 0, ""},
  {17, MEMBER(status_list_prev), RowCopy::whole, 0, ""},
  {18, MEMBER(status_list_next), RowCopy::whole, 0, ""},
  {19, MEMBER(shade_cycler_count), RowCopy::whole, 0, ""},
  {20, MEMBER(shade_cyclers), RowCopy::whole, 0, ""},
  {21, MEMBER(players), RowCopy::whole, 0, ""},
  {22, MEMBER(start_spots), RowCopy::whole, 0, ""},
  {23, MEMBER(animated_wall_count), RowCopy::whole, 0, ""},
  {24, MEMBER(animated_walls), RowCopy::whole, 0, ""},
  {25, MEMBER(effector_wall_dx), RowCopy::whole, 0, ""},
  {26, MEMBER(effector_wall_dy), RowCopy::whole, 0, ""},
  {27, MEMBER(dead_body_next), RowCopy::whole, 0, ""},
  {28, MEMBER(dead_body_limit), RowCopy::whole, 0, ""},
  {29, MEMBER(dead_body_queue), RowCopy::up_to_limit, 0, ""},
  {30, MEMBER(mirrors_in_level), RowCopy::narrower, 0, ""},
  {31, MEMBER(mirror_wall_of), RowCopy::whole, 0, ""},
  {32, MEMBER(mirror_sector_of), RowCopy::whole, 0, ""},
  {33, MEMBER(automap_sectors_seen), RowCopy::whole, 0, ""},
  {34, MEMBER(actor_kind_by_picture), RowCopy::whole, 0, ""},
  {35, MEMBER(user_map_name), RowCopy::whole, 0, ""},
  {36, MEMBER(cloud_count), RowCopy::narrower, 0, ""},
  {37, MEMBER(cloud_sectors), RowCopy::whole, 0, ""},
  {38, MEMBER(cloud_pan_x), RowCopy::whole, 0, ""},
  {39, MEMBER(cloud_pan_y), RowCopy::whole, 0, ""},
  {40, MEMBER(reference_map), RowCopy::whole, 0, ""},
  {41, MEMBER(script_cells), RowCopy::whole, 0, ""},
  {42, MEMBER(actor_code_by_picture), RowCopy::whole, 0, ""},
  {43, MEMBER(actor_reference_bits), RowCopy::file_own, 0,
   "which of the actor records' script references are cells, taken from them at capture"},
  {44, MEMBER(actor_states), RowCopy::whole, 0, ""},
  {45, MEMBER(lockstep_clock), RowCopy::whole, 0, ""},
  {46, MEMBER(sky_tiles_log2), RowCopy::whole, 0, ""},
  {47, MEMBER(sky_tile_offsets), RowCopy::whole, 0, ""},
  {48, MEMBER(sector_anim_count), RowCopy::whole, 0, ""},
  {49, MEMBER(sector_anim_sectors), RowCopy::whole, 0, ""},
  {50, MEMBER(sector_anim_targets), RowCopy::whole, 0, ""},
  {51, MEMBER(sector_anim_goals), RowCopy::whole, 0, ""},
  {52, MEMBER(sector_anim_speeds), RowCopy::whole, 0, ""},
  {53, MEMBER(quake_timer), RowCopy::whole, 0, ""},
  {54, MEMBER(secret_exit_taken), RowCopy::whole, 0, ""},
  {55, MEMBER(secret_level), RowCopy::whole, 0, ""},
  {56, MEMBER(enemy_respawn), RowCopy::whole, 0, ""},
  {57, MEMBER(item_respawn), RowCopy::whole, 0, ""},
  {58, MEMBER(inventory_respawn), RowCopy::whole, 0, ""},
  {59, MEMBER(invulnerable), RowCopy::whole, 0, ""},
  {60, MEMBER(always_run), RowCopy::whole, 0, ""},
  {61, MEMBER(show_crosshair), RowCopy::whole, 0, ""},
  {62, MEMBER(no_enemies), RowCopy::whole, 0, ""},
  {63, MEMBER(return_level), RowCopy::whole, 0, ""},
  {64, MEMBER(return_to_title), RowCopy::whole, 0, ""},
  {65, MEMBER(game_mode), RowCopy::whole, 0, ""},
  {66, MEMBER(show_markers), RowCopy::whole, 0, ""},
  {67, MEMBER(friendly_fire), RowCopy::whole, 0, ""},
  {68, MEMBER(current_camera_sprite), RowCopy::whole, 0, ""},
  {69, MEMBER(first_player), RowCopy::whole, 0, ""},
  {70, MEMBER(chain), RowCopy::part, sizeof(int16_t), "the chain's entries after its count"},
  {71, MEMBER(start_spot_count), RowCopy::whole, 0, ""},
  {72, MEMBER(frag_table), RowCopy::whole, 0, ""},
  {73, MEMBER(random_state), RowCopy::whole, 0, ""},
  {74, MEMBER(tic_random), RowCopy::whole, 0, ""},
  {75, MEMBER(sky_y_scale), RowCopy::whole, 0, ""},
};
// clang-format on
#undef MEMBER
static_assert(std::size(ROWS) == SAVED_GAME_ROWS);
static_assert(std::is_trivially_copyable_v<SavedGame>);

// What is wrong with the row's travel to and from the entry, empty when
// nothing is.
std::string row_fault(const SavedRow& r, const StateEntry& e) {
  switch (r.copy) {
    case RowCopy::narrower:
      if (e.size != sizeof(int32_t) || r.size != sizeof(int16_t)) return "not an int32_t kept in an int16_t";
      return {};
    case RowCopy::part:
      if (r.live_offset + r.size > e.size) return "the part reaches past the entry";
      return {};
    case RowCopy::file_own: return "the file's own row names an entry";
    default:
      if (e.size != r.size) return "the entry's size differs from the row's member";
      return {};
  }
}

// Copies between the entry's storage and the staged member, the member
// the destination when `to_staged`.
void copy_row(const SavedRow& r, const StateEntry& e, uint8_t* staged, bool to_staged) {
  auto* live = static_cast<uint8_t*>(e.address);
  if (r.copy == RowCopy::narrower) {
    if (to_staged) {
      int32_t v = 0;
      std::memcpy(&v, live, sizeof v);
      int16_t narrow = static_cast<int16_t>(v);
      std::memcpy(staged, &narrow, sizeof narrow);
    } else {
      int16_t narrow = 0;
      std::memcpy(&narrow, staged, sizeof narrow);
      int32_t v = narrow;
      std::memcpy(live, &v, sizeof v);
    }
    return;
  }
  size_t n = r.size;
  if (r.copy == RowCopy::up_to_limit && !to_staged) {
    // The queue's records past the loaded limit are no part of the file.
    int16_t limit = 0;
    std::memcpy(&limit, staged - r.offset + offsetof(SavedGame, dead_body_limit), sizeof limit);
    n = std::min(n, sizeof(int16_t) * static_cast<size_t>(std::max<int16_t>(limit, 0)));
  }
  n = std::min(n, e.size - std::min(e.size, r.live_offset));
  if (to_staged) std::memcpy(staged, live + r.live_offset, n);
  else std::memcpy(live + r.live_offset, staged, n);
}

// The header rows the entries hold, and the rows a load installs.
void capture_rows(SavedGame& g) {
  auto* base = reinterpret_cast<uint8_t*>(&g);
  for (const StateEntry& e : state_registry()) {
    if (e.saved != Saved::row) continue;
    const SavedRow& r = ROWS[e.row - 1];
    copy_row(r, e, base + r.offset, true);
  }
}

void install_rows(const SavedGame& g) {
  const auto* base = reinterpret_cast<const uint8_t*>(&g);
  for (const StateEntry& e : state_registry()) {
    if (e.saved != Saved::row || e.row < FIRST_INSTALLED_ROW) continue;
    const SavedRow& r = ROWS[e.row - 1];
    copy_row(r, e, const_cast<uint8_t*>(base + r.offset), false);
  }
}

// A row counter: walks the rows as the writer does and counts them.
class RowCounter {
 public:
  static constexpr bool reading = false;
  bool ok() const { return true; }
  void begin(uint64_t, uint64_t) { ++rows_; }
  template <class T>
  void field(const T&) {}
  void raw(const void*, size_t) {}
  void pad(size_t) {}
  void reference(const ScriptCell&, bool) {}
  void nonzero_reference(const ScriptCell&) {}
  void anim_target(const AnimTarget&, bool) {}
  void end() {}
  int32_t rows() const { return rows_; }

 private:
  int32_t rows_ = 0;
};

}  // namespace

void capture_saved_game(SavedGame& game, const char* name) {
  game.version = SAVE_FORMAT_VERSION;
  // A fixed field: the name NUL-padded, with no terminator when it fills it.
  std::memset(game.name, 0, sizeof game.name);
  std::memcpy(game.name, name, strnlen(name, sizeof game.name));
  capture_picture(game);
  capture_rows(game);
  for (int32_t i = 0; i < MAX_SPRITES; ++i) game.actor_reference_bits[i] = actor_reference_bits_of(i, script_code_end);
}

bool write_saved_game(const SavedGame& game, std::string& out) {
  RowWriter writer(out);
  walk_rows(writer, game, SaveReadExtent::whole);
  return writer.ok();
}

std::string read_saved_game(SavedGame& game, int32_t handle, SaveReadExtent extent) {
  RowReader reader(handle);
  walk_rows(reader, game, extent);
  if (!reader.ok()) return reader.error();
  if (game.version != SAVE_FORMAT_VERSION || extent == SaveReadExtent::header) return {};
  char extra = 0;
  if (group_read(handle, &extra, 1) != 0) return "bytes after the last row";
  return check_saved_game(game);
}

void install_saved_game(const SavedGame& g) {
  install_rows(g);
  // The options chosen for the next level take the values read.
  GameSettings& s = game_settings;
  s.enemy_respawn_choice = s.enemy_respawn;
  s.item_respawn_choice = s.item_respawn;
  s.inventory_respawn_choice = s.inventory_respawn;
  s.no_enemies_choice = s.no_enemies;
  s.game_mode_choice = s.game_mode;
  s.show_markers_choice = s.show_markers;
  s.friendly_fire_choice = s.friendly_fire;
  // What the file has no row for, derived from what it holds or started
  // afresh, so that nothing of the level played before the load stays.
  derive_loaded_state();
}

int32_t saved_game_row_count() {
  RowCounter counter;
  auto game = std::make_unique<SavedGame>();
  game->version = SAVE_FORMAT_VERSION;
  game->dead_body_limit = 1;
  walk_rows(counter, *game, SaveReadExtent::whole);
  return counter.rows();
}

std::string check_saved_game_rows(std::span<const StateEntry> entries) {
  for (size_t i = 0; i < std::size(ROWS); ++i) {
    const SavedRow& r = ROWS[i];
    std::string at = "row " + std::to_string(i + 1) + ": ";
    if (r.row != i + 1) return at + "out of order";
    const StateEntry* named = nullptr;
    for (const StateEntry& e : entries) {
      if (e.saved != Saved::row || e.row != r.row) continue;
      if (named) return at + "named by " + std::string(named->name) + " and " + std::string(e.name);
      named = &e;
    }
    if (r.copy == RowCopy::file_own) {
      if (named) return at + std::string(named->name) + ": " + row_fault(r, *named);
      if (r.note.empty()) return at + "the file's own without a note";
      continue;
    }
    if (!named) return at + "names no entry";
    std::string fault = row_fault(r, *named);
    if (!fault.empty()) return at + std::string(named->name) + ": " + fault;
  }
  for (const StateEntry& e : entries) {
    if (e.saved == Saved::row && (e.row == 0 || e.row > std::size(ROWS)))
      return std::string(e.name) + ": no such row";
  }
  return {};
}

}  // namespace tolmar
