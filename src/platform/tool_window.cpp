#include "platform/tool_window.h"

#include <SDL.h>

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <optional>

#include "platform/blit.h"

namespace tolmar {

namespace {

// How long the loop sleeps in the system when nothing happens; redraw
// requests and exit() are seen at the latest then.
constexpr int IDLE_WAIT_MS = 100;
constexpr char32_t LAST_CHARACTER = 0x10FFFF;

// Titles are UTF-8, and the X11 backend converts them through the C
// library's character type: without a UTF-8 one a title with a character
// beyond ASCII comes out garbled or not at all.
void use_utf8_character_type() {
  if (std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

std::optional<ToolEvent> window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      return ToolEvent{ToolEventKind::CloseRequested};
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      return ToolEvent{ToolEventKind::Resized};
    case SDL_WINDOWEVENT_EXPOSED:
      return ToolEvent{ToolEventKind::RedrawRequested};
    default:
      return std::nullopt;
  }
}

std::optional<ToolEvent> tool_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return ToolEvent{ToolEventKind::CloseRequested};
    case SDL_WINDOWEVENT:
      return window_event(event.window);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return ToolEvent{event.type == SDL_KEYDOWN ? ToolEventKind::KeyPressed : ToolEventKind::KeyReleased,
                       tool_key_from_sdl(event.key.keysym.sym), tool_character_from_sdl(event.key.keysym.sym)};
    default:
      return std::nullopt;
  }
}

SDL_Window* window_of(uint32_t id) { return id ? SDL_GetWindowFromID(id) : nullptr; }

}  // namespace

ToolKey tool_key_from_sdl(int32_t sdl_keycode) {
  switch (sdl_keycode) {
    case SDLK_LEFT:
      return ToolKey::Left;
    case SDLK_RIGHT:
      return ToolKey::Right;
    case SDLK_UP:
      return ToolKey::Up;
    case SDLK_DOWN:
      return ToolKey::Down;
    case SDLK_HOME:
      return ToolKey::Home;
    case SDLK_ESCAPE:
      return ToolKey::Escape;
    default:
      return ToolKey::Other;
  }
}

char32_t tool_character_from_sdl(int32_t sdl_keycode) {
  // Keys without a character carry the scancode mask; control codes are none.
  if (sdl_keycode < ' ' || sdl_keycode == SDLK_DELETE || (sdl_keycode & SDLK_SCANCODE_MASK) ||
      static_cast<char32_t>(sdl_keycode) > LAST_CHARACTER)
    return 0;
  return static_cast<char32_t>(sdl_keycode);
}

// The video system stays up: a tool ends the process soon after, and
// unloading the display libraries first would strand what they allocated.
ToolWindowLoop::~ToolWindowLoop() {
  if (SDL_Window* window = window_of(window_id_)) SDL_DestroyWindow(window);
}

Status ToolWindowLoop::run(const Handler& handler) {
  if (!video_started_) {
    use_utf8_character_type();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error{std::string("cannot start video: ") + SDL_GetError()};
    video_started_ = true;
  }
  running_ = true;
  handler(*this, ToolEvent{ToolEventKind::Resumed});
  while (running_) {
    SDL_Event event;
    // Pending events first; a redraw waits until they are handled.
    bool got = redraw_requested_ ? SDL_PollEvent(&event) == 1 : SDL_WaitEventTimeout(&event, IDLE_WAIT_MS) == 1;
    if (got) {
      if (std::optional<ToolEvent> e = tool_event(event)) handler(*this, *e);
    } else if (redraw_requested_) {
      redraw_requested_ = false;
      handler(*this, ToolEvent{ToolEventKind::RedrawRequested});
    }
  }
  return ok_status();
}

Status ToolWindowLoop::create_window(const std::string& title, uint32_t width, uint32_t height) {
  if (window_id_) return ok_status();
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        static_cast<int>(width), static_cast<int>(height), SDL_WINDOW_RESIZABLE);
  if (!window) return Error{std::string("cannot create window: ") + SDL_GetError()};
  window_id_ = SDL_GetWindowID(window);
  return ok_status();
}

ToolWindowSize ToolWindowLoop::inner_size() const {
  SDL_Window* window = window_of(window_id_);
  if (!window) return {};
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  return {static_cast<uint32_t>(std::max(w, 0)), static_cast<uint32_t>(std::max(h, 0))};
}

void ToolWindowLoop::set_title(const std::string& title) {
  if (SDL_Window* window = window_of(window_id_)) SDL_SetWindowTitle(window, title.c_str());
}

Status ToolWindowLoop::present(std::span<const uint32_t> pixels, uint32_t width, uint32_t height) {
  SDL_Window* window = window_of(window_id_);
  if (!window) return Error{"no window to present to"};
  if (width == 0 || height == 0 || pixels.size() < uint64_t(width) * height) return Error{"picture smaller than its size"};
  if (!blit_to_window(window, pixels.data(), width, height))
    return Error{std::string("cannot present the picture: ") + SDL_GetError()};
  return ok_status();
}

}  // namespace tolmar
