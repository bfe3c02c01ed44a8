#include <gtest/gtest.h>

#include <chrono>

#include "net/net_hooks.h"
#include "overlay/hud.h"
#include "overlay/overlay.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "platform/present.h"
#include "platform_fixture.h"

using namespace tolmar;

namespace {

class WindowEvents : public testing::Test {
 protected:
  void SetUp() override {
    state_ = &ensure_platform();
    reset_input_with_platform();
    if (key_sheet_visible()) toggle_key_sheet();
    grab_pointer(false);
    POINTER_GRAB_ALLOWED = 1;
    pump_window_events(true);  // drop whatever is pending
  }
  void TearDown() override {
    if (key_sheet_visible()) toggle_key_sheet();
    set_text_capture(false);
    grab_pointer(false);
  }
  // Pushes the events through one forced pump and answers what was logged.
  std::string pump_logged() {
    testing::internal::CaptureStderr();
    pump_window_events(true);
    return testing::internal::GetCapturedStderr();
  }
  std::string typed() {
    std::string s(input_state().key_chars.begin(), input_state().key_chars.end());
    flush_key_chars();
    return s;
  }
  PlatformState* state_ = nullptr;
};

}  // namespace

TEST_F(WindowEvents, KeysAndTextReachTheGame) {
  push_key(SDL_SCANCODE_A, true);
  push_text("a");
  push_key(SDL_SCANCODE_RETURN, true);
  pump_window_events(true);
  EXPECT_EQ(key_down[0x1E], 1);
  EXPECT_EQ(last_scancode, 0x1C);
  EXPECT_EQ(typed(), "a\r");
  push_key(SDL_SCANCODE_A, false);
  push_key(SDL_SCANCODE_UNKNOWN, true);  // a key SDL cannot name still types its text
  push_text("\xC3\xA9!");
  pump_window_events(true);
  EXPECT_EQ(key_down[0x1E], 0);
  EXPECT_EQ(typed(), "!");
}

TEST_F(WindowEvents, F1ShowsTheSheetAndTheNextKeyOnlyHidesIt) {
  push_key(SDL_SCANCODE_F1, true);
  push_key(SDL_SCANCODE_F1, false);
  std::string log = pump_logged();
  EXPECT_TRUE(key_sheet_visible());
  EXPECT_NE(log.find("] key sheet: on\n"), std::string::npos) << log;
  EXPECT_EQ(key_down[0x3B], 0);
  EXPECT_EQ(last_scancode, 0);

  push_key(SDL_SCANCODE_A, true);
  push_text("a");
  log = pump_logged();
  EXPECT_FALSE(key_sheet_visible());
  EXPECT_NE(log.find("] key sheet: off\n"), std::string::npos) << log;
  EXPECT_EQ(key_down[0x1E], 0) << "the hiding key never reaches the game";
  EXPECT_EQ(typed(), "") << "nor does its text";

  push_key(SDL_SCANCODE_A, false);
  push_key(SDL_SCANCODE_A, true);
  push_text("a");
  pump_window_events(true);
  EXPECT_EQ(key_down[0x1E], 1);
  EXPECT_EQ(typed(), "a");
}

TEST_F(WindowEvents, SheetShowsTheControlsHelp) {
  push_key(SDL_SCANCODE_F1, true);
  pump_window_events(true);
  ASSERT_TRUE(key_sheet_visible());
  // The sheet draws the help's lines: its last line names F1.
  std::vector<uint32_t> pixels(1024 * 768, 0);
  draw_key_sheet({pixels.data(), pixels.size(), 1024, 768}, {0, 0, 1024, 768});
  size_t white = 0;
  for (uint32_t p : pixels) white += p == HUD_TEXT_WHITE;
  EXPECT_GT(white, 0u);
  push_button(SDL_BUTTON_LEFT, true);
  pump_window_events(true);
  EXPECT_FALSE(key_sheet_visible()) << "a click hides the sheet";
  EXPECT_EQ(get_mouse_buttons(), 0u) << "and does nothing else";
  EXPECT_FALSE(state_->pointer_grabbed);
}

TEST_F(WindowEvents, TextCaptureTakesF1AsAnOrdinaryKey) {
  set_text_capture(true);
  push_key(SDL_SCANCODE_F1, true);
  pump_window_events(true);
  EXPECT_FALSE(key_sheet_visible());
  EXPECT_EQ(key_down[0x3B], 1);
  ASSERT_EQ(TEXT_CAPTURE->size(), 1u);
  EXPECT_EQ(TEXT_CAPTURE->front().scan, 0x3B);
}

TEST_F(WindowEvents, CtrlIIsSwallowedPressAndRelease) {
  push_key(SDL_SCANCODE_LCTRL, true);
  push_key(SDL_SCANCODE_I, true);
  push_text("i");
  pump_window_events(true);
  EXPECT_EQ(ctrl_held, 1);
  EXPECT_EQ(key_down[0x1D], 1);
  EXPECT_EQ(key_down[0x17], 0);
  EXPECT_EQ(last_scancode, 0x1D);
  EXPECT_EQ(typed(), "");
  key_down[0x17] = 1;  // were it held from before, its release would still be swallowed
  push_key(SDL_SCANCODE_I, false);
  pump_window_events(true);
  EXPECT_EQ(key_down[0x17], 1);
  push_key(SDL_SCANCODE_LCTRL, false);
  pump_window_events(true);
  EXPECT_EQ(ctrl_held, 0);
  EXPECT_EQ(key_down[0x1D], 0);
}

TEST_F(WindowEvents, LosingFocusReleasesEverything) {
  push_key(SDL_SCANCODE_W, true);
  push_key(SDL_SCANCODE_RCTRL, true);
  push_button(SDL_BUTTON_RIGHT, true);
  pump_window_events(true);
  EXPECT_EQ(key_down[0x11], 1);
  EXPECT_EQ(get_mouse_buttons(), 2u);
  push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  pump_window_events(true);
  for (int scan = 0; scan < 128; ++scan) EXPECT_EQ(key_down[scan], 0) << scan;
  EXPECT_EQ(get_mouse_buttons(), 0u);
  EXPECT_FALSE(state_->focused);
  EXPECT_FALSE(state_->pointer_grabbed);
  push_button(SDL_BUTTON_LEFT, true);
  pump_window_events(true);
  EXPECT_FALSE(state_->pointer_grabbed) << "no grab without focus";
  push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  pump_window_events(true);
  EXPECT_TRUE(state_->focused);
}

namespace {

void push_pointer_moves(int count) {
  for (int i = 0; i < count; ++i) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10 + i % 50, e.motion.y = 10, e.motion.xrel = 1;
    SDL_PushEvent(&e);
  }
}

}  // namespace

// As after start: no relative motion yet. A pointer that has moved more than
// 20 times by then is confined, with the log line, at the click that grabs
// it; one that has moved less is locked, and its relative motion from then
// on lets every later grab lock.
TEST_F(WindowEvents, GrabConfinesWhenThePointerGivesNoRelativeMotion) {
  const std::string line =
      "mouse: pointer gives no relative motion (virtual machine?) - confining instead of locking";
  struct Case {
    int moves;
    bool logged;
  } cases[] = {{21, true}, {40, true}, {20, false}};
  for (const Case& c : cases) {
    grab_pointer(false);
    state_->raw_motion_seen = false;
    state_->cursor_moves_ungrabbed = 0;
    push_pointer_moves(c.moves);
    push_button(SDL_BUTTON_LEFT, true);
    std::string log = pump_logged();
    EXPECT_EQ(state_->cursor_moves_ungrabbed, static_cast<uint32_t>(c.moves));
    EXPECT_FALSE(state_->raw_motion_seen) << "free moves are no relative motion";
    EXPECT_EQ(log.find(line) != std::string::npos, c.logged) << c.moves << " " << log;
    EXPECT_EQ(SDL_GetRelativeMouseMode(), c.logged ? SDL_FALSE : SDL_TRUE) << c.moves << ": locked?";
    EXPECT_EQ(get_mouse_buttons() & 1u, 1u);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "hidden whether or not the grab held";
    push_button(SDL_BUTTON_LEFT, false);
    pump_window_events(true);
  }
  // Locked now: its motion is relative motion, and mouse look.
  ASSERT_TRUE(state_->pointer_grabbed);
  reset_input_with_platform();
  push_pointer_moves(1);
  pump_window_events(true);
  EXPECT_TRUE(state_->raw_motion_seen);
  EXPECT_EQ(input_state().mouse_motion[0], 1.0);
  grab_pointer(false);
  EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
  push_pointer_moves(500);
  push_button(SDL_BUTTON_LEFT, true);
  std::string log = pump_logged();
  EXPECT_EQ(log.find(line), std::string::npos) << log;
  EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
  push_button(SDL_BUTTON_LEFT, false);
  pump_window_events(true);

  grab_pointer(false);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  POINTER_GRAB_ALLOWED = 0;
  push_button(SDL_BUTTON_LEFT, true);
  pump_window_events(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "no grab while not allowed";
  POINTER_GRAB_ALLOWED = 1;
}

TEST_F(WindowEvents, PointerMovesCountOnlyWhileFree) {
  state_->cursor_moves_ungrabbed = 0;
  state_->raw_motion_seen = false;
  push_pointer_moves(3);
  pump_window_events(true);
  EXPECT_EQ(state_->cursor_moves_ungrabbed, 3u);
  EXPECT_FALSE(state_->raw_motion_seen) << "a free pointer's moves are not relative motion";
  EXPECT_EQ(input_state().mouse_motion[0], 0.0) << "free motion is not mouse look";
  state_->cursor_moves_ungrabbed = UINT32_MAX;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  SDL_PushEvent(&e);
  pump_window_events(true);
  EXPECT_EQ(state_->cursor_moves_ungrabbed, UINT32_MAX) << "saturates";
}

// While frames come, the waiting loops' calls leave the events to the next
// frame; once frames have stopped for 20 ms they pump themselves.
TEST_F(WindowEvents, IdleAndServicePumpOnlyWhenFramesHaveStopped) {
  std::vector<uint8_t> frame(320 * 200, 0);
  struct Case {
    void (*call)();
  } cases[] = {{[] { platform_idle(); }}, {[] { service_platform_events(0); }}};
  for (const Case& c : cases) {
    auto shown = std::chrono::steady_clock::now();
    platform_show_frame(frame.data(), 320, 320, 200);
    push_key(SDL_SCANCODE_B, true);
    c.call();
    // A busy machine may stall this thread past the 20 ms between the frame
    // and the call; only a call that came in time must leave the key alone.
    if (std::chrono::steady_clock::now() - shown < std::chrono::milliseconds(15)) {
      EXPECT_EQ(key_down[0x30], 0) << "a frame was shown just now";
    }
    SDL_Delay(25);
    c.call();
    EXPECT_EQ(key_down[0x30], 1);
    push_key(SDL_SCANCODE_B, false);
    service_platform_events(1);  // forced: pumps whatever the frames do
    EXPECT_EQ(key_down[0x30], 0);
  }
}

TEST_F(WindowEvents, TheMenusOpenTheSheetOnlyWhenItIsHidden) {
  testing::internal::CaptureStderr();
  open_key_sheet();
  open_key_sheet();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(key_sheet_visible());
  EXPECT_NE(log.find("] key sheet: on\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("key sheet: off"), std::string::npos) << "a second call leaves it shown";
}

// The network layer's waiting notice works through the platform: Escape is
// taken once, the notice lines reach the overlay, frames go on showing.
TEST_F(WindowEvents, NetworkNoticeReachesKeysOverlayAndWindow) {
  const NetPlatformHooks& hooks = net_platform_hooks();
  ASSERT_TRUE(hooks.idle && hooks.frame_age_ms && hooks.take_escape_key && hooks.present_frame &&
              hooks.set_overlay_lines);
  push_key(SDL_SCANCODE_ESCAPE, true);
  pump_window_events(true);
  EXPECT_TRUE(hooks.take_escape_key());
  EXPECT_FALSE(hooks.take_escape_key());
  EXPECT_TRUE(hooks.set_overlay_lines({"WAITING FOR JOE..."}));
  EXPECT_FALSE(set_overlay_lines({"WAITING FOR JOE..."}));  // the overlay's own slot holds them
  hooks.present_frame();
  EXPECT_TRUE(hooks.set_overlay_lines({}));
  push_key(SDL_SCANCODE_ESCAPE, false);
  pump_window_events(true);
}
