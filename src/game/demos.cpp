/*
 * Records the players' inputs into a compressed demo file and opens such files for replay. A
 * recording starts with a header whose record count is 0; inputs gather in demo_buffer, go out a
 * batch at a time, and closing writes the real count over the 0. For playback the header is
 * checked in full before a setting changes, then applied, and a new game starts; read_demo_batch
 * then supplies the records. Both ways share demo_buffer and game_settings.demo_buffer_count,
 * which counts records waiting to be written while recording and records left to play during
 * playback, so the two cannot run at once.
 */
#include "game/demos.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "game/command_line.h"
#include "game/game_settings.h"
#include "game/level_entry.h"
#include "game/level_setup.h"
#include "runtime/blocks.h"
#include "runtime/bytes.h"
#include "runtime/grp.h"

namespace tolmar {

InputRecord demo_buffer[DEMO_BATCH_INPUTS] = {};
// Counts single records, one per player and tick: 3 players over 10 ticks make 30. It becomes the
// count at the front of the file.
int32_t demo_input_total = 0;
std::FILE* demo_file = nullptr;
// A handle of 0 or more means a demo is open; -1 means none is.
int32_t demo_read_handle = -1;
uint8_t demo_number = 1;

namespace {

constexpr char RECORDING_NAME[] = "demo1.dmo";
constexpr int32_t NAMES_BYTES = SETTINGS_PLAYER_ROWS * PLAYER_NAME_SIZE;
constexpr uint8_t MAX_SKILL = 4;

// The demo being played, and those whose records turned out damaged.
std::string playing_name;
// Kept by name until the program ends, so a damaged file is not opened again in this run.
std::vector<std::string> damaged_demos;

// Low byte first whatever the machine: 0x1234 becomes 34 12.
void put_u16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}

void put_bytes(std::vector<uint8_t>& out, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

// Held to at least 1 because it is used as a divisor.
int32_t players_in_demo() { return std::clamp(game_settings.player_count, 1, MAX_PLAYERS); }

// The order and widths here must match the offsets in read_demo_header: count at 0, version at 4,
// five single bytes from 5, two 16-bit values from 10, four 32-bit values from 14, names from 30,
// always_run at 542, map name from 546. A change to one needs the same change in the other.
std::vector<uint8_t> demo_header() {
  const GameSettings& g = game_settings;
  std::vector<uint8_t> h;
  // Holds the place of the record count, which is not known until close_demo_recording.
  put_u32(h, 0);
  h.push_back(DEMO_FORMAT_VERSION);
  for (int32_t v : {g.episode, g.level, g.skill, g.game_mode_choice, g.friendly_fire_choice})
    h.push_back(static_cast<uint8_t>(v));
  put_u16(h, static_cast<uint32_t>(g.player_count));
  put_u16(h, static_cast<uint32_t>(g.no_enemies_choice));
  for (int32_t v : {g.enemy_respawn_choice, g.item_respawn_choice, g.inventory_respawn_choice, g.computer_opponents})
    put_u32(h, static_cast<uint32_t>(v));
  put_bytes(h, g.player_names, NAMES_BYTES);
  put_u32(h, static_cast<uint32_t>(g.always_run));
  put_bytes(h, user_map_name, SETTINGS_TEXT_SIZE);
  // One byte for each player, so the header's length depends on the player count.
  for (int32_t p = 0; p < players_in_demo(); ++p) h.push_back(static_cast<uint8_t>(players[p].aiming_setting));
  return h;
}

// Written byte by byte so that the file does not depend on struct padding or byte order.
// decode_input must mirror it; a move_x of -2 is stored as FE FF.
void encode_input(const InputRecord& r, uint8_t* out) {
  out[0] = static_cast<uint8_t>(r.turn);
  out[1] = static_cast<uint8_t>(r.look);
  out[2] = static_cast<uint8_t>(r.move_x), out[3] = static_cast<uint8_t>(static_cast<uint16_t>(r.move_x) >> 8);
  out[4] = static_cast<uint8_t>(r.move_y), out[5] = static_cast<uint8_t>(static_cast<uint16_t>(r.move_y) >> 8);
  out[6] = r.spare[0], out[7] = r.spare[1];
  for (int32_t i = 0; i < 4; ++i) out[8 + i] = static_cast<uint8_t>(r.buttons >> (8 * i));
}

InputRecord decode_input(const uint8_t* in) {
  InputRecord r{};
  r.turn = static_cast<int8_t>(in[0]);
  r.look = static_cast<int8_t>(in[1]);
  r.move_x = read_le16(in + 2);
  r.move_y = read_le16(in + 4);
  r.spare[0] = in[6], r.spare[1] = in[7];
  r.buttons = read_u32le(in + 8);
  return r;
}

// Ends a recording that can no longer be written: the file stays as far as
// it got, and nothing more is recorded.
void abandon_recording() {
  // The count at the front is not filled in here, so it keeps the 0 written with the header.
  if (demo_file) std::fclose(demo_file);
  demo_file = nullptr;
  game_settings.record_demo_requested = 0;
  game_settings.demo_state = 0;
  std::printf("Demo recording stopped: %s could not be written.\n", RECORDING_NAME);
}

// The buffered records as one batch of whole ticks.
bool write_demo_batch() {
  int32_t per_tick = players_in_demo();
  // Whole ticks alone are written: 8 records of 3 players give 2 ticks, and the last 2 records are
  // dropped.
  int32_t ticks = game_settings.demo_buffer_count / per_tick;
  // The buffer counts as empty from here on, even if the write below fails.
  game_settings.demo_buffer_count = 0;
  if (ticks < 1) return true;
  std::vector<uint8_t> bytes(static_cast<size_t>(ticks * per_tick) * DEMO_INPUT_BYTES);
  for (int32_t i = 0; i < ticks * per_tick; ++i) encode_input(demo_buffer[i], bytes.data() + i * DEMO_INPUT_BYTES);
  // A block element is one tick of all players. read_demo_batch must ask for the same element size
  // and count, which holds because both sides split at demo_batch_capacity.
  return write_compressed_blocks(bytes.data(), static_cast<uint64_t>(per_tick) * DEMO_INPUT_BYTES,
                                 static_cast<uint64_t>(ticks), demo_file)
      .ok();
}

// A map name of the demo must be a plain file name.
bool plain_file_name(const char* name) {
  // An empty name passes; it means that the episode and level choose the map.
  return std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr && std::strcmp(name, "..") != 0 &&
         std::strchr(name, ':') == nullptr;
}

// A short read and an error both fail, since neither returns n.
bool read_exact(int32_t handle, uint8_t* out, int32_t n) { return group_read(handle, out, n) == n; }

void take_demo_header(const DemoHeader& h) {
  GameSettings& g = game_settings;
  // From here the field holds the records still to play; the playback loop takes one off for each
  // record fed to the game.
  g.demo_buffer_count = static_cast<int32_t>(h.inputs);
  g.episode_choice = h.episode, g.level_choice = h.level, g.skill_choice = h.skill;
  g.game_mode_choice = h.game_mode, g.friendly_fire_choice = h.friendly_fire;
  g.player_count = h.player_count, g.no_enemies_choice = h.no_enemies;
  g.enemy_respawn_choice = h.enemy_respawn, g.item_respawn_choice = h.item_respawn;
  g.inventory_respawn_choice = h.inventory_respawn, g.computer_opponents = h.computer_opponents;
  std::memcpy(g.player_names, h.names, NAMES_BYTES);
  g.always_run = h.always_run;
  std::memcpy(user_map_name, h.map_name, SETTINGS_TEXT_SIZE);
  // A named map takes the place of the header's episode and level.
  if (user_map_name[0] != '\0') {
    g.level_choice = USER_MAP_LEVEL;
    g.episode_choice = 0;
  }
  for (int32_t p = 0; p < h.player_count; ++p)
    players[p].aiming_setting = static_cast<int32_t>((players[p].aiming_setting & ~0xFF) | h.aiming[p]);
}

// Cheats and views that would change the replay.
void clear_replay_changers() {
  GameSettings& g = game_settings;
  g.show_full_map = g.money_cheat = g.return_to_title = g.invulnerable = 0;
  g.map_mode = g.map_scroll = g.no_clip = 0;
  g.always_run = 0;
  g.paused = 0;
  g.draw_player_weapons = 0;
}

// Why the header's game cannot be started here: a level outside the tables,
// a skill outside 0..4, or a map that is not in the data. Empty when it can.
std::string level_problem(const DemoHeader& h) {
  // Bounded by the field's size, so the length is right even without a terminator.
  std::string map(h.map_name, strnlen(h.map_name, sizeof h.map_name));
  if (h.skill > MAX_SKILL) return "episode, level or skill out of range";
  if (map.empty()) {
    // Must come before the table lookup, whose index is episode * LEVELS_PER_VOLUME + level. With
    // a named map the two are not checked, as take_demo_header replaces them.
    if (h.episode >= VOLUME_COUNT || h.level >= LEVELS_PER_VOLUME) return "episode, level or skill out of range";
    const char* file = level_map_files[h.episode * LEVELS_PER_VOLUME + h.level];
    map.assign(file, strnlen(file, LEVEL_FILE_BYTES));
    if (map.empty()) return "no map for episode " + std::to_string(h.episode) + " level " + std::to_string(h.level);
  }
  // Opened just to learn that the map exists, and closed again at once.
  int32_t handle = group_open_file(map.c_str(), 0);
  if (handle < 0) return "map " + map + " not found";
  group_close_file(handle);
  return {};
}

std::string demo_name(int32_t number) {
  // The file named by "/d" stands in for demo 1; the other numbers keep their built-in names.
  if (number == 1 && demo_file_name[0] != '\0') return demo_file_name;
  // 3 gives "demo3.dmo" and 10 gives "demox.dmo", so the number stays one character long.
  char digit = number == 10 ? 'x' : static_cast<char>('0' + number % 10);
  return std::string("demo") + digit + ".dmo";
}

}  // namespace

std::string read_demo_header(int32_t handle, DemoHeader& h) {
  uint8_t b[DEMO_HEADER_BYTES];
  if (!read_exact(handle, b, DEMO_HEADER_BYTES)) return "short header";
  h.inputs = read_u32le(b);
  h.version = b[4];
  if (h.version != DEMO_FORMAT_VERSION) return "version " + std::to_string(h.version);
  h.episode = b[5], h.level = b[6], h.skill = b[7], h.game_mode = b[8], h.friendly_fire = b[9];
  h.player_count = read_u16le(b + 10), h.no_enemies = read_u16le(b + 12);
  h.enemy_respawn = read_le32(b + 14), h.item_respawn = read_le32(b + 18);
  h.inventory_respawn = read_le32(b + 22), h.computer_opponents = read_le32(b + 26);
  std::memcpy(h.names, b + 30, NAMES_BYTES);
  h.always_run = read_le32(b + 542);
  std::memcpy(h.map_name, b + 546, SETTINGS_TEXT_SIZE);
  // Checked before the count is used below as a read length and as a divisor.
  if (h.player_count < 1 || h.player_count > MAX_PLAYERS) return "player count " + std::to_string(h.player_count);
  if (!read_exact(handle, h.aiming, h.player_count)) return "short header";
  for (const auto& name : h.names)
    if (!std::memchr(name, 0, PLAYER_NAME_SIZE)) return "a player name is not terminated";
  if (!std::memchr(h.map_name, 0, SETTINGS_TEXT_SIZE) || !plain_file_name(h.map_name)) return "bad map name";
  // The count must fit the signed demo_buffer_count and make whole ticks: 10 records for 4 players
  // leave 2 over and are refused. A count of 0 passes.
  if (h.inputs > static_cast<uint32_t>(INT32_MAX) || h.inputs % h.player_count != 0) return "bad record count";
  return {};
}

// The most records that fit the buffer in whole ticks. If the buffer held 100, 3 players would get
// 99, so no tick is split between two batches.
int32_t demo_batch_capacity(int32_t player_count) {
  int32_t per_tick = std::clamp(player_count, 1, MAX_PLAYERS);
  return DEMO_BATCH_INPUTS / per_tick * per_tick;
}

void open_demo_for_recording() {
  if (game_settings.demo_state == DEMO_PLAYING) close_demo_playback();
  if (demo_file) std::fclose(demo_file);
  // "wb" empties an existing file of that name, so a new recording replaces the last one.
  demo_file = std::fopen(RECORDING_NAME, "wb");
  demo_input_total = 0;
  game_settings.demo_buffer_count = 0;
  if (!demo_file) {
    game_settings.demo_state = 0;
    return;
  }
  std::vector<uint8_t> header = demo_header();
  if (std::fwrite(header.data(), 1, header.size(), demo_file) != header.size()) abandon_recording();
}

void record_demo_inputs() {
  if (game_settings.demo_state != DEMO_RECORDING || !demo_file) return;
  GameSettings& g = game_settings;
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    // Tested before each store so that the index cannot pass the end of demo_buffer.
    if (g.demo_buffer_count >= DEMO_BATCH_INPUTS) break;
    demo_buffer[g.demo_buffer_count++] = current_inputs[p];
    demo_input_total += 1;
  }
  // Written as soon as the last whole tick is in, which makes room for the next call's records.
  if (g.demo_buffer_count >= demo_batch_capacity(g.player_count) && !write_demo_batch()) abandon_recording();
}

void close_demo_recording() {
  if (game_settings.demo_state != DEMO_RECORDING || !demo_file) return;
  // Writes the last, partly filled batch; an empty buffer counts as success.
  bool ok = game_settings.demo_buffer_count <= 0 || write_demo_batch();
  uint8_t count[4];
  for (int32_t i = 0; i < 4; ++i) count[i] = static_cast<uint8_t>(static_cast<uint32_t>(demo_input_total) >> (8 * i));
  // Comes after the last batch, because it moves the file position back to the start.
  ok = ok && std::fseek(demo_file, 0, SEEK_SET) == 0 && std::fwrite(count, 1, 4, demo_file) == 4;
  // fclose stands first so that the file is closed even after an earlier failure. Its result
  // counts too, since buffered bytes may fail to reach the disk at that moment.
  ok = std::fclose(demo_file) == 0 && ok;
  demo_file = nullptr;
  game_settings.record_demo_requested = 0;
  game_settings.demo_state = 0;
  if (!ok) std::printf("Demo recording stopped: %s could not be written.\n", RECORDING_NAME);
}

void close_demo_playback() {
  if (demo_read_handle >= 0) group_close_file(demo_read_handle);
  demo_read_handle = -1;
}

// Returns 1 with the demo open and its game started, or 0. The demo open before is closed even
// when the new one cannot be played, but settings change only once the header and level checks
// pass.
int32_t open_demo_for_playback(int32_t number) {
  if (number < 0 || number > 10) return 0;
  close_demo_playback();
  const std::string name = demo_name(number);
  // A demo found damaged was said so once; it is passed over since.
  if (std::find(damaged_demos.begin(), damaged_demos.end(), name) != damaged_demos.end()) return 0;
  int32_t handle = group_open_file(name.c_str(), 0);
  if (handle < 0) return 0;
  DemoHeader header;
  std::string error = read_demo_header(handle, header);
  if (error.empty()) error = level_problem(header);
  if (!error.empty()) {
    std::printf("Demo %s not played: %s.\n", name.c_str(), error.c_str());
    group_close_file(handle);
    return 0;
  }
  // The handle now stands just past the header, where the first batch begins.
  demo_read_handle = handle;
  playing_name = name;
  // The order counts: the header fills the choice fields, which start_new_game then receives.
  take_demo_header(header);
  clear_replay_changers();
  start_new_game(static_cast<uint8_t>(game_settings.episode_choice), static_cast<uint8_t>(game_settings.level_choice),
                 static_cast<uint8_t>(game_settings.skill_choice));
  return 1;
}

// Does not close the demo: the playback loop sets the remaining count to 0 and closes it on its
// next frame. Without an open demo playing_name may be an older one, hence the first test.
void set_aside_damaged_demo() {
  if (demo_read_handle < 0) return;
  if (std::find(damaged_demos.begin(), damaged_demos.end(), playing_name) != damaged_demos.end()) return;
  std::printf("Demo %s stopped: its records are damaged; it is not played again.\n", playing_name.c_str());
  damaged_demos.push_back(playing_name);
}

bool read_demo_batch(InputRecord* records, int32_t count) {
  int32_t per_tick = std::clamp(game_settings.player_count, 1, MAX_PLAYERS);
  // A count below one tick fails; a larger one is cut to whole ticks, so records needs room for
  // count entries at most.
  int32_t ticks = count / per_tick;
  if (demo_read_handle < 0 || ticks < 1) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(ticks * per_tick) * DEMO_INPUT_BYTES);
  Status read = read_compressed_blocks_group(bytes.data(), static_cast<uint64_t>(per_tick) * DEMO_INPUT_BYTES,
                                             static_cast<uint64_t>(ticks), demo_read_handle);
  if (!read) return false;
  // Decoded after the whole batch was read, so a failed read leaves records untouched.
  for (int32_t i = 0; i < ticks * per_tick; ++i) records[i] = decode_input(bytes.data() + i * DEMO_INPUT_BYTES);
  return true;
}

}  // namespace tolmar
