#pragma once
// The automation and test switches: environment variables that press keys on
// a timetable (TOLMAR_AUTOKEYS), set a player's score or kill the local
// player at a given time (TOLMAR_TEST_FRAG, TOLMAR_TEST_KILL), and run the
// diagnostic probes of the game world (TOLMAR_HITTEST, TOLMAR_SHOOTTEST).
// For the tests, TOLMAR_TEST_KEYS names a file whose lines, appended while
// the program runs, are keys to play (or probes to run) as soon as they
// arrive: a test can wait for a state and only then press, however slow the
// machine is.
// The hook runs on every pump and every shown frame, so the switches act
// whatever loop the program is in. Times are milliseconds since start.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmar {

// What the switches do inside the game, which this folder cannot include.
// The game installs them; an empty slot does nothing.
struct TestHookActions {
  // player_kills of a player 0..15 = kills.
  void (*set_player_kills)(int32_t player, int16_t kills) = nullptr;
  // The health of player 0's sprite = 0. False while player 0 has no sprite:
  // the switch then waits and tries again at the next call.
  bool (*kill_player_zero)() = nullptr;
  void (*probe_hittest)() = nullptr;
  void (*probe_near)() = nullptr;
  void (*probe_shoottest)() = nullptr;
  // Prints what became of the shoot test's target, once.
  void (*probe_shoottest_report)() = nullptr;
};
void set_test_hook_actions(const TestHookActions& actions);

// A variable's value; none when it is unset or not valid UTF-8.
std::optional<std::string_view> environment_text(const char* name);

// One entry of the key script: "time:key" with an optional '+' (press) or
// '-' (release) after the key, which is a hexadecimal scan code.
struct KeyScriptEntry {
  std::optional<uint64_t> time;  // none: the time does not read, so it is due
  std::optional<uint8_t> scan;   // none: the entry is skipped, for `problem`
  bool pressed = true;
  std::string problem;
};
KeyScriptEntry parse_key_script_entry(std::string_view entry);

// One line of the key feed: a key as in the key script without its time
// ("1c", "1c+", "1c-"), a pause before the next line: "frames N" (N more
// frames shown) or "ms N" (N milliseconds), a probe that its switch would
// run at its time: "hittest", "shoottest" (its report 2000 ms later), or
// "note TEXT", which logs "keyfeed: TEXT" when the lines before it are
// played, so that a test knows when its keys have been.
struct KeyFeedLine {
  enum class Kind : uint8_t { Key, Frames, Milliseconds, HitTest, ShootTest, Note, Bad };
  Kind kind = Kind::Bad;
  uint8_t scan = 0;
  bool pressed = true;
  uint64_t count = 0;
  std::string text;  // a note's text
  std::string problem;
};
KeyFeedLine parse_key_feed_line(std::string_view line);

// The state of the switches: the one-shot flags, the shoot test's progress
// and the index of the next key-script entry. Flags and index only advance.
class TestHooks {
 public:
  using Environment = std::function<std::optional<std::string_view>(const char* name)>;
  // Acts on every switch that is due at `now`, reading each variable anew;
  // `frames_shown` counts the frames shown so far (the key feed's pauses).
  void run(uint64_t now, const Environment& env, uint64_t frames_shown = 0);

 private:
  void frag_switch(uint64_t now, std::optional<std::string_view> value);
  void kill_switch(uint64_t now, std::optional<std::string_view> value);
  void hit_test_switch(uint64_t now, std::optional<std::string_view> value);
  void shoot_test_switch(uint64_t now, std::optional<std::string_view> value);
  void key_script(uint64_t now, std::optional<std::string_view> value);
  void key_feed(uint64_t now, uint64_t frames_shown, std::optional<std::string_view> path);
  void read_key_feed(const std::string& path);

  uint8_t frag_done_ = 0;
  uint8_t kill_done_ = 0;
  uint8_t hit_test_done_ = 0;
  uint8_t shoot_test_state_ = 0;  // 0 waiting, 1 probe run, 2 report written
  std::mutex key_script_lock_;
  size_t key_script_index_ = 0;
  // The key feed: how far the file was read, the lines not played yet, the
  // frame count and instant before which the next line waits, and the frame
  // count of its last look.
  uint64_t feed_offset_ = 0;
  std::string feed_partial_;
  std::vector<std::string> feed_lines_;
  size_t feed_next_ = 0;
  uint64_t feed_wait_frames_ = 0;
  uint64_t feed_wait_ms_ = 0;
  uint64_t feed_frames_seen_ = UINT64_MAX;
  std::optional<uint64_t> feed_report_at_;  // the fed shoot test's report
};

// The program's switches at the current time.
void run_test_hooks();

}  // namespace tolmar
