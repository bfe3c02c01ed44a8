/*
 * Turns the game's 8-bit frame into window pixels and keeps the frame clock that idle pumping
 * relies on. A shown frame is copied into the platform state, then expanded through the palette
 * into a 4:3 area with the overlays drawn on top. The picture goes straight into the window's
 * surface when its layout allows, otherwise through a buffer that is blitted. Functions that touch
 * the state hold a PlatformLease, and leases must not nest, so event pumping starts only after the
 * drawing call has returned and released its own.
 */
#include "platform/present.h"

#include <SDL.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "overlay/hud.h"
#include "overlay/net_stats.h"
#include "overlay/overlay.h"
#include "platform/blit.h"
#include "platform/compose.h"
#include "platform/pad.h"
#include "platform/platform.h"
#include "platform/platform_state.h"
#include "platform/test_hooks.h"
#include "runtime/net_log.h"
#include "sound/mixer.h"

namespace tolmar {

uint64_t LAST_FRAME_MS = 0;
uint64_t FRAMES_SHOWN = 0;

namespace {

DisplayStats DISPLAY_STATS;

// Stretches the overlay grid over the picture's area by nearest cell. The column lookup is worked
// out once, so the inner loop needs no division.
void composite_cells(const std::vector<OverlayCell>& cells, const PictureView& picture, const PictureArea& area) {
  std::vector<size_t> ox(area.width);
  for (size_t x = 0; x < area.width; ++x) ox[x] = x * OVERLAY_GRID_WIDTH / area.width;
  for (size_t y = 0; y < area.height; ++y) {
    // The division must come before the last multiplication: it picks a whole grid row, and the
    // product is the index of that row's first cell.
    const OverlayCell* row = &cells[y * OVERLAY_GRID_HEIGHT / area.height * OVERLAY_GRID_WIDTH];
    uint32_t* out = picture.pixels + (area.y + y) * picture.width + area.x;
    for (size_t x = 0; x < area.width; ++x) {
      const OverlayCell& cell = row[ox[x]];
      // Darkening reads the pixel already in the picture, so the frame has to be drawn first. The
      // added constant raises red by 8 in the 0x00RRGGBB word.
      if (cell.mode == OVERLAY_DARKEN) out[x] = quarter_channels(out[x]) + 0x080000;
      else if (cell.mode != OVERLAY_LEAVE) out[x] = cell.colour;
    }
  }
}

}  // namespace

bool blit_to_window(SDL_Window* window, const uint32_t* pixels, size_t width, size_t height) {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) return false;
  // The surface only wraps the caller's pixels, so they must stay valid until it is freed, and
  // freeing it leaves them alone. The const_cast is there because SDL takes a non-const pointer;
  // the blit only reads from the source.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), static_cast<int>(width),
                                                           static_cast<int>(height), 32, static_cast<int>(width * 4),
                                                           SDL_PIXELFORMAT_RGB888);
  if (!source) return false;
  bool same_size = target->w == source->w && target->h == source->h;
  int rc = same_size ? SDL_BlitSurface(source, nullptr, target, nullptr)
                     : SDL_BlitScaled(source, nullptr, target, nullptr);
  SDL_FreeSurface(source);
  return rc == 0 && SDL_UpdateWindowSurface(window) == 0;
}

PictureArea letterbox_area(size_t width, size_t height) {
  size_t w, h;
  // Cross-multiplying compares the shape with 4:3 without fractions. A 1920x1080 window is wider
  // (5760 > 4320), so the area is 1440x1080 at x = 240. A 1280x1024 window is not (3840 < 4096),
  // so it gets 1280x960 at y = 32.
  if (3 * width > 4 * height) {
    h = height;
    w = 4 * height / 3;
  } else {
    w = width;
    h = 3 * width / 4;
  }
  return {(width - w) / 2, (height - h) / 2, w, h};
}

namespace {

// The source column of each column of the area, kept while the sizes stay:
// no allocation per frame.
const std::vector<uint32_t>& source_columns(size_t area_width, size_t frame_width) {
  thread_local std::vector<uint32_t> columns;
  thread_local size_t for_area = 0, for_frame = 0;
  // Both sizes form the cache key, since either one changes the mapping. The returned reference
  // refers to this thread's table, which a later call with other sizes overwrites.
  if (for_area != area_width || for_frame != frame_width) {
    columns.resize(area_width);
    // Rounding down keeps each index below frame_width: with 320 frame columns on 1440, the last
    // column 1439 maps to 319.
    for (size_t x = 0; x < area_width; ++x) columns[x] = static_cast<uint32_t>(x * frame_width / area_width);
    for_area = area_width;
    for_frame = frame_width;
  }
  return columns;
}

// One row of the area from one row of the frame through the palette. Every
// index is below the frame's width (source_columns).
void expand_row(const uint8_t* src, const uint32_t* columns, const uint32_t* palette, uint32_t* out, size_t n) {
  for (size_t x = 0; x < n; ++x) out[x] = palette[src[columns[x]]];
}

// The same straight into the picture, four pixels to a store that passes by
// the cache: the picture is written once a frame and not read back here.
void expand_row_streaming(const uint8_t* src, const uint32_t* columns, const uint32_t* palette, uint32_t* out,
                          size_t n) {
  size_t x = 0;
#if defined(__SSE2__)
  // The streaming store requires a 16-byte aligned address, so up to three pixels are written
  // singly until out + x reaches one.
  for (; x < n && (reinterpret_cast<uintptr_t>(out + x) & 15) != 0; ++x) out[x] = palette[src[columns[x]]];
  for (; x + 4 <= n; x += 4) {
    const __m128i four = _mm_setr_epi32(static_cast<int>(palette[src[columns[x]]]),
                                        static_cast<int>(palette[src[columns[x + 1]]]),
                                        static_cast<int>(palette[src[columns[x + 2]]]),
                                        static_cast<int>(palette[src[columns[x + 3]]]));
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), four);
  }
#endif
  // Finishes the last pixels that do not fill a group of four, or the whole row when built without
  // SSE2.
  for (; x < n; ++x) out[x] = palette[src[columns[x]]];
}

// An expanded row into the picture, in the same stores.
void store_row(const uint32_t* row, uint32_t* out, size_t n) {
  size_t x = 0;
#if defined(__SSE2__)
  for (; x < n && (reinterpret_cast<uintptr_t>(out + x) & 15) != 0; ++x) out[x] = row[x];
  // The load is the unaligned kind because x was advanced to align the destination, which says
  // nothing about the alignment of row + x.
  for (; x + 4 <= n; x += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
#endif
  for (; x < n; ++x) out[x] = row[x];
}

}  // namespace

// Checks that the frame buffer holds its stated size and that the area fits the picture before
// writing anything; on failure the picture is untouched. The row loops rely on this and do no
// bounds checks of their own.
bool compose_frame_picture(const FrameImage& frame, const PictureView& picture, const PictureArea& area) {
  if (area.width == 0 || area.height == 0 || frame.width == 0 || frame.height == 0 ||
      frame.length < frame.width * frame.height || area.x + area.width > picture.width ||
      area.y + area.height > picture.height || picture.count < picture.width * picture.height)
    return false;
  const std::vector<uint32_t>& sx = source_columns(area.width, frame.width);
  const uint32_t* palette = frame.palette->data();
  thread_local std::vector<uint32_t> row;
  if (row.size() < area.width) row.resize(area.width);
  // SIZE_MAX matches no frame row, so the first row cannot be taken for one already expanded.
  size_t expanded = SIZE_MAX;  // the frame row held in `row`
  for (size_t y = 0; y < area.height; ++y) {
    const size_t source_row = y * frame.height / area.height;
    const uint8_t* src = frame.pixels + source_row * frame.width;
    uint32_t* out = picture.pixels + (area.y + y) * picture.width + area.x;
    // Looks one row ahead to see whether this frame row will be needed again. With 200 frame rows
    // on 960, rows 0 to 4 all show frame row 0: row 0 expands it into the buffer and rows 1 to 4
    // copy it. A frame row used once skips the buffer and is streamed directly.
    const bool repeated = y + 1 < area.height && (y + 1) * frame.height / area.height == source_row;
    if (source_row == expanded) {
      store_row(row.data(), out, area.width);
    } else if (repeated) {
      // A frame row shown on several rows of the area is expanded once.
      expand_row(src, sx.data(), palette, row.data(), area.width);
      expanded = source_row;
      store_row(row.data(), out, area.width);
    } else {
      expand_row_streaming(src, sx.data(), palette, out, area.width);
    }
  }
#if defined(__SSE2__)
  _mm_sfence();  // the overlays below read the picture
#endif
  // The overlays come after the frame because they draw over it, and a later one covers an earlier
  // one where they overlap.
  if (auto cells = render_overlay()) composite_cells(*cells, picture, area);
  draw_net_stats(picture, area);
  draw_key_sheet(picture, area);
  draw_prompt_lines(picture, area);
  draw_title_card(picture, area);
  return true;
}

// The first call starts the period, and a line comes back only from a call at least 10 seconds
// after that start. After six lines the periods still restart and the counters still reset, but
// nothing more is reported.
std::optional<std::string> DisplayStats::count(bool presented, std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(lock_);
  if (!period_start_) period_start_ = now;
  (presented ? frames_ : failures_) += 1;
  auto length = now - *period_start_;
  if (length < std::chrono::seconds(10)) return std::nullopt;
  std::optional<std::string> line;
  if (reports_ < 6) {
    auto seconds = std::llround(std::chrono::duration<double>(length).count());
    line = "display: " + std::to_string(frames_) + " frames shown in " + std::to_string(seconds) + " s";
    if (failures_ != 0) *line += ", " + std::to_string(failures_) + " failed";
  }
  period_start_ = now;
  frames_ = failures_ = 0;
  ++reports_;
  return line;
}

namespace {

// Whether the picture can be drawn straight into the window's surface: the
// surface is the window's size, 0x00RRGGBB words row after row, unlocked.
bool direct_surface(const SDL_Surface* target, int w, int h) {
  // The pitch must be exactly w * 4 because compose_frame_picture finds a row by multiplying with
  // the width; padded rows would shear the picture.
  return target && target->w == w && target->h == h && target->format &&
         target->format->format == SDL_PIXELFORMAT_RGB888 && target->pitch == w * 4 && !SDL_MUSTLOCK(target) &&
         target->pixels;
}

// Whether something that can draw outside the picture's area shows.
bool overlays_may_reach_bars() { return hud_showing() || net_stats_visible(); }

// The picture drawn into the window's own surface. Only the picture's area
// is drawn each frame; the letterbox bars are cleared when the picture's
// place or the surface changes, or after an overlay could have drawn there.
bool present_into_surface(PlatformState& state, SDL_Surface* target) {
  const size_t w = static_cast<size_t>(target->w), h = static_cast<size_t>(target->h);
  auto* pixels = static_cast<uint32_t*>(target->pixels);
  const PictureArea area = letterbox_area(w, h);
  // The pixel address is compared as well as the sizes, because SDL can hand out a new surface
  // whose bars have not been cleared.
  const bool moved = state.shown_pixels != pixels || state.shown_width != w || state.shown_height != h ||
                     state.shown_area.x != area.x || state.shown_area.y != area.y ||
                     state.shown_area.width != area.width || state.shown_area.height != area.height;
  // Asked before drawing and again after it, so an overlay seen at either moment marks the bars
  // dirty. When an overlay closes, the flag left by its last frame makes the next frame wipe what
  // it drew there.
  const bool reach = overlays_may_reach_bars();
  if (moved || state.bars_dirty) std::memset(pixels, 0, w * h * sizeof *pixels);
  state.shown_pixels = pixels;
  state.shown_width = w;
  state.shown_height = h;
  state.shown_area = area;
  PictureView picture{pixels, w * h, w, h};
  FrameImage frame{state.frame.data(), state.frame.size(), state.width, state.height, &state.palette};
  compose_frame_picture(frame, picture, area);
  state.bars_dirty = reach || overlays_may_reach_bars();
  return SDL_UpdateWindowSurface(state.window) == 0;
}

}  // namespace

void present_frame(PlatformState& state) {
  if (!state.window) return;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(state.window, &w, &h);
  // A window without any pixels has nothing to draw into, and such a call is not counted in the
  // display statistics.
  if (w <= 0 || h <= 0) return;
  bool presented;
  SDL_Surface* target = SDL_GetWindowSurface(state.window);
  if (direct_surface(target, w, h)) {
    presented = present_into_surface(state, target);
  } else {
    // Forgetting the surface makes the next direct draw count as moved, so it clears the bars that
    // this path's blit wrote over.
    state.shown_pixels = nullptr;
    state.surface_width = static_cast<size_t>(w);
    state.surface_height = static_cast<size_t>(h);
    // The whole buffer is zeroed for each frame, so the bars come out black here without the dirty
    // tracking of the direct path.
    state.surface.assign(state.surface_width * state.surface_height, 0);
    PictureView picture{state.surface.data(), state.surface.size(), state.surface_width, state.surface_height};
    FrameImage frame{state.frame.data(), state.frame.size(), state.width, state.height, &state.palette};
    compose_frame_picture(frame, picture, letterbox_area(state.surface_width, state.surface_height));
    presented = blit_to_window(state.window, state.surface.data(), state.surface_width, state.surface_height);
  }
  if (auto line = DISPLAY_STATS.count(presented, std::chrono::steady_clock::now())) net_log(*line);
}

bool copy_frame_into_platform(const uint8_t* pixels, int32_t stride, int32_t width, int32_t height) {
  // The lease lasts until the function returns. That is why present_frame and capture_screenshots
  // are handed the state: taking a second lease would end the program.
  PlatformLease state;
  if (!state) return false;
  size_t w = static_cast<size_t>(std::max(width, 0)), h = static_cast<size_t>(std::max(height, 0));
  // Only a changed pixel count reallocates. Going from 320x200 to 200x320 keeps the buffer, and
  // the copy below overwrites every byte of it.
  if (w * h != state->frame.size()) state->frame.assign(w * h, 0);
  state->width = w;
  state->height = h;
  // Source rows lie stride bytes apart but are stored packed, as compose_frame_picture expects.
  // Negative sizes have become 0 by now, so nothing is copied for them.
  for (size_t r = 0; r < h && w > 0; ++r)
    std::memcpy(state->frame.data() + r * w, pixels + r * static_cast<size_t>(stride), w);
  present_frame(*state);
  capture_screenshots(*state);
  return true;
}

void platform_show_frame(const uint8_t* pixels, int32_t stride, int32_t width, int32_t height) {
  copy_frame_into_platform(pixels, stride, width, height);
  // Taken after presenting, so the 20 ms wait in platform_idle counts from the end of the drawing.
  // It is set even when there was no platform state to draw with.
  LAST_FRAME_MS = milliseconds_since_start();
  ++FRAMES_SHOWN;
  record_frame_time();
  run_test_hooks();
  pump_window_events(true);
  poll_gamepad();
  run_test_hooks();
}

// Redraws the stored frame without touching LAST_FRAME_MS or FRAMES_SHOWN, so platform_idle does
// not take it for a new game frame.
void present_now() {
  PlatformLease state;
  if (!state) return;
  present_frame(*state);
  capture_screenshots(*state);
}

// Adding 31, just under half of 63, rounds to the nearest value: 32 gives 8191 / 63 = 130, and 63
// gives exactly 255.
uint32_t vga_to_8bit(uint8_t v) { return (std::min<uint32_t>(v, 63) * 255 + 31) / 63; }

uint32_t vga_to_rgb(const uint8_t* triple) {
  return vga_to_8bit(triple[0]) << 16 | vga_to_8bit(triple[1]) << 8 | vga_to_8bit(triple[2]);
}

bool load_vga_palette_and_present(int32_t start, int32_t count, const uint8_t* rgb) {
  PlatformLease state;
  if (!state) return false;
  // A start outside 0 to 255 or a count below 1 changes no entry, yet the frame is still
  // presented. Entries past 255 are dropped: start 250 with count 10 sets six.
  if (start >= 0 && start < 256 && count > 0) {
    for (int32_t k = 0; k < count && start + k < 256; ++k) state->palette[start + k] = vga_to_rgb(rgb + 3 * k);
  }
  // A palette change shows at once, also in a paused frame.
  present_frame(*state);
  capture_screenshots(*state);
  return true;
}

void platform_set_palette(int32_t start, int32_t count, const uint8_t* rgb) {
  load_vga_palette_and_present(start, count, rgb);
}

// Reads exactly 256 words from the caller. The new colours appear with the next presentation.
void set_palette_words(const uint32_t* words) {
  PlatformLease state;
  if (!state) return;
  std::copy(words, words + 256, state->palette.begin());
}

void platform_idle() {
  run_test_hooks();
  // While frames keep coming, platform_show_frame does the pumping, so this branch acts only once
  // they stall. Finished voices are handed back on each call regardless.
  if (ms_since_last_frame() >= 20) {
    pump_window_events(false);
    poll_gamepad();
  }
  run_test_hooks();
  deliver_finished_voices();
}

// The cut to 32 bits wraps after about 49.7 days, so measure intervals by unsigned subtraction and
// do not compare two readings directly.
uint32_t platform_ticks_ms() { return static_cast<uint32_t>(milliseconds_since_start()); }

uint64_t ms_since_last_frame() {
  uint64_t now = milliseconds_since_start();
  // Guards the unsigned subtraction, which would otherwise wrap to a huge value if the clock read
  // less than LAST_FRAME_MS.
  return now > LAST_FRAME_MS ? now - LAST_FRAME_MS : 0;
}

void platform_sleep_ms(int32_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace tolmar
