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
#include <cstdio>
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

}  // namespace e2e
