// The side tools' own window loop on SDL's dummy video driver, with SDL
// events pushed into it.
#include "platform/tool_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace tolmar;

namespace {

// SDL_PushEvent copies the event, so the local may go out of scope at once. Only the logical code
// is filled in; the scancode and modifiers stay zero, so nothing here may depend on them.
void push_key(SDL_Keycode sym, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  SDL_PushEvent(&e);
}

void push_quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

}  // namespace

// Each code is put through both conversions, so a code with no named key still has to give the
// right character. Return and Delete have low codes, 13 and 127, yet give 0, as they are control
// characters; F1 and keypad 8 carry SDL's scancode bit and are no characters either.
TEST(ToolWindow, KeysByTheirLogicalCode) {
  struct Case {
    SDL_Keycode sym;
    ToolKey key;
    char32_t character;
  } cases[] = {
      {SDLK_LEFT, ToolKey::Left, 0},    {SDLK_RIGHT, ToolKey::Right, 0}, {SDLK_UP, ToolKey::Up, 0},
      {SDLK_DOWN, ToolKey::Down, 0},    {SDLK_HOME, ToolKey::Home, 0},   {SDLK_ESCAPE, ToolKey::Escape, 0},
      {SDLK_p, ToolKey::Other, U'p'},   {SDLK_1, ToolKey::Other, U'1'},  {SDLK_SPACE, ToolKey::Other, U' '},
      {0xE9, ToolKey::Other, U'\u00E9'}, {SDLK_RETURN, ToolKey::Other, 0}, {SDLK_DELETE, ToolKey::Other, 0},
      {SDLK_F1, ToolKey::Other, 0},     {SDLK_KP_8, ToolKey::Other, 0},  {SDLK_UNKNOWN, ToolKey::Other, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tool_key_from_sdl(c.sym), c.key) << c.sym;
    EXPECT_EQ(tool_character_from_sdl(c.sym), c.character) << c.sym;
  }
}

TEST(ToolWindow, LoopDeliversEventsAndRedrawsAfterThem) {
  // SDL reads the driver name when its video starts, so this has to precede the loop.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ToolWindowLoop loop;
  EXPECT_FALSE(loop.has_window());
  // Four pixels do fit 2 by 2, so the refusal can come only from the missing window.
  EXPECT_FALSE(loop.present(std::vector<uint32_t>(4), 2, 2).ok()) << "nothing to present to yet";
  std::vector<ToolEvent> seen;
  int redraws = 0;
  Status ran = loop.run([&](ToolWindowLoop& l, const ToolEvent& event) {
    seen.push_back(event);
    if (event.kind == ToolEventKind::Resumed) {
      ASSERT_TRUE(l.create_window("Tool", 640, 480).ok());
      push_key(SDLK_RIGHT, true);
      push_key(SDLK_RIGHT, false);
      push_key(SDLK_p, true);
      // Asked for while three key events wait in the queue, which sets up the order checked below.
      l.request_redraw();
    } else if (event.kind == ToolEventKind::RedrawRequested && ++redraws == 1) {
      ToolWindowSize size = l.inner_size();
      EXPECT_EQ(size.width, 640u);
      EXPECT_EQ(size.height, 480u);
      std::vector<uint32_t> picture(size_t(size.width) * size.height, 0x123456);
      EXPECT_TRUE(l.present(picture, size.width, size.height).ok());
      EXPECT_FALSE(l.present(picture, size.width, size.height + 1).ok()) << "a picture shorter than its size";
      l.set_title("Tool \u2014 redrawn");
      push_quit();
    } else if (event.kind == ToolEventKind::CloseRequested) {
      l.exit();
    }
  });
  ASSERT_TRUE(ran.ok()) << ran.error().text;
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().kind, ToolEventKind::Resumed);
  EXPECT_EQ(seen.back().kind, ToolEventKind::CloseRequested);
  // The keys in their order, and the requested redraw only after them.
  std::vector<ToolEvent> keys;
  // The size stands for no redraw seen yet: any index is below it until the first redraw lowers
  // it, after which a later key fails the comparison.
  size_t first_redraw = seen.size();
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].kind == ToolEventKind::KeyPressed || seen[i].kind == ToolEventKind::KeyReleased) {
      keys.push_back(seen[i]);
      EXPECT_LT(i, first_redraw) << "a key after the redraw";
    }
    if (seen[i].kind == ToolEventKind::RedrawRequested && first_redraw == seen.size()) first_redraw = i;
  }
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_TRUE(keys[0].kind == ToolEventKind::KeyPressed && keys[0].key == ToolKey::Right);
  EXPECT_TRUE(keys[1].kind == ToolEventKind::KeyReleased && keys[1].key == ToolKey::Right);
  EXPECT_TRUE(keys[2].kind == ToolEventKind::KeyPressed && keys[2].character == U'p');
  EXPECT_EQ(redraws, 1);
}
