#pragma once
// Frame presentation through the palette, letterboxed to 4:3 with the
// overlays on top, and the program's millisecond clocks.
#include <cstdint>

namespace tolmar {

// Milliseconds since start when the last frame was shown; 0 until then.
extern uint64_t LAST_FRAME_MS;
// Frames shown since start (the test switches pace their keys by them).
extern uint64_t FRAMES_SHOWN;

// Shows one 8-bit frame: copies it in, presents it, takes a screenshot when
// one is due, then pumps the window's events.
void platform_show_frame(const uint8_t* pixels, int32_t stride, int32_t width, int32_t height);
bool copy_frame_into_platform(const uint8_t* pixels, int32_t stride, int32_t width, int32_t height);
// Presents the current frame and takes a screenshot when one is due.
void present_now();

// Palette entries from 6-bit red, green, blue triples; presents at once.
void platform_set_palette(int32_t start, int32_t count, const uint8_t* rgb);
bool load_vga_palette_and_present(int32_t start, int32_t count, const uint8_t* rgb);
// 256 colours 0x00RRGGBB; presents nothing.
void set_palette_words(const uint32_t* words);
// The one scaling of a 6-bit colour component (clamped to 63) to 8 bits,
// and of a triple of them to a packed 0xRRGGBB.
uint32_t vga_to_8bit(uint8_t v);
uint32_t vga_to_rgb(const uint8_t* triple);

// Pumps when frames have stopped, then hands finished sounds back.
void platform_idle();
uint32_t platform_ticks_ms();
uint64_t ms_since_last_frame();
void platform_sleep_ms(int32_t ms);

}  // namespace tolmar
