/*
 * Owns the 8-bit frame and sets up everything that depends on its size. set_video_mode turns an
 * option into a shape, allocates one block for the pixels and both row tables, then derives the
 * row offsets and the view window from it. The pixel and clear routines work on that block through
 * shared pointers, which release_frame drops together. video_mode_class tells the other routines
 * whether the block is ready.
 */
#include "video.h"

#include <cstdlib>
#include <cstring>

#include "engine_seams.h"
#include "palette.h"
#include "pixel_loops.h"
#include "platform/platform.h"
#include "render_settings.h"
#include "runtime/cache.h"
#include "view_window.h"

namespace tolmar {

uint8_t video_option;
int32_t video_mode_class;
int32_t frame_width;
int32_t frame_height;
uint8_t* frame_memory;
uint8_t frame_memory_from_cache;
uint8_t* frame_pixels;
int32_t frame_bytes_per_line;
int32_t frame_size;
int32_t row_offset[MAX_FRAME_HEIGHT + 1];
int32_t* row_reciprocal;
int32_t* row_distance_scale;
int32_t row_table_centre;
int32_t active_page;

namespace {

constexpr int32_t STEREO_PAGE_PIXELS = 320 * 200;
constexpr uint8_t FRAME_CACHE_LOCK = 255;

// pixel_bytes can exceed width * height: option 6 holds two 64 KiB pages, 131072 bytes, for a 320
// x 200 frame.
struct FrameShape {
  int32_t width;
  int32_t height;
  int32_t pixel_bytes;
};

// The frame an option asks for; false for an unknown option or a size the
// row and column tables cannot hold.
bool frame_shape_of(int32_t option, int32_t width, int32_t height, FrameShape& shape) {
  switch (option) {
    case 1:
      if (width < 1 || height < 1 || width > MAX_FRAME_WIDTH || height > MAX_FRAME_HEIGHT) return false;
      shape = {width, height, width * height};
      return true;
    case 2:
      // Options 2 and 6 have a fixed size and ignore the width and height passed in.
      shape = {320, 200, STEREO_PAGE_PIXELS};
      return true;
    case 6:
      shape = {320, 200, 2 * STEREO_PAGE_BYTES};
      return true;
    default:
      return false;
  }
}

// Lock byte of a frame block that had to come from the cache.
uint8_t frame_cache_lock;

void free_frame_block() {
  if (!frame_memory) return;
  // The block must go back to where it came from, since free cannot take a pointer into the cache.
  if (frame_memory_from_cache) {
    cache_remove_object(frame_memory);
  } else {
    std::free(frame_memory);
  }
  frame_memory = nullptr;
  frame_memory_from_cache = 0;
}

// The pixels, rounded up so that the two row tables after them stay aligned,
// then the tables; all zero.
void allocate_frame_block(const FrameShape& shape) {
  free_frame_block();
  // A 100 x 75 frame has 7500 pixel bytes and rounds up to 7504.
  int32_t pixel_bytes = (shape.pixel_bytes + 15) & ~15;
  // Each row table has 4 * height entries of 4 bytes, so both take 32 * height: 6400 bytes for 200
  // rows.
  int32_t bytes = pixel_bytes + 32 * shape.height;
  frame_memory = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
  if (!frame_memory) {
    // Fallback when the system has no memory. The lock is a file-level variable because the cache
    // is given its address along with that of frame_memory. Cache memory may hold old data, hence
    // the memset that calloc makes needless above.
    frame_cache_lock = FRAME_CACHE_LOCK;
    cache_allocate(&frame_memory, static_cast<uint32_t>(bytes), &frame_cache_lock);
    std::memset(frame_memory, 0, static_cast<size_t>(bytes));
    frame_memory_from_cache = 1;
  }
  frame_pixels = frame_memory;
  row_reciprocal = reinterpret_cast<int32_t*>(frame_memory + pixel_bytes);
  row_distance_scale = row_reciprocal + 4 * shape.height;
  // The middle of each table, so indexes from -2 * height to 2 * height - 1 around it are valid.
  row_table_centre = 2 * shape.height;
}

}  // namespace

int32_t set_video_mode(int32_t option, int32_t width, int32_t height) {
  if (video_mode_class == VIDEO_MODE_READY && option == video_option && width == frame_width &&
      height == frame_height) {
    return 0;
  }
  FrameShape shape;
  // Checked before any global is written, so a refused request leaves the present mode working.
  if (!frame_shape_of(option, width, height, shape)) return -1;
  video_option = static_cast<uint8_t>(option);
  frame_width = shape.width;
  frame_height = shape.height;
  active_page = 0;
  allocate_frame_block(shape);
  frame_bytes_per_line = shape.width;
  if (option == 1) frame_size = shape.width * shape.height;
  resize_frame_buffer(shape.width, shape.height);
  column_tables_range = column_tables_width = column_tables_aspect = -1;
  set_frame_pitch(frame_bytes_per_line);
  // Runs one past the last row, which is why the array has MAX_FRAME_HEIGHT + 1 entries.
  for (int32_t y = 0; y <= shape.height; ++y) row_offset[y] = y * frame_bytes_per_line;
  // Reads the option, frame size and line pitch, so those must be set by now.
  set_view_window(0, 0, shape.width - 1, shape.height - 1);
  // On a first set-up this returns at once, as the mode is not marked ready yet; the new block is
  // already zero.
  clear_all_pages(0);
  apply_brightness(brightness_level, base_palette);
  video_mode_class = VIDEO_MODE_READY;
  return 0;
}

void clear_all_pages(int32_t colour) {
  if (video_mode_class != VIDEO_MODE_READY || !frame_memory) return;
  uint8_t c = static_cast<uint8_t>(colour);
  if (video_option == 6) {
    std::memset(frame_memory, c, STEREO_PAGE_PIXELS);
    // The second page starts at 65536 though the first has only 64000 pixels; the 1536 bytes
    // between are left alone.
    std::memset(frame_memory + STEREO_PAGE_BYTES, c, STEREO_PAGE_PIXELS);
  } else {
    std::memset(frame_memory, c, static_cast<size_t>(frame_width) * frame_height);
  }
  sample_and_send_input_seam();
}

// The pattern restarts at its low byte with every piece written. Eight bytes of 0x44332211 at an
// address one past a multiple of 4 come out as 11, 11 22, 11 22 33 44, 11. A count of zero or less
// writes nothing.
void fill_with_pattern(void* address, int32_t byte_count, int32_t pattern) {
  auto* p = static_cast<uint8_t*>(address);
  const uint32_t bits = static_cast<uint32_t>(pattern);
  auto put = [&p, bits](int32_t bytes) {
    for (int32_t i = 0; i < bytes; ++i) *p++ = static_cast<uint8_t>(bits >> (8 * i));
  };
  int32_t left = byte_count;
  auto misaligned = [&p](uintptr_t bit) { return (reinterpret_cast<uintptr_t>(p) & bit) != 0; };
  // Testing the remaining count as well keeps a very short fill from running past its end.
  if (left >= 1 && misaligned(1)) {
    put(1);
    left -= 1;
  }
  if (left >= 2 && misaligned(2)) {
    put(2);
    left -= 2;
  }
  for (; left >= 4; left -= 4) put(4);
  if (left >= 2) {
    put(2);
    left -= 2;
  }
  if (left >= 1) put(1);
}

int32_t read_frame_pixel(int32_t x, int32_t y) { return frame_pixels[row_offset[y] + x]; }

void put_frame_pixel(int32_t x, int32_t y, int32_t colour) {
  frame_pixels[row_offset[y] + x] = static_cast<uint8_t>(colour);
}

// The row tables lie inside the freed block, so their pointers go too. Clearing the mode class
// stops the clear routines and makes the next set_video_mode build a new frame, even for the same
// size.
void release_frame() {
  free_frame_block();
  frame_pixels = nullptr;
  row_reciprocal = row_distance_scale = nullptr;
  video_mode_class = 0;
}

}  // namespace tolmar
