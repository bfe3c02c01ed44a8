#pragma once
// The test side of the program's key feed (TOLMAR_TEST_KEYS): a file the
// test appends keys to once the program has reached the state they are meant
// for, so that no key depends on how fast the machine is.
//
//   e2e::KeyFeed keys(dir.file("keys"));
//   run.start({"/l1"}, keys.env());
//   ASSERT_TRUE(e2e::wait_until([&] { return ...state reached...; }, 120s));
//   keys.tap(0x01);                  // Escape: pressed, shown a frame, let go
//   keys.hold(0x11, 10);             // W held for ten frames
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "process.h"

namespace e2e {

class KeyFeed {
 public:
  explicit KeyFeed(std::string path) : path_(std::move(path)) { write("", "w"); }
  // The variable that points the program at the feed.
  Env env() const { return {{"TOLMAR_TEST_KEYS", path_}}; }
  const std::string& path() const { return path_; }

  void press(int scan) { line(hex(scan) + "+"); }
  void release(int scan) { line(hex(scan) + "-"); }
  // Pressed for one shown frame, then let go.
  void tap(int scan) {
    press(scan);
    release(scan);
  }
  // Pressed for `frames` shown frames, then let go.
  void hold(int scan, int frames) {
    press(scan);
    wait_frames(frames);
    release(scan);
  }
  void wait_frames(int frames) { line("frames " + std::to_string(frames)); }
  // The program logs "keyfeed: TEXT" once it has played the lines before.
  void note(const std::string& text) { line("note " + text); }
  void wait_ms(int ms) { line("ms " + std::to_string(ms)); }
  // Several lines at once, so the program reads them as one piece.
  void line(const std::string& text) { write(text + "\n", "a"); }

 private:
  static std::string hex(int scan) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x", scan & 0xFF);
    return text;
  }
  void write(const std::string& text, const char* mode) const {
    std::FILE* file = std::fopen(path_.c_str(), mode);
    if (!file) return;
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }

  std::string path_;
};

// Game functions are read from the keyboard once a tick, and a frame can come
// several times a tick: a key held this many frames is seen by a tick.
inline constexpr int FRAMES_A_TICK_SEES = 10;

// Presses the key (held a few frames) again and again until `done` holds,
// each press only once the program has played the one before, which
// `logged` tells from its log. False when `done` never came.
inline bool press_until(KeyFeed& keys, int scan, const std::function<bool(const std::string& text)>& logged,
                        const std::function<bool()>& done, int most = 10,
                        std::chrono::milliseconds limit = std::chrono::seconds(120)) {
  for (int press = 0; press < most && !done(); ++press) {
    const std::string note = "press " + std::to_string(press) + " played";
    keys.hold(scan, FRAMES_A_TICK_SEES);
    keys.wait_frames(3);
    keys.note(note);
    if (!wait_until([&] { return done() || logged("keyfeed: " + note); }, limit)) return false;
  }
  return wait_until(done, limit);
}

}  // namespace e2e
