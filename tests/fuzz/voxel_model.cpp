// Voxel model files as the engine reads them, by name through the group
// layer. A refused file leaves the model as it was; an accepted one holds
// the file's levels in order, each a copy of its bytes lying before the
// file's palette, with a header whose sizes are above 0.
#include <cstring>
#include <vector>

#include "engine/voxels.h"
#include "fuzz_support.h"
#include "runtime/bytes.h"
#include "runtime/cache.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr int32_t MODEL = 3;
constexpr int32_t CACHE_BYTES = 8 << 20;

struct Levels {
  uint8_t* at[VOXEL_LEVELS];
  int32_t bytes[VOXEL_LEVELS];
  bool operator==(const Levels& o) const {
    return std::memcmp(at, o.at, sizeof at) == 0 && std::memcmp(bytes, o.bytes, sizeof bytes) == 0;
  }
};

Levels current() {
  Levels l;
  for (int32_t k = 0; k < VOXEL_LEVELS; ++k) {
    l.at[k] = voxel_levels[MODEL][k];
    l.bytes[k] = voxel_level_bytes(MODEL, k);
  }
  return l;
}

void set_up_once() {
  static bool ready = [] {
    static std::vector<uint8_t> block(CACHE_BYTES);
    cache_init(block.data(), CACHE_BYTES);
    reset_voxel_levels();
    return true;
  }();
  (void)ready;
}

// The levels match the file: consecutive from its start, each after its
// byte count, all before the palette.
void check_levels(std::span<const uint8_t> file) {
  FUZZ_CHECK(file.size() >= VOXEL_PALETTE_BYTES + 4);
  const size_t end = file.size() - VOXEL_PALETTE_BYTES;
  size_t at = 0;
  int32_t k = 0;
  for (; k < VOXEL_LEVELS && voxel_levels[MODEL][k]; ++k) {
    const int32_t n = voxel_level_bytes(MODEL, k);
    FUZZ_CHECK(at + 4 <= end && read_le32(file.data() + at) == n);
    at += 4;
    FUZZ_CHECK(n >= VOXEL_LEVEL_HEADER_BYTES && at + static_cast<size_t>(n) <= end);
    FUZZ_CHECK(std::memcmp(voxel_levels[MODEL][k], file.data() + at, static_cast<size_t>(n)) == 0);
    for (int32_t d = 0; d < 3; ++d) FUZZ_CHECK(read_le32(voxel_levels[MODEL][k] + 4 * d) > 0);
    at += static_cast<size_t>(n);
  }
  FUZZ_CHECK(k >= 1);
  // Reading stops at the palette or after the last level of detail.
  FUZZ_CHECK(k == VOXEL_LEVELS || at >= end);
  for (; k < VOXEL_LEVELS; ++k) FUZZ_CHECK(voxel_levels[MODEL][k] == nullptr && voxel_level_bytes(MODEL, k) == 0);
  int32_t pivot = 0;
  FUZZ_CHECK(voxel_model_z_pivot(MODEL, pivot));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_up_once();
  std::span<const uint8_t> file(data, size);
  place_input("fuzz.vox", file);
  const Levels before = current();
  load_voxel_model(MODEL, "fuzz.vox");
  if (current() == before) return 0;
  check_levels(file);
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add_sample_members(".VOX");
  // One level of 1 x 1 x 1 voxels and the palette.
  Bytes one;
  for (uint32_t v : {25u, 1u, 1u, 1u, 128u, 128u, 256u}) put_u32(one, v);
  one.push_back(4);
  one.resize(one.size() + VOXEL_PALETTE_BYTES, 0);
  seeds.add("one-voxel", one);
}
