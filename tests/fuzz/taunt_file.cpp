// The taunt-sound lump file as the game reads it at start-up, from a loose
// file. The reader either names a fault and gives no lumps, or gives the
// header's count of lumps, each inside the file; the loaded lumps then read
// back byte for byte as the taunts fetch them into the cache.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "gamesound/taunts.h"
#include "runtime/bytes.h"
#include "runtime/cache.h"
#include "runtime/rt.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr char NAME[] = "FUZZ.VRK";

void fresh_cache(size_t largest) {
  static std::vector<uint8_t> block;
  // Room for every playable lump pinned at once, each as large as the file.
  block.assign((largest + 16) * TAUNT_LOCK_COUNT + 4096, 0);
  cache_init(block.data(), static_cast<int32_t>(block.size()));
}

TauntDirectory read_directory() {
  int32_t fd = rt_open(NAME, RT_READ);
  FUZZ_CHECK(fd >= 0);
  TauntDirectory directory = read_taunt_directory(fd, NAME);
  FUZZ_CHECK(rt_close(fd) == 0);
  return directory;
}

void check_lumps_as_taunts(std::span<const uint8_t> file, const TauntDirectory& directory) {
  start_taunt_sounds(NAME);
  FUZZ_CHECK(numlumps == static_cast<int32_t>(directory.lumps.size()));
  for (int32_t n = 1; n < std::min(numlumps, TAUNT_LOCK_COUNT); ++n) {
    const TauntLump& lump = taunt_lumps[n];
    FUZZ_CHECK(std::memcmp(lump.name, directory.lumps[n].name, TAUNT_NAME_BYTES) == 0);
    uint8_t* data = VRK_GetSound(n - 1);
    FUZZ_CHECK(VRK_SoundLength(n - 1) == lump.size);
    FUZZ_CHECK(lump.size == 0 || std::memcmp(data, file.data() + lump.position, lump.size) == 0);
    FUZZ_CHECK(taunt_cache_locks[n] == CACHE_PINNED_LOCK);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  write_file(NAME, file);
  TauntDirectory directory = read_directory();
  if (directory.fault != TauntFault::none) {
    FUZZ_CHECK(directory.lumps.empty() && !directory.error.empty());
    return 0;
  }
  FUZZ_CHECK(size >= TAUNT_HEADER_BYTES && std::memcmp(data, "IWAD", 4) == 0);
  FUZZ_CHECK(directory.lumps.size() == static_cast<size_t>(read_le32(data + 4)));
  for (const TauntLump& lump : directory.lumps)
    FUZZ_CHECK(lump.position >= 0 && lump.size >= 0 && size_t(lump.position) + size_t(lump.size) <= size);
  fresh_cache(size);
  check_lumps_as_taunts(file, directory);
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  Bytes sample = read_file(std::string(TOLMAR_SAMPLE_DIR) + "/BRAX.VRK");
  if (!sample.empty()) seeds.add("sample", sample);
  // Two lumps, one of them empty, and a name of all eight letters.
  Bytes small{'I', 'W', 'A', 'D'};
  put_u32(small, 2);
  put_u32(small, 16);
  small.insert(small.end(), {'d', 'a', 't', 'a'});
  for (uint32_t v : {12u, 4u}) put_u32(small, v);
  small.insert(small.end(), {'L', 'U', 'M', 'P', 'N', 'A', 'M', 'E'});
  for (uint32_t v : {16u, 0u}) put_u32(small, v);
  small.insert(small.end(), {'E', 'M', 'P', 'T', 'Y', 0, 0, 0});
  seeds.add("two-lumps", small);
}
