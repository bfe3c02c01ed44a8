#pragma once
// Writes 320 x 200 large-page animations: a header, the palette, the page
// table and pages of records, each record the change from one picture to
// the next as a code stream, the last record leading back to the first.
#include <cstdint>
#include <vector>

namespace sampledata {

inline constexpr int32_t ANM_WIDTH = 320;
inline constexpr int32_t ANM_HEIGHT = 200;
inline constexpr int32_t ANM_IMAGE_BYTES = ANM_WIDTH * ANM_HEIGHT;

using AnmPicture = std::vector<uint8_t>;  // ANM_IMAGE_BYTES, row-major

struct AnmMovie {
  std::vector<AnmPicture> frames;  // at least one
  uint8_t palette[256 * 3] = {};   // red, green, blue, 8 bits each
  uint16_t frames_per_second = 10;
};

// The code stream that turns `from` into `to` (from null: every byte
// written), ending with the end code.
std::vector<uint8_t> encode_anm_delta(const AnmPicture* from, const AnmPicture& to);

// The whole file; a page holds at most `records_per_page` records (and
// never more than its 64 KB), so that small movies can still span pages.
std::vector<uint8_t> write_anm(const AnmMovie& movie, int32_t records_per_page = 256);

}  // namespace sampledata
