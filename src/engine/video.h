#pragma once
// The 8-bit frame every drawing routine writes into, its row tables, and the
// video options that size it.
#include <cstdint>

namespace tolmar {

// 1 configured size, 2 320x200, 6 320x200 grey stereo; 0 before the first set-up.
extern uint8_t video_option;
inline constexpr int32_t VIDEO_MODE_READY = 200;
// VIDEO_MODE_READY once the 8-bit mode is set up; drawing and clearing do
// nothing before.
extern int32_t video_mode_class;

inline constexpr int32_t MAX_FRAME_WIDTH = 1600;
inline constexpr int32_t MAX_FRAME_HEIGHT = 1200;
// One grey stereo page: 320 x 200 pixels in a 64 KiB block.
inline constexpr int32_t STEREO_PAGE_BYTES = 65536;

extern int32_t frame_width;
extern int32_t frame_height;
// The frame pixels followed by the two row work tables.
extern uint8_t* frame_memory;
extern uint8_t frame_memory_from_cache;
// Where the engine draws: frame_memory, or for a while a tile's pixels.
extern uint8_t* frame_pixels;
extern int32_t frame_bytes_per_line;
extern int32_t frame_size;
// row_offset[y] = y * frame_bytes_per_line for y = 0..frame_height.
extern int32_t row_offset[MAX_FRAME_HEIGHT + 1];
// Work tables of the floor and sprite renderers, 2 * row_table_centre
// entries each, indexed around row_table_centre: 2 * frame_height for the
// frame's tables; a tile view points them at tables sized by its own rows.
extern int32_t* row_reciprocal;
extern int32_t* row_distance_scale;
extern int32_t row_table_centre;
// Option 6: the page (0 or 1) the next frame goes to.
extern int32_t active_page;

// 0, or -1 for an option other than 1, 2 and 6, or a frame size outside
// 1..1600 x 1..1200; a refused call changes nothing.
int32_t set_video_mode(int32_t option, int32_t width, int32_t height);
// Sets the whole frame (both pages in option 6) to the colour, then runs the
// game pump; nothing before the mode is set up.
void clear_all_pages(int32_t colour);
// Fills byte_count bytes with a repeated little-endian 32-bit pattern: the
// bytes before 4-byte alignment take its low byte and low 16 bits, the tail
// its low 16 bits and low byte.
void fill_with_pattern(void* address, int32_t byte_count, int32_t pattern);
// One frame pixel, unclipped: callers keep to the frame.
int32_t read_frame_pixel(int32_t x, int32_t y);
void put_frame_pixel(int32_t x, int32_t y, int32_t colour);
// Gives the frame block back (engine shut-down); the mode must be set again.
void release_frame();

}  // namespace tolmar
