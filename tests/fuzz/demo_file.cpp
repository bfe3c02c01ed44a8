// Demo files as the title loop plays them: the header checked, then the
// records batch by batch as the playback asks for them. A header is played
// only with a player count of 1..16, terminated names and a plain map name;
// a damaged batch ends the demo, never the program.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "game/demos.h"
#include "runtime/blocks.h"
#include "runtime/grp.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr char NAME[] = "fuzz.dmo";

// A header of the player count and record count, then one batch.
Bytes demo_bytes(uint32_t players, uint32_t ticks) {
  Bytes out;
  put_u32(out, players * ticks);
  out.push_back(DEMO_FORMAT_VERSION);
  out.insert(out.end(), 5, 0);
  put_u16(out, players);
  out.resize(DEMO_HEADER_BYTES + players, 0);
  std::vector<uint8_t> records(players * ticks * DEMO_INPUT_BYTES);
  for (size_t i = 0; i < records.size(); ++i) records[i] = static_cast<uint8_t>(i * 7);
  std::string blocks;
  FUZZ_CHECK(write_compressed_blocks(records.data(), players * DEMO_INPUT_BYTES, ticks, blocks).ok());
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ensure_block_cache();
  place_input(NAME, std::span(data, size));
  int32_t handle = group_open_file(NAME, 0);
  FUZZ_CHECK(handle >= 0);
  DemoHeader header;
  if (!read_demo_header(handle, header).empty()) {
    group_close_file(handle);
    return 0;
  }
  FUZZ_CHECK(header.player_count >= 1 && header.player_count <= 16 && header.inputs % header.player_count == 0);
  demo_read_handle = handle;
  game_settings.player_count = header.player_count;
  int32_t left = static_cast<int32_t>(header.inputs);
  const int32_t capacity = demo_batch_capacity(header.player_count);
  while (left > 0) {
    int32_t count = std::min(left, capacity);
    if (!read_demo_batch(demo_buffer, count)) break;
    left -= count;
  }
  close_demo_playback();
  FUZZ_CHECK(demo_read_handle == -1);
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  ensure_block_cache();
  seeds.add("one-player", demo_bytes(1, 90));
  seeds.add("three-players", demo_bytes(3, 40));
  seeds.add("twelve-players", demo_bytes(12, 220));
}
