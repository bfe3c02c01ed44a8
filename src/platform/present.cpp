#include "platform/present.h"

#include <SDL.h>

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

namespace {

DisplayStats DISPLAY_STATS;

void composite_cells(const std::vector<OverlayCell>& cells, const PictureView& picture, const PictureArea& area) {
  std::vector<size_t> ox(area.width);
  for (size_t x = 0; x < area.width; ++x) ox[x] = x * OVERLAY_GRID_WIDTH / area.width;
  for (size_t y = 0; y < area.height; ++y) {
    const OverlayCell* row = &cells[y * OVERLAY_GRID_HEIGHT / area.height * OVERLAY_GRID_WIDTH];
    uint32_t* out = picture.pixels + (area.y + y) * picture.width + area.x;
    for (size_t x = 0; x < area.width; ++x) {
      const OverlayCell& cell = row[ox[x]];
      if (cell.mode == OVERLAY_DARKEN) out[x] = quarter_channels(out[x]) + 0x080000;
      else if (cell.mode != OVERLAY_LEAVE) out[x] = cell.colour;
    }
  }
}

}  // namespace

bool blit_to_window(SDL_Window* window, const uint32_t* pixels, size_t width, size_t height) {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) return false;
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
  if (3 * width > 4 * height) {
    h = height;
    w = 4 * height / 3;
  } else {
    w = width;
    h = 3 * width / 4;
  }
  return {(width - w) / 2, (height - h) / 2, w, h};
}

bool compose_frame_picture(const FrameImage& frame, const PictureView& picture, const PictureArea& area) {
  if (area.width == 0 || area.height == 0 || frame.width == 0 || frame.height == 0 ||
      frame.length < frame.width * frame.height || area.x + area.width > picture.width ||
      area.y + area.height > picture.height || picture.count < picture.width * picture.height)
    return false;
  std::vector<size_t> sx(area.width);
  for (size_t x = 0; x < area.width; ++x) sx[x] = x * frame.width / area.width;
  for (size_t y = 0; y < area.height; ++y) {
    const uint8_t* src = frame.pixels + y * frame.height / area.height * frame.width;
    uint32_t* out = picture.pixels + (area.y + y) * picture.width + area.x;
    for (size_t x = 0; x < area.width; ++x) out[x] = (*frame.palette)[src[sx[x]]];
  }
  if (auto cells = render_overlay()) composite_cells(*cells, picture, area);
  draw_net_stats(picture, area);
  draw_key_sheet(picture, area);
  draw_prompt_lines(picture, area);
  draw_title_card(picture, area);
  return true;
}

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

void present_frame(PlatformState& state) {
  if (!state.window) return;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(state.window, &w, &h);
  if (w <= 0 || h <= 0) return;
  state.surface_width = static_cast<size_t>(w);
  state.surface_height = static_cast<size_t>(h);
  state.surface.assign(state.surface_width * state.surface_height, 0);
  PictureView picture{state.surface.data(), state.surface.size(), state.surface_width, state.surface_height};
  FrameImage frame{state.frame.data(), state.frame.size(), state.width, state.height, &state.palette};
  compose_frame_picture(frame, picture, letterbox_area(state.surface_width, state.surface_height));
  bool presented = blit_to_window(state.window, state.surface.data(), state.surface_width, state.surface_height);
  if (auto line = DISPLAY_STATS.count(presented, std::chrono::steady_clock::now())) net_log(*line);
}

bool copy_frame_into_platform(const uint8_t* pixels, int32_t stride, int32_t width, int32_t height) {
  PlatformLease state;
  if (!state) return false;
  size_t w = static_cast<size_t>(std::max(width, 0)), h = static_cast<size_t>(std::max(height, 0));
  if (w * h != state->frame.size()) state->frame.assign(w * h, 0);
  state->width = w;
  state->height = h;
  for (size_t r = 0; r < h && w > 0; ++r)
    std::memcpy(state->frame.data() + r * w, pixels + r * static_cast<size_t>(stride), w);
  present_frame(*state);
  capture_screenshots(*state);
  return true;
}

void platform_show_frame(const uint8_t* pixels, int32_t stride, int32_t width, int32_t height) {
  copy_frame_into_platform(pixels, stride, width, height);
  LAST_FRAME_MS = milliseconds_since_start();
  record_frame_time();
  run_test_hooks();
  pump_window_events(true);
  poll_gamepad();
  run_test_hooks();
}

void present_now() {
  PlatformLease state;
  if (!state) return;
  present_frame(*state);
  capture_screenshots(*state);
}

uint32_t vga_to_8bit(uint8_t v) { return (std::min<uint32_t>(v, 63) * 255 + 31) / 63; }

uint32_t vga_to_rgb(const uint8_t* triple) {
  return vga_to_8bit(triple[0]) << 16 | vga_to_8bit(triple[1]) << 8 | vga_to_8bit(triple[2]);
}

bool load_vga_palette_and_present(int32_t start, int32_t count, const uint8_t* rgb) {
  PlatformLease state;
  if (!state) return false;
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

void set_palette_words(const uint32_t* words) {
  PlatformLease state;
  if (!state) return;
  std::copy(words, words + 256, state->palette.begin());
}

void platform_idle() {
  run_test_hooks();
  if (ms_since_last_frame() >= 20) {
    pump_window_events(false);
    poll_gamepad();
  }
  run_test_hooks();
  deliver_finished_voices();
}

uint32_t platform_ticks_ms() { return static_cast<uint32_t>(milliseconds_since_start()); }

uint64_t ms_since_last_frame() {
  uint64_t now = milliseconds_since_start();
  return now > LAST_FRAME_MS ? now - LAST_FRAME_MS : 0;
}

void platform_sleep_ms(int32_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace tolmar
