#include "game/level_entry.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "engine/mapfile.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "game/game_settings.h"
#include "game/level_scan.h"
#include "game/player_resets.h"
#include "player/sector_anims.h"

namespace tolmar {

namespace {

// A name of the data folder or the archive: no folder part, whoever named it.
bool plain_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace

std::string level_map_name() {
  const GameSettings& g = game_settings;
  if (user_map_name[0] != '\0' && g.level_choice == USER_MAP_LEVEL && g.episode_choice == 0) {
    return std::string(user_map_name, strnlen(user_map_name, sizeof user_map_name));
  }
  if (g.episode < 0 || g.episode >= VOLUME_COUNT || g.level < 0 || g.level >= LEVELS_PER_VOLUME) return "";
  const char* file = level_map_files[g.episode * LEVELS_PER_VOLUME + g.level];
  return std::string(file, strnlen(file, LEVEL_FILE_BYTES));
}

bool enter_level_map(const char* map_name, uint8_t entry_flags) {
  std::string name = map_name ? map_name : "";
  PlayerState& p0 = players[0];
  if (!plain_file_name(name) || load_map(name.data(), &p0.x, &p0.y, &p0.z, &p0.yaw, &p0.current_sector) != 0) {
    return false;
  }
  if (p0.current_sector < 0 || p0.current_sector >= sector_count) return false;
  // Whatever the last level left in the actor records, this one starts the same.
  std::memset(actor_states, 0, sizeof actor_states);
  std::fill(std::begin(tiles_drawn_bits), std::end(tiles_drawn_bits), 0);
  scan_level_objects(entry_flags);
  align_warp_elevators();
  place_player_sprites(entry_flags);
  return true;
}

}  // namespace tolmar
