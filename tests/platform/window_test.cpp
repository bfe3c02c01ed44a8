/*
 * Checks the main window against SDL and the program's one platform state: the rectangle text that
 * places it, start-up, event pumping, closing and fullscreen. Tests that need a certain
 * environment or that end the process run in death-test children, which report through stderr and
 * their exit code. The others share the state that ensure_platform hands out, push SDL events and
 * pump them before looking at the result, so flags and held keys have to be put back for the tests
 * that follow.
 */
#include <gtest/gtest.h>

#include "overlay/hud.h"
#include "platform/input.h"
#include "platform/window_rect.h"
#include "platform_fixture.h"
#include "temp_dir.h"

using namespace tolmar;

TEST(Window, RectangleText) {
  struct Case {
    const char* text;
    std::optional<std::string> rect;  // as written back
  } cases[] = {
      {"100,50,800,600,0", "100,50,800,600,0"},
      {"100,50,800,x,600,1", "100,50,800,600,1"},  // the x is skipped: five numbers remain
      {"100,50,800", std::nullopt},
      {"1,2,3,4,5,6", std::nullopt},
      {"+1,-2,3,4,-7", "1,-2,3,4,1"},
      {"100,50,0,600,0", std::nullopt},  // no width
      {"100,50,800,-1,0", std::nullopt},
      {" 1,2,3,4,5", std::nullopt},  // a blank makes a piece unreadable
      {"4294967396,0,800,600,0", "100,0,800,600,0"},  // each taken as 32 bits
      {"1,2,3,4,99999999999999999999", std::nullopt},
      {"+-1,2,3,4,5", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto rect = parse_window_rect(c.text);
    // Stops the test on a mismatch, so *c.rect below is read only when it holds a value.
    ASSERT_EQ(rect.has_value(), c.rect.has_value()) << c.text;
    if (rect) {
      EXPECT_EQ(format_window_rect(*rect), *c.rect) << c.text;
    }
  }
}

namespace {

// In a fresh process: the window that start-up opens for this environment
// and configuration, as its rectangle text.
void open_window_and_print_rect(const char* window_env, const char* config) {
  testsupport::TempDir dir;
  testsupport::ScopedCwd cwd(dir.path());
  // Written under a relative name, so the working directory has to be the temporary one by now,
  // and the file has to exist before ensure_platform starts up.
  if (config) testsupport::write_text("TOLMAR.CFG", config);
  if (window_env) setenv("TOLMAR_WINDOW", window_env, 1);
  else unsetenv("TOLMAR_WINDOW");
  ensure_platform();
  std::fprintf(stderr, "rect=%s\n", window_rect_text().value_or("none").c_str());
  std::exit(0);
}

constexpr const char* FULLSCREEN_CONFIG = "[Screen Setup]\nFullscreen = 1\n";

}  // namespace

TEST(Window, OpensFromTheRectangleOrTheConfiguration) {
  // The threadsafe style starts the test binary anew for each child, so a platform state already
  // made in this process is not inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(open_window_and_print_rect("100,50,800,600,0", FULLSCREEN_CONFIG), testing::ExitedWithCode(0),
              "rect=100,50,800,600,0\n");
  EXPECT_EXIT(open_window_and_print_rect("100,50,800,x,600,1", nullptr), testing::ExitedWithCode(0),
              "rect=.*,1\n");
  EXPECT_EXIT(open_window_and_print_rect(nullptr, FULLSCREEN_CONFIG), testing::ExitedWithCode(0), "rect=.*,1\n");
  // Three numbers make no rectangle, so the configuration decides; the pattern fixes the size and
  // the flag and leaves the position open.
  EXPECT_EXIT(open_window_and_print_rect("100,50,800", "[Screen Setup]\nFullscreen = 0\n"),
              testing::ExitedWithCode(0), "rect=.*,1024,768,0\n");
}

TEST(Window, InitTwiceCreatesNothingNew) {
  PlatformState& state = ensure_platform();
  SDL_Window* window = state.window;
  ASSERT_TRUE(window);
  init_platform();
  EXPECT_EQ(platform_state_pointer(), &state);
  EXPECT_EQ(state.window, window);
  EXPECT_EQ(SDL_GetWindowTitle(window), std::string("Brax Zolta 3D"));
}

TEST(Window, OperationsDoNotNest) {
  PlatformState& state = ensure_platform();
  {
    PlatformLease held;
    // The calls that run at process exit stay quiet while the state is held.
    EXPECT_FALSE(window_rect_text());
    release_pointer();
  }
  EXPECT_TRUE(window_rect_text());
  EXPECT_FALSE(state.in_use);
  EXPECT_EXIT(
      {
        PlatformLease outer;
        PlatformLease inner;
      },
      testing::ExitedWithCode(1), "platform state is already in use");
}

TEST(Window, PumpWaitsEightMillisecondsUnlessForced) {
  ensure_platform();
  reset_input_with_platform();
  pump_window_events(true);
  push_key(SDL_SCANCODE_A, true);
  // True although the pump did nothing: the forced one above began the 8 ms, and the key event
  // stays queued until the next forced call.
  EXPECT_TRUE(pump_window_events(false));
  EXPECT_EQ(key_down[0x1E], 0) << "pumped again within 8 ms";
  EXPECT_TRUE(pump_window_events(true));
  EXPECT_EQ(key_down[0x1E], 1);
  push_key(SDL_SCANCODE_A, false);
  SDL_Delay(10);
  EXPECT_TRUE(pump_window_events(false));
  EXPECT_EQ(key_down[0x1E], 0);
}

namespace {

[[noreturn]] void close_window_and_fail_if_still_alive(Uint32 type, Uint8 window_event) {
  ensure_platform();
  std::atexit([] { std::fprintf(stderr, "quit requested %d\n", quit_requested()); });
  SDL_Event e{};
  e.type = type;
  e.window.event = window_event;
  SDL_PushEvent(&e);
  pump_window_events(true);
  // Reached only if the pump returns, so code 0 can come only from the close event ending the
  // process.
  std::exit(3);
}

}  // namespace

TEST(Window, ClosingEndsTheProcessWithCodeZero) {
  EXPECT_EXIT(close_window_and_fail_if_still_alive(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE),
              testing::ExitedWithCode(0), "quit requested 1");
  EXPECT_EXIT(close_window_and_fail_if_still_alive(SDL_QUIT, 0), testing::ExitedWithCode(0), "quit requested 1");
}

TEST(Window, DroppedFilesReplaceAnUntakenPath) {
  ensure_platform();
  for (const char* path : {"/tmp/first.grp", "/tmp/second folder"}) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    // The receiver of a drop event releases the name with SDL_free, so it needs memory from SDL's
    // own allocator.
    e.drop.file = SDL_strdup(path);
    SDL_PushEvent(&e);
  }
  pump_window_events(true);
  EXPECT_EQ(DROPPED_PATH.take(), "/tmp/second folder");
  EXPECT_EQ(DROPPED_PATH.take(), std::nullopt);
}

TEST(Window, FullscreenAndQuitFlags) {
  PlatformState& state = ensure_platform();
  EXPECT_TRUE(apply_fullscreen(true));
  EXPECT_NE(SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_NE(window_rect_text()->back(), '0');
  set_fullscreen_from_game(0);
  EXPECT_EQ(SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(window_rect_text()->back(), '0');
  EXPECT_EQ(quit_requested(), 0);
  request_quit();
  EXPECT_EQ(quit_requested(), 1);
  // The flag is global and would read as 1 in later tests of this process.
  QUIT_REQUESTED = 0;
}

TEST(Window, NoVideoEndsTheProgramWithTheFatalError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
        init_platform();
      },
      testing::ExitedWithCode(1), "cannot create event loop");
}
