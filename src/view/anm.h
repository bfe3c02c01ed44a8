#pragma once
// The cut-scene decoder: one large-page animation at a time (320 x 200,
// 256 colours), its header, palette and page table, the page in use and the
// image the records change one after another. The file's bytes stay where
// the caller keeps them. Every read is bounded by the file's length and the
// page's bytes, every write by the image: a bad file or record answers -1
// and leaves the caller to end the cut-scene. Main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t ANIM_WIDTH = 320;
inline constexpr int32_t ANIM_HEIGHT = 200;
inline constexpr int32_t ANIM_IMAGE_BYTES = ANIM_WIDTH * ANIM_HEIGHT;
inline constexpr int32_t ANIM_HEADER_BYTES = 128;
inline constexpr int32_t ANIM_PALETTE_OFFSET = 256;
inline constexpr int32_t ANIM_PAGE_TABLE_OFFSET = 1280;
inline constexpr int32_t ANIM_MAX_PAGES = 256;
inline constexpr int32_t ANIM_PAGE_ENTRY_BYTES = 6;
inline constexpr int32_t ANIM_PAGES_OFFSET = 2816;
inline constexpr int32_t ANIM_PAGE_BYTES = 65536;
inline constexpr int32_t ANIM_PAGE_HEADER_BYTES = 8;
inline constexpr int32_t ANIM_RECORD_HEADER_BYTES = 4;
// Frames are numbered in 16 bits.
inline constexpr uint32_t ANIM_MAX_RECORDS = 65536;
// The largest file the page layout can address.
inline constexpr int64_t ANIM_MAX_FILE_BYTES = int64_t{ANIM_PAGES_OFFSET} + int64_t{ANIM_MAX_PAGES} * ANIM_PAGE_BYTES;

struct AnimPage {
  uint16_t first_record;
  uint16_t record_count;
  uint16_t byte_count;
};

struct AnimState {
  uint8_t header[ANIM_HEADER_BYTES];
  AnimPage pages[ANIM_MAX_PAGES];
  int32_t current_page;  // -1 none
  AnimPage page;         // the current page's own header
  int32_t page_length;   // bytes of page_data in use: the size table and the records
  uint8_t page_data[ANIM_PAGE_BYTES];
  uint8_t image[ANIM_IMAGE_BYTES];  // row-major, 320 bytes a row
  const uint8_t* file;
  int32_t file_length;
  uint8_t palette[256 * 3];  // red, green, blue, 8 bits each
  int32_t last_frame;        // -1 none
};

extern AnimState* anim_state;
extern uint8_t anim_loaded;

// Sets the state up from a whole file in memory (kept by the caller while
// the state is used); 0, or -1 for a file that is too short or whose page or
// record count cannot be right (then nothing is set up).
int32_t load_anm(AnimState* state, const uint8_t* file, int32_t length);
void free_anm();

// Applies record `frame` to the image, loading its page first; 0 or -1.
int32_t drawframe(uint16_t frame);
// The page whose records include `frame`; the page count when none does.
int32_t findpage(uint16_t frame);
// Makes `page` the current page; 0 or -1.
int32_t loadpage(uint16_t page);
// Decodes record `frame` of the current page (its size table and records in
// `page_buffer`) into the image; 0 or -1.
int32_t renderframe(uint16_t frame, const uint8_t* page_buffer);

// Brings the image to frame n (records 0 .. n - 1 applied), by delta from
// the last frame drawn, from the start only when going back. The image, or
// null when a record was bad.
const uint8_t* DrawFrame(uint16_t n);
const uint8_t* GetPalette();
uint32_t NumFrames();

// Runs one record's code stream over the 64,000-byte image; 0 at the end
// code, -1 when the stream runs out first, writes outside the image or uses
// a count of 0.
int32_t expand_anm_runs(const uint8_t* stream, int32_t length, uint8_t* image);

// The local player's palette with every 6-bit component moved toward the
// colour by (step & 127) / 64, shown at the player's brightness.
void fade_palette_toward(int32_t red, int32_t green, int32_t blue, int32_t step);

}  // namespace tolmar
