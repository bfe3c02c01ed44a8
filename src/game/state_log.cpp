#include "game/state_log.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "actors/actors.h"
#include "actors/effectors.h"
#include "actors/game_settings.h"
#include "actors/input_record.h"
#include "actors/player_record.h"
#include "actors/shade_cyclers.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/world.h"
#include "game/game_session.h"
#include "game/game_tick.h"
#include "player/frags.h"
#include "player/sector.h"
#include "player/sector_anims.h"
#include "view/automap.h"

namespace tolmar {

namespace {

// A 64-bit hash over 8-byte little-endian words, so that a large table costs
// an eighth of a byte-wise hash; the same on every machine.
class StateHasher {
 public:
  void bytes(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (; n >= 8; p += 8, n -= 8) mix(load_word(p));
    mix(load_tail(p, n) ^ (static_cast<uint64_t>(n) << 56));
  }
  template <typename T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  uint64_t result() const {
    uint64_t h = h_;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
  }

 private:
  // The bytes as a little-endian number whatever the machine.
  static uint64_t load_word(const uint8_t* p) {
    uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
  }
  static uint64_t load_tail(const uint8_t* p, size_t n) {
    uint64_t w = 0;
    for (size_t i = 0; i < n; ++i) w |= static_cast<uint64_t>(p[i]) << (8 * i);
    return w;
  }
  void mix(uint64_t w) {
    h_ ^= w * 0x9E3779B97F4A7C15ull;
    h_ = ((h_ << 29) | (h_ >> 35)) * 0xBF58476D1CE4E5B9ull;
  }
  uint64_t h_ = 0x243F6A8885A308D3ull;
};

std::FILE* STATE_LOG = nullptr;
bool STATE_LOG_OPENED = false;
std::optional<int32_t> TICK_LIMIT;

void hash_tick_values(StateHasher& f) {
  f.value(random_state);
  f.value(tic_random);
  f.value(quake_timer);
  // Not the conveyors' push: it is this machine's local player's, and it
  // reaches the other machines inside his next input record.
  f.value(tics_run);
  f.value(lockstep_clock);
  f.value(tick_parity);
  f.value(game_start_timer);
  f.value(frag_limit_winner);
  f.value(save_request);
  f.value(sector_anim_count);
  f.value(game_settings.paused);
  f.value(game_settings.player_count);
  f.value(connection_list);
  f.value(first_player);
  f.value(current_inputs);
}

// The sector module's moving values and flickering walls; the targets as
// the offsets saved games store, the records' padding left out.
void hash_sector_module(StateHasher& f) {
  int32_t anims = std::clamp<int32_t>(sector_anim_count, 0, MAX_SECTOR_ANIMS);
  for (int32_t i = 0; i < anims; ++i) {
    f.value(anim_target_offset(sector_anim_targets[i]));
    f.value(sector_anim_sectors[i]);
    f.value(sector_anim_goals[i]);
    f.value(sector_anim_speeds[i]);
  }
  int32_t animated = std::clamp<int32_t>(animated_wall_count, 0, MAX_ANIMATED_WALLS);
  f.value(animated_wall_count);
  for (int32_t i = 0; i < animated; ++i) {
    f.value(animated_walls[i].wall);
    f.value(animated_walls[i].tag);
  }
  f.value(current_camera_sprite);
  f.value(mute_next_sector_sound);
  int32_t cyclers = std::clamp<int32_t>(shade_cycler_count, 0, MAX_SHADE_CYCLERS);
  f.value(shade_cycler_count);
  f.bytes(shade_cyclers, sizeof(ShadeCycler) * static_cast<size_t>(cyclers));
}

bool cloud_sector(int16_t s) {
  const int16_t* first = cloud_sectors;
  const int16_t* end = first + std::clamp<int32_t>(cloud_count, 0, MAX_CLOUD_SECTORS);
  return std::find(first, end, s) != end;
}

// What the presentation writes each frame is left out, so that the log does
// not depend on how many frames were drawn: the pans of the cloud ceilings.
void hash_world(StateHasher& f) {
  for (int16_t s = 0; s < sector_count; ++s) {
    Sector sector = sectors[s];
    if (cloud_sector(s)) sector.ceiling_pan_x = sector.ceiling_pan_y = 0;
    f.value(sector);
  }
  f.bytes(walls, sizeof(Wall) * static_cast<size_t>(std::max<int16_t>(wall_count_total, 0)));
}

void hash_sprite_lists(StateHasher& f) {
  f.value(sector_list_head);
  f.value(sector_list_prev);
  f.value(sector_list_next);
  f.value(status_list_head);
  f.value(status_list_prev);
  f.value(status_list_next);
}

void hash_sprites(StateHasher& f) {
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    if (sprites[i].statnum == FREE_LIST) continue;
    const ActorState& a = actor_states[i];
    f.value(i);
    f.value(sprites[i]);
    // Field by field: the record has a padding byte after its first field,
    // and the picture the view last drew is the presentation's.
    f.value(a.floor_probe_countdown);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&a);
    f.bytes(b + offsetof(ActorState, hit_weapon_picture),
            offsetof(ActorState, shown_picture) - offsetof(ActorState, hit_weapon_picture));
    f.bytes(b + offsetof(ActorState, sleep_timer), sizeof(ActorState) - offsetof(ActorState, sleep_timer));
  }
  int32_t offsets = std::clamp<int32_t>(spawn_serial, 0, EFFECTOR_OFFSET_COUNT);
  f.bytes(effector_wall_dx, sizeof(int32_t) * static_cast<size_t>(offsets));
  f.bytes(effector_wall_dy, sizeof(int32_t) * static_cast<size_t>(offsets));
}

// The game's count of its voices, without the heard voices' handles, which
// belong to this machine's audio output alone.
void hash_sound_voices(StateHasher& f) {
  for (int32_t n = 0; n < SOUND_COUNT; ++n) {
    if (sound_cache[n].playing == 0) continue;
    f.value(n);
    f.value(sound_cache[n].playing);
    for (int32_t k = 0; k < sound_cache[n].playing; ++k) {
      f.value(sound_sprite_voices[n][k].sprite);
      f.value(sound_sprite_voices[n][k].ticks_left);
    }
  }
  f.value(ambient_sounds_started);
}

// Fields that each machine keeps for itself and the simulation never reads:
// its own flow through the menus and levels, the quotes on its own screen,
// its own sound voices, the map zoom and the view from behind of its own
// keys, and the kills that a shot-down flyer counts for the machine's own
// player.
PlayerState without_machine_fields(const PlayerState& player) {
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
  for (int16_t n = first_player; valid_player(n) && walked < MAX_PLAYERS; n = next_player_in_chain(n), ++walked) {
    const PlayerState p = without_machine_fields(players[n]);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
    const size_t visibility = offsetof(PlayerState, visibility);
    f.bytes(b, visibility);
    f.bytes(b + visibility + sizeof p.visibility, PLAYER_RUN_LOCAL_OFFSET - visibility - sizeof p.visibility);
    f.bytes(b + PLAYER_RUN_LOCAL_OFFSET + PLAYER_RUN_LOCAL_BYTES,
            sizeof(PlayerState) - PLAYER_RUN_LOCAL_OFFSET - PLAYER_RUN_LOCAL_BYTES);
  }
}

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
  hash_tick_values(f);
  hash_world(f);
  hash_sprite_lists(f);
  hash_sprites(f);
  hash_sound_voices(f);
  hash_players(f);
  hash_sector_module(f);
  return f.result();
}

uint64_t world_hash() {
  StateHasher f;
  hash_world(f);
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
