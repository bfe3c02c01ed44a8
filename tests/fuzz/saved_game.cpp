// Saved games as a load reads them: every row through the block reader into
// the staging copy, then the whole copy checked. A refused file names its
// fault; an accepted one writes and reads back as the same copy, and a
// load of it would find every index inside its table.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "game/save_file.h"
#include "runtime/grp.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr char NAME[] = "game0.sav";

std::string read_copy(SavedGame& game) {
  int32_t handle = group_open_file(NAME, 0);
  FUZZ_CHECK(handle >= 0);
  std::string error = read_saved_game(game, handle, SaveReadExtent::whole);
  group_close_file(handle);
  return error;
}

// A game of nothing: no world, one player, a script of one cell.
Bytes empty_game_bytes() {
  ensure_block_cache();
  auto game = std::make_unique<SavedGame>();
  std::memset(game.get(), 0, sizeof(SavedGame));
  game->version = SAVE_FORMAT_VERSION;
  game->player_count = 1;
  game->reference_map[0] = 1;
  game->script_cells[0] = 2;
  game->chain[0] = -1;
  game->players[0].sprite = 0;
  game->dead_body_limit = 4;
  game->sprites[0].statnum = game->sprites[0].sector_index = FREE_LIST;
  for (int32_t i = 0; i < MAX_SPRITES; ++i) {
    game->sprites[i].statnum = game->sprites[i].sector_index = FREE_LIST;
    game->sector_list_prev[i] = game->status_list_prev[i] = static_cast<int16_t>(i - 1);
    game->sector_list_next[i] = game->status_list_next[i] = static_cast<int16_t>(i + 1 < MAX_SPRITES ? i + 1 : -1);
  }
  for (int16_t& h : game->sector_list_head) h = -1;
  for (int16_t& h : game->status_list_head) h = -1;
  game->sector_list_head[FREE_LIST] = game->status_list_head[FREE_LIST] = 0;
  std::string bytes;
  FUZZ_CHECK(write_saved_game(*game, bytes));
  return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ensure_block_cache();
  place_input(NAME, std::span(data, size));
  auto game = std::make_unique<SavedGame>();
  std::string error = read_copy(*game);
  if (!error.empty() || game->version != SAVE_FORMAT_VERSION) return 0;
  FUZZ_CHECK(check_saved_game(*game).empty());
  std::string bytes;
  FUZZ_CHECK(write_saved_game(*game, bytes));
  write_file(NAME, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  reset_group_layer();
  auto again = std::make_unique<SavedGame>();
  FUZZ_CHECK(read_copy(*again).empty());
  std::string twice;
  FUZZ_CHECK(write_saved_game(*again, twice));
  FUZZ_CHECK(twice == bytes);
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  Bytes empty = empty_game_bytes();
  seeds.add("empty-game", empty);
  seeds.add("cut-game", Bytes(empty.begin(), empty.begin() + static_cast<std::ptrdiff_t>(empty.size() / 2)));
}
