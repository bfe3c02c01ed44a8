#include "game/state_log.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "engine/engine_math.h"
#include "engine/world.h"
#include "game/game_session.h"
#include "game/state_hasher.h"
#include "game/state_registry.h"
#include "player/frags.h"

namespace tolmar {

namespace {

std::FILE* STATE_LOG = nullptr;
bool STATE_LOG_OPENED = false;
std::optional<int32_t> TICK_LIMIT;

std::optional<int32_t> FORCED_DIFFERENCE_TICK;
std::vector<int32_t> TEST_EXIT_TICKS;
// A sector's low tag that ends the level when a player stands in it.
constexpr uint16_t LEVEL_END_LOTAG = 65535;

std::optional<int32_t> read_tick_number(const char* name) {
  const char* text = std::getenv(name);
  if (!text || *text == '\0') return std::nullopt;
  char* end = nullptr;
  // 64 bits on every machine: a number past 32 bits is refused alike.
  long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || value < 0 || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Ticks separated by commas; none at all when one of them is no tick.
std::vector<int32_t> read_tick_list(const char* name) {
  const char* text = std::getenv(name);
  std::vector<int32_t> ticks;
  if (!text || *text == '\0') return ticks;
  for (const char* at = text;;) {
    char* end = nullptr;
    long long value = std::strtoll(at, &end, 10);
    if (end == at || value < 0 || value > INT32_MAX || (*end != ',' && *end != '\0')) return {};
    ticks.push_back(static_cast<int32_t>(value));
    if (*end == '\0') return ticks;
    at = end + 1;
  }
}

}  // namespace

uint64_t simulation_state_hash() {
  StateHasher f;
  hash_registered_state(f);
  return f.result();
}

uint64_t world_hash() {
  StateHasher f;
  hash_world_state(f);
  return f.result();
}

void open_state_log() {
  if (STATE_LOG_OPENED) return;
  STATE_LOG_OPENED = true;
  TICK_LIMIT = read_tick_number("TOLMAR_TICK_LIMIT");
  FORCED_DIFFERENCE_TICK = read_tick_number("TOLMAR_FORCE_DIFFERENCE");
  read_test_exit_switch();
  const char* file = std::getenv("TOLMAR_STATELOG");
  if (!file || *file == '\0') return;
  STATE_LOG = std::fopen(file, "w");
  if (!STATE_LOG) std::fprintf(stderr, "statelog: cannot write %s\n", file);
}

namespace {

// "frag KILLER VICTIM" for every kill the tick counted, so that a reader
// of the log sees the score without the hash's help.
void log_new_frags() {
  static int16_t seen[MAX_PLAYERS][MAX_PLAYERS] = {};
  for (int32_t killer = 0; killer < MAX_PLAYERS; ++killer) {
    for (int32_t victim = 0; victim < MAX_PLAYERS; ++victim) {
      int16_t now = frag_table[killer][victim];
      // A level's start clears the table.
      for (int32_t k = seen[killer][victim]; k < now; ++k) {
        std::fprintf(STATE_LOG, "# frag %" PRId32 " %" PRId32 "\n", killer, victim);
      }
      seen[killer][victim] = now;
    }
  }
}

// "health PLAYER H" for every player of the chain whose sprite's health is
// not what his last line said, and for all of them on a level's first tick:
// a reader sees the wounds, the deaths and the health each level starts with.
void log_health() {
  static int32_t logged[MAX_PLAYERS] = {};
  int32_t walked = 0;
  for (int16_t n = first_player; valid_player(n) && walked < MAX_PLAYERS; n = next_player_in_chain(n), ++walked) {
    int16_t sprite = players[n].sprite;
    if (sprite < 0 || sprite >= MAX_SPRITES) continue;
    int32_t health = sprites[sprite].extra;
    if (tics_run != 1 && health == logged[n]) continue;
    logged[n] = health;
    std::fprintf(STATE_LOG, "# health %d %" PRId32 "\n", n, health);
  }
}

}  // namespace

void log_tick_state() {
  if (!STATE_LOG) return;
  log_new_frags();
  log_health();
  std::fprintf(STATE_LOG, "%" PRId32 " %016" PRIx64 "\n", tics_run, simulation_state_hash());
  std::fflush(STATE_LOG);
}

void log_state_event(const std::string& text) {
  if (!STATE_LOG) return;
  std::fprintf(STATE_LOG, "# %s\n", text.c_str());
  std::fflush(STATE_LOG);
}

std::optional<int32_t> tick_limit() { return TICK_LIMIT; }

void apply_forced_difference() {
  if (!FORCED_DIFFERENCE_TICK || tics_run != *FORCED_DIFFERENCE_TICK) return;
  // The generator's low bits go into the next sync byte.
  random_state ^= 0x5Au;
  log_state_event("forced difference");
}

void read_test_exit_switch() { TEST_EXIT_TICKS = read_tick_list("TOLMAR_TEST_EXIT"); }

void apply_test_exit() {
  int32_t level = game_settings.level;
  if (level < 0 || static_cast<size_t>(level) >= TEST_EXIT_TICKS.size() || tics_run != TEST_EXIT_TICKS[level]) return;
  if (!valid_player(first_player)) return;
  int16_t sector = players[first_player].current_sector;
  if (sector < 0 || sector >= sector_count) return;
  // The player's use action of the next tick finds the place and ends the
  // level for every player, as a map's own level-end sector does.
  sectors[sector].lotag = static_cast<int16_t>(LEVEL_END_LOTAG);
  log_state_event("test exit");
}

}  // namespace tolmar
