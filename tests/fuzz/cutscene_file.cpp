// Cut-scene files as the player decodes them: a refused file sets nothing
// up; an accepted one brings the image to frame after frame, or stops at a
// bad record, and never touches the state beyond the image and the page.
#include <algorithm>
#include <cstring>
#include <memory>

#include "anm_writer.h"
#include "fuzz_support.h"
#include "view/anm.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

// Enough frames for every page of a small file, few enough to stay fast.
constexpr uint32_t MOST_FRAMES = 48;

AnimState& state() {
  static auto block = std::make_unique<AnimState>();
  return *block;
}

// Pictures that change in runs, copies and skips, over several pages.
Bytes multi_page_movie() {
  sampledata::AnmMovie movie;
  for (int32_t i = 0; i < 768; ++i) movie.palette[i] = static_cast<uint8_t>(i * 5);
  for (int32_t f = 0; f < 6; ++f) {
    sampledata::AnmPicture p(ANIM_IMAGE_BYTES, static_cast<uint8_t>(f));
    for (int32_t i = 0; i < 4000; ++i) p[(i * 131 + f * 977) % ANIM_IMAGE_BYTES] = static_cast<uint8_t>(i);
    movie.frames.push_back(p);
  }
  return sampledata::write_anm(movie, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file alone on the heap, so that a read past it is a report.
  auto file = std::make_unique<uint8_t[]>(std::max<size_t>(size, 1));
  if (size) std::memcpy(file.get(), data, size);
  AnimState& s = state();
  if (size > static_cast<size_t>(ANIM_MAX_FILE_BYTES) ||
      load_anm(&s, file.get(), static_cast<int32_t>(size)) != 0) {
    FUZZ_CHECK(anim_loaded == 0);
    return 0;
  }
  uint8_t palette[sizeof s.palette];
  std::memcpy(palette, s.palette, sizeof palette);
  const uint32_t frames = std::min(NumFrames(), MOST_FRAMES);
  for (uint32_t k = 1; k < frames; ++k) {
    if (!DrawFrame(static_cast<uint16_t>(k))) break;
  }
  // Back to the start replays from the first record.
  DrawFrame(1);
  // What lies beside the image and the page is never written.
  FUZZ_CHECK(s.file == file.get() && s.file_length == static_cast<int32_t>(size));
  FUZZ_CHECK(std::memcmp(palette, s.palette, sizeof palette) == 0);
  FUZZ_CHECK(s.current_page < ANIM_MAX_PAGES && s.page_length <= ANIM_PAGE_BYTES);
  free_anm();
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add_sample_members(".anm");
  seeds.add("multi-page", multi_page_movie());
}
