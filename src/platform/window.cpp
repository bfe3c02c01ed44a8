/*
 * Owns the SDL window's life and the platform state behind it: start-up, window creation, pointer
 * grab, fullscreen, frame buffer size and the window's placement as text. init_platform must run
 * first, since the functions working on the state find it through a pointer kept per thread and do
 * nothing while that is null. on_resumed then opens the window, which the pointer functions and
 * window_rect_text need. Functions take the state either through a PlatformLease, which ends the
 * process if the state is already in use, or through platform_state_if_free, which yields null in
 * that case.
 */
#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>
#include <vector>

#include "overlay/hud.h"
#include "platform/icon.h"
#include "platform/pad.h"
#include "platform/platform.h"
#include "platform/platform_state.h"
#include "platform/test_hooks.h"
#include "platform/window_rect.h"
#include "runtime/config.h"
#include "runtime/net_log.h"
#include "runtime/utf8.h"
#include "runtime/util.h"

namespace tolmar {

uint8_t QUIT_REQUESTED = 0;
uint8_t POINTER_GRAB_ALLOWED = 1;
DroppedPathSlot DROPPED_PATH;

namespace {

constexpr char WINDOW_TITLE[] = "Brax Zolta 3D";
constexpr int WINDOW_WIDTH = 1024;
constexpr int WINDOW_HEIGHT = 768;
// Larger frames are refused sizes from outside data, not video modes.
constexpr int32_t MAX_FRAME_SIDE = 16384;

// Each thread has its own copy, so a thread that neither ran init_platform nor was given a state
// sees null here.
thread_local PlatformState* PLATFORM = nullptr;

std::optional<int64_t> parse_signed_decimal(std::string_view text) {
  // std::from_chars takes a leading '-' but no '+', so the plus is removed by hand; "+-5" must
  // then be refused, or it would read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void set_icon(SDL_Window* window) {
  const std::vector<uint8_t>& rgba = platform_icon_rgba();
  // The surface borrows the icon's bytes instead of copying them, so freeing it below leaves the
  // vector intact.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), PLATFORM_ICON_SIZE,
                                                         PLATFORM_ICON_SIZE, 32, PLATFORM_ICON_SIZE * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;  // the window opens without an icon
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

std::optional<WindowRect> rect_from_environment() {
  const char* text = std::getenv("TOLMAR_WINDOW");
  if (!text || !is_valid_utf8(text)) return std::nullopt;
  return parse_window_rect(text);
}

bool fullscreen_configured() {
  // Only a stored 1 means fullscreen; a missing entry or another number gives a window.
  return config_get_int(config_load(), "Screen Setup", "Fullscreen") == std::optional<int32_t>(1);
}

SDL_Window* create_window(const std::optional<WindowRect>& rect) {
  bool fullscreen = rect ? rect->fullscreen : fullscreen_configured();
  Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  int x = rect ? rect->left : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  int y = rect ? rect->top : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  SDL_Window* window = SDL_CreateWindow(WINDOW_TITLE, x, y, rect ? rect->width : WINDOW_WIDTH,
                                        rect ? rect->height : WINDOW_HEIGHT, flags);
  if (!window) fatal_exit("cannot create window");
  if (rect && !fullscreen) {
    // The rectangle gives the outer corner; SDL places the client area.
    int top = 0, left = 0;
    // With a rectangle at 100,50 and borders of 4 left and 30 on top, the client area moves to
    // 104,80, which puts the outer corner at 100,50.
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0 && (top || left))
      SDL_SetWindowPosition(window, rect->left + left, rect->top + top);
  }
  return window;
}

bool confine_pointer(SDL_Window* window) {
  // SDL_SetWindowGrab returns nothing, so success is learnt by reading the grab back.
  SDL_SetWindowGrab(window, SDL_TRUE);
  return SDL_GetWindowGrab(window) == SDL_TRUE;
}

}  // namespace

// A path not yet taken is replaced, so the slot holds at most the latest one.
void DroppedPathSlot::store(std::string path) {
  std::lock_guard lock(lock_);
  path_ = std::move(path);
}

std::optional<std::string> DroppedPathSlot::take() {
  std::lock_guard lock(lock_);
  return std::exchange(path_, std::nullopt);
}

PlatformState* platform_state_pointer() { return PLATFORM; }
void set_platform_state(PlatformState* state) { PLATFORM = state; }

PlatformLease::PlatformLease() : state_(PLATFORM) {
  if (!state_) return;
  // Leases don't nest: a function holding one must not call another that takes one, such as
  // grab_pointer from within on_resumed.
  if (state_->in_use) fatal_exit("platform state is already in use");
  state_->in_use = true;
}

PlatformLease::~PlatformLease() {
  if (state_) state_->in_use = false;
}

PlatformState* platform_state_if_free() { return PLATFORM && !PLATFORM->in_use ? PLATFORM : nullptr; }

std::optional<WindowRect> parse_window_rect(std::string_view text) {
  std::vector<int64_t> numbers;
  for (size_t start = 0;;) {
    size_t comma = text.find(',', start);
    // A piece that is no number is passed over, not counted: "10,,20,800,600,0" still yields five
    // numbers. At the last piece comma is npos, and substr cuts the huge length to what is left.
    if (auto v = parse_signed_decimal(text.substr(start, comma - start))) numbers.push_back(*v);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (numbers.size() != 5) return std::nullopt;
  // Keeps the low 32 bits, so 4294967297 becomes 1; the size check below sees the value after this
  // cut.
  auto low32 = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
  WindowRect rect{low32(numbers[0]), low32(numbers[1]), low32(numbers[2]), low32(numbers[3]), numbers[4] != 0};
  if (rect.width < 1 || rect.height < 1) return std::nullopt;
  return rect;
}

// Writes the five fields in the order parse_window_rect reads them, so the text can be read back.
std::string format_window_rect(const WindowRect& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.width) + "," +
         std::to_string(rect.height) + "," + (rect.fullscreen ? "1" : "0");
}

void init_platform() {
  if (PLATFORM) return;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) fatal_exit("cannot create event loop");
  auto* state = new PlatformState;  // lives until the process ends
  auto now = PlatformClock::now();
  state->last_raw_motion = now - std::chrono::seconds(60);
  state->last_pump = now;
  // Set before the calls below, so that code they reach can already find the state.
  PLATFORM = state;
  install_platform_hooks();
  run_test_hooks();
  pump_window_events(true);
  poll_gamepad();
}

void on_resumed() {
  PlatformLease state;
  if (!state || state->window) return;
  SDL_Window* window = create_window(rect_from_environment());
  set_icon(window);
  if (!SDL_GetWindowSurface(window)) fatal_exit("cannot create window surface");
  SDL_StartTextInput();
  // Stored last; from here on a further on_resumed returns early and keeps this window.
  state->window = window;
}

void grab_pointer(bool on) {
  PlatformLease state;
  if (!state || !state->window || on == state->pointer_grabbed) return;
  if (!on) {
    // Passes on the state already leased here; release_pointer would find it in use and do
    // nothing.
    ungrab_pointer(*state);
    return;
  }
  bool grabbed;
  // Relative mode is tried once raw motion has been seen, or while too few cursor moves were
  // counted to judge: 20 moves without raw motion still try it, 21 go straight to confining. If
  // relative mode fails, confining is the fallback.
  if (state->raw_motion_seen || state->cursor_moves_ungrabbed < 21) {
    grabbed = SDL_SetRelativeMouseMode(SDL_TRUE) == 0 || confine_pointer(state->window);
  } else {
    net_log("mouse: pointer gives no relative motion (virtual machine?) - confining instead of locking");
    grabbed = confine_pointer(state->window);
  }
  state->last_cursor.reset();
  SDL_ShowCursor(SDL_DISABLE);
  // When both ways failed this stays false, so the next grab_pointer(true) tries again.
  state->pointer_grabbed = grabbed;
}

void release_pointer() {
  PlatformState* state = platform_state_if_free();
  if (!state || !state->window || !state->pointer_grabbed) return;
  ungrab_pointer(*state);
}

// Takes no lease itself, so it works both under grab_pointer's lease and from release_pointer; the
// caller makes sure that a window exists. It undoes relative mode and confinement alike, because
// the flag doesn't tell which one was in force.
void ungrab_pointer(PlatformState& state) {
  // A failure to let go is ignored: the flag says what we asked for.
  SDL_SetRelativeMouseMode(SDL_FALSE);
  SDL_SetWindowGrab(state.window, SDL_FALSE);
  SDL_ShowCursor(SDL_ENABLE);
  state.pointer_grabbed = false;
}

// The result tells only whether this thread has a state; it is true without a window too.
bool apply_fullscreen(bool on) {
  PlatformLease state;
  if (!state) return false;
  if (state->window) SDL_SetWindowFullscreen(state->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  return true;
}

void set_fullscreen_from_game(uint8_t on) { apply_fullscreen(on != 0); }

bool resize_frame_buffer(int32_t width, int32_t height) {
  PlatformLease state;
  if (!state) return false;
  // Sizes are clamped, not rejected: 0 becomes 1 and 20000 becomes 16384. The assign below zeroes
  // the whole frame even when the size stays the same.
  state->width = static_cast<size_t>(std::clamp(width, 1, MAX_FRAME_SIDE));
  state->height = static_cast<size_t>(std::clamp(height, 1, MAX_FRAME_SIDE));
  state->frame.assign(state->width * state->height, 0);
  return true;
}

void platform_set_video_mode(int32_t width, int32_t height) { resize_frame_buffer(width, height); }

void request_quit() { QUIT_REQUESTED = 1; }
int32_t quit_requested() { return QUIT_REQUESTED; }
void set_pointer_grab_allowed(uint8_t allowed) { POINTER_GRAB_ALLOWED = allowed; }

std::optional<std::string> window_rect_text() {
  PlatformState* state = platform_state_if_free();
  if (!state || !state->window) return std::nullopt;
  WindowRect rect;
  int x = 0, y = 0, top = 0, left = 0;
  SDL_GetWindowPosition(state->window, &x, &y);
  // Unknown borders count as zero, which makes the client corner stand for the outer one.
  // Otherwise this reverses create_window's shift: a client area at 104,80 with borders 4 and 30
  // is written as 100,50.
  if (SDL_GetWindowBordersSize(state->window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  rect.left = x - left;
  rect.top = y - top;
  SDL_GetWindowSizeInPixels(state->window, &rect.width, &rect.height);
  rect.fullscreen = (SDL_GetWindowFlags(state->window) & SDL_WINDOW_FULLSCREEN) != 0;
  return format_window_rect(rect);
}

}  // namespace tolmar
