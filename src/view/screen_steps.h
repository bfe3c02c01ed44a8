#pragma once
// The steps the full-screen sequences (title, episode endings, statistics)
// share: palette fades toward and from black, waiting for a key while the
// window and the network stay alive, and silencing the game. Main thread
// only.
#include <cstdint>

#include "view/screen_calls.h"

namespace tolmar {

inline constexpr int32_t PALETTE_SIZE_BYTES = 768;
inline constexpr int32_t DARKNESS_BLACK = 63;

// The palette at darkness k (0 itself .. 63 nearly black): every component c
// becomes floor(c * (64 - k) / 64).
void darken_palette(const uint8_t* palette, int32_t darkness, uint8_t* out);
// Shows the palette in use at darkness k with the configured brightness.
void show_darkness(int32_t darkness);
// Shows the palette in use at darkness `from`, then every `step` toward
// `to`, which is shown last; no wait in between.
void fade_darkness(int32_t from, int32_t to, int32_t step);
// The usual fades: out 0, 7, .., 63; in 63, 56, .., 7.
void fade_out();
void fade_in();
// Out 0..63 and in 63..`to`, a step of 1.
void slow_fade_out();
void slow_fade_in(int32_t to);

// The palette the local player's screen shows, and making one that.
const uint8_t* palette_in_use();
void use_palette(const uint8_t* palette);

// The whole frame as the view window, cleared to colour 0.
void clear_whole_frame();
void empty_screen_tile_queue();
// A full-size picture at (x, y), unshaded.
void draw_picture(int32_t x, int32_t y, int16_t tile, uint8_t flags, int32_t zoom = 65536);

// Pumps the window's events; true when a character is waiting.
bool key_typed();
void dispatch_messages();
// Empties the typed-character queue, then pumps events and messages until
// a character is typed.
void wait_for_key();

// Stops every voice and lets the cache reclaim every sound.
void silence_game();
void lower_sound_locks();

int32_t clock_now();
void set_clock(int32_t value);

// Orientation flags of the pictures placed by their top-left corner.
inline constexpr uint8_t PICTURE_FLAGS = 90;
// Centred pictures, and figures placed by their top-left corner in 320 x 200.
inline constexpr uint8_t CENTRED_FLAGS = 10;
inline constexpr uint8_t FIGURE_FLAGS = 218;
// Captions and figures at full size on the 320 x 200 screen.
inline constexpr int32_t FULL_ZOOM = 65536;
inline constexpr int32_t CAPTION_ZOOM = 61440;

}  // namespace tolmar

namespace tolmar {

// After the end screens' entry: the multiplayer totals or the level
// statistics, as the mode and the game ask.
void show_totals_and_statistics(uint8_t mode);

}  // namespace tolmar
