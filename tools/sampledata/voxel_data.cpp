// The sample voxel model, written from the model file format: levels of
// detail one after another, each a 32-bit little-endian byte count and its
// bytes, then a 768-byte palette. A level starts with its size in x, y and z
// and its pivot in x, y and z (32-bit each); here its voxels follow as one
// palette index per voxel, x slowest, then y, then z.
#include "voxel_data.h"

#include <cstdint>
#include <vector>

#include "engine_data.h"

namespace sampledata {

namespace {

void put_i32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// A cube of side n: a lighter frame along its edges over a darker body, its
// pivot at the middle of its base (in 1/256 voxel).
std::vector<uint8_t> cube_level(int32_t n) {
  std::vector<uint8_t> level;
  for (int32_t v : {n, n, n, n * 128, n * 128, n * 256}) put_i32(level, v);
  const uint8_t body = sample_colour(20, 14, 8), edge = sample_colour(52, 44, 30);
  for (int32_t x = 0; x < n; ++x) {
    for (int32_t y = 0; y < n; ++y) {
      for (int32_t z = 0; z < n; ++z) {
        const int32_t outer = (x == 0 || x == n - 1) + (y == 0 || y == n - 1) + (z == 0 || z == n - 1);
        level.push_back(outer >= 2 ? edge : body);
      }
    }
  }
  return level;
}

}  // namespace

void add_voxel_model(GroupWriter& grp) {
  use_sample_palette();
  std::vector<uint8_t> file;
  for (int32_t n : {16, 8, 4}) {
    std::vector<uint8_t> level = cube_level(n);
    put_i32(file, static_cast<int32_t>(level.size()));
    file.insert(file.end(), level.begin(), level.end());
  }
  const auto palette = sample_palette();
  file.insert(file.end(), palette.begin(), palette.end());
  grp.add(SAMPLE_VOXEL_MODEL, std::move(file));
}

}  // namespace sampledata
