#include "platform/test_hooks.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "overlay/hud.h"
#include "platform/input.h"
#include "platform/present.h"
#include "platform/screenshot.h"
#include "runtime/net_log.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"

namespace tolmar {

namespace {

constexpr uint8_t SCAN_F1 = 0x3B;
constexpr uint64_t SHOOT_REPORT_DELAY_MS = 2000;

TestHookActions ACTIONS;

void run_hit_test() {
  if (ACTIONS.probe_hittest) ACTIONS.probe_hittest();
  if (ACTIONS.probe_near) ACTIONS.probe_near();
}

// Optional sign, decimal digits, nothing else.
std::optional<int64_t> parse_signed_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, 10);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr uint64_t LIMIT = uint64_t{1} << 63;
  if (magnitude > (negative ? LIMIT : LIMIT - 1)) return std::nullopt;
  return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

// Optional '+', hexadecimal digits in either case, nothing else.
std::optional<uint64_t> parse_hex(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (size_t start = 0;;) {
    size_t at = text.find(separator, start);
    pieces.push_back(text.substr(start, at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

bool due(uint64_t now, int64_t time) { return time <= 0 || static_cast<uint64_t>(time) <= now; }

std::optional<uint64_t> unsigned_value(std::optional<std::string_view> value) {
  return value ? parse_unsigned_decimal(*value) : std::nullopt;
}

// A key of the script reaches the game as the keyboard's would, except that
// F1 and any key while the sheet is up act on the sheet alone.
void deliver_key(uint8_t scan, bool pressed) {
  if (TEXT_CAPTURE) {
    handle_key_event(scan, pressed, false);
  } else if (scan == SCAN_F1) {
    if (pressed) toggle_key_sheet();
  } else if (key_sheet_visible()) {
    if (pressed) toggle_key_sheet();
  } else {
    handle_key_event(scan, pressed, false);
  }
}

// The key of a script entry or feed line: hexadecimal, then '+' (press, the
// default) or '-' (release) at its end.
void read_key(std::string_view key, KeyScriptEntry& entry) {
  entry.pressed = key.empty() || key.back() != '-';
  while (!key.empty() && (key.back() == '+' || key.back() == '-')) key.remove_suffix(1);
  std::optional<uint64_t> code = parse_hex(key);
  if (!code || *code > 0xFF) {
    entry.problem = "no scan code";
  } else if (*code >= SCANCODE_COUNT) {
    // The keyboard state holds 128 keys; a larger code would reach nothing.
    entry.problem = "scan code above 7f";
  } else {
    entry.scan = static_cast<uint8_t>(*code);
  }
}

}  // namespace

void set_test_hook_actions(const TestHookActions& actions) { ACTIONS = actions; }

std::optional<std::string_view> environment_text(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !is_valid_utf8(v)) return std::nullopt;
  return std::string_view(v);
}

KeyScriptEntry parse_key_script_entry(std::string_view text) {
  KeyScriptEntry entry;
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    entry.problem = "no ':'";
    return entry;
  }
  entry.time = parse_unsigned_decimal(text.substr(0, colon));
  read_key(text.substr(colon + 1), entry);
  return entry;
}

KeyFeedLine parse_key_feed_line(std::string_view text) {
  KeyFeedLine line;
  for (auto [word, kind] : {std::pair{std::string_view("hittest"), KeyFeedLine::Kind::HitTest},
                            std::pair{std::string_view("shoottest"), KeyFeedLine::Kind::ShootTest}}) {
    if (text != word) continue;
    line.kind = kind;
    return line;
  }
  if (constexpr std::string_view NOTE = "note "; text.starts_with(NOTE)) {
    line.kind = KeyFeedLine::Kind::Note;
    line.text = trim_white_space(text.substr(NOTE.size()));
    return line;
  }
  for (auto [word, kind] : {std::pair{std::string_view("frames "), KeyFeedLine::Kind::Frames},
                            std::pair{std::string_view("ms "), KeyFeedLine::Kind::Milliseconds}}) {
    if (text.substr(0, word.size()) != word) continue;
    std::optional<uint64_t> count = parse_unsigned_decimal(trim_white_space(text.substr(word.size())));
    if (!count) {
      line.problem = "no count";
      return line;
    }
    line.kind = kind;
    line.count = *count;
    return line;
  }
  KeyScriptEntry key;
  read_key(text, key);
  if (!key.scan) {
    line.problem = key.problem;
    return line;
  }
  line.kind = KeyFeedLine::Kind::Key;
  line.scan = *key.scan;
  line.pressed = key.pressed;
  return line;
}

void TestHooks::frag_switch(uint64_t now, std::optional<std::string_view> value) {
  if (!value || frag_done_) return;
  std::vector<int64_t> numbers;
  for (std::string_view piece : split(*value, ':'))
    if (auto n = parse_signed_decimal(piece)) numbers.push_back(*n);
  if (numbers.size() != 3 || !due(now, numbers[0])) return;
  frag_done_ = 1;
  auto player = static_cast<int32_t>(numbers[1] & 15);
  auto kills = static_cast<int16_t>(static_cast<uint16_t>(numbers[2]));
  if (ACTIONS.set_player_kills) ACTIONS.set_player_kills(player, kills);
}

void TestHooks::kill_switch(uint64_t now, std::optional<std::string_view> value) {
  std::optional<uint64_t> time = unsigned_value(value);
  if (!time || kill_done_ || now < *time) return;
  if (ACTIONS.kill_player_zero && ACTIONS.kill_player_zero()) kill_done_ = 1;
}

void TestHooks::hit_test_switch(uint64_t now, std::optional<std::string_view> value) {
  std::optional<uint64_t> time = unsigned_value(value);
  if (!time || hit_test_done_ || now < *time) return;
  hit_test_done_ = 1;
  run_hit_test();
}

void TestHooks::shoot_test_switch(uint64_t now, std::optional<std::string_view> value) {
  std::optional<uint64_t> time = unsigned_value(value);
  if (!time) return;
  if (shoot_test_state_ == 0 && now >= *time) {
    shoot_test_state_ = 1;
    if (ACTIONS.probe_shoottest) ACTIONS.probe_shoottest();
  } else if (shoot_test_state_ == 1 && now >= *time && now - *time >= SHOOT_REPORT_DELAY_MS) {
    shoot_test_state_ = 2;
    if (ACTIONS.probe_shoottest_report) ACTIONS.probe_shoottest_report();
  }
}

void TestHooks::key_script(uint64_t now, std::optional<std::string_view> value) {
  if (!value) return;
  // A hook entered again from inside a key's delivery leaves the script to
  // the outer call.
  std::unique_lock lock(key_script_lock_, std::try_to_lock);
  if (!lock) return;
  std::vector<std::string_view> entries = split(*value, ',');
  for (; key_script_index_ < entries.size(); ++key_script_index_) {
    std::string_view text = trim_white_space(entries[key_script_index_]);
    KeyScriptEntry entry = parse_key_script_entry(text);
    if (entry.time && *entry.time > now) return;
    if (!entry.scan) {
      if (!text.empty()) net_log("autokeys: skipped \"" + std::string(text) + "\": " + entry.problem);
      continue;
    }
    deliver_key(*entry.scan, entry.pressed);
  }
}

// Takes what was appended to the feed since the last read; a line counts
// once its newline has arrived.
void TestHooks::read_key_feed(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return;
  if (std::fseek(file, static_cast<long>(feed_offset_), SEEK_SET) == 0) {
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      feed_offset_ += n;
      feed_partial_.append(buffer, n);
    }
  }
  std::fclose(file);
  for (size_t end; (end = feed_partial_.find('\n')) != std::string::npos;) {
    feed_lines_.push_back(feed_partial_.substr(0, end));
    feed_partial_.erase(0, end + 1);
  }
}

void TestHooks::key_feed(uint64_t now, uint64_t frames_shown, std::optional<std::string_view> path) {
  if (!path || path->empty()) return;
  std::unique_lock lock(key_script_lock_, std::try_to_lock);
  if (!lock) return;
  // The first look after a frame was shown is at the boundary of two frames;
  // any other is in the middle of one, after the frame may have read the keys.
  const bool between_frames = frames_shown != feed_frames_seen_;
  feed_frames_seen_ = frames_shown;
  read_key_feed(std::string(*path));
  if (feed_report_at_ && now >= *feed_report_at_) {
    feed_report_at_.reset();
    if (ACTIONS.probe_shoottest_report) ACTIONS.probe_shoottest_report();
  }
  while (feed_next_ < feed_lines_.size()) {
    if (frames_shown < feed_wait_frames_ || now < feed_wait_ms_) return;
    std::string text(trim_white_space(feed_lines_[feed_next_]));
    ++feed_next_;
    if (text.empty()) continue;
    KeyFeedLine line = parse_key_feed_line(text);
    switch (line.kind) {
      case KeyFeedLine::Kind::Key:
        deliver_key(line.scan, line.pressed);
        // Each key stays as it is for at least one whole shown frame, so
        // that a press and its release are both seen by a loop that reads
        // the keyboard once a frame: a key that came in the middle of a
        // frame also waits out the rest of that frame.
        feed_wait_frames_ = frames_shown + (between_frames ? 1 : 2);
        break;
      case KeyFeedLine::Kind::Frames: feed_wait_frames_ = frames_shown + line.count; break;
      case KeyFeedLine::Kind::Milliseconds: feed_wait_ms_ = now + line.count; break;
      case KeyFeedLine::Kind::HitTest: run_hit_test(); break;
      case KeyFeedLine::Kind::ShootTest:
        if (ACTIONS.probe_shoottest) ACTIONS.probe_shoottest();
        feed_report_at_ = now + SHOOT_REPORT_DELAY_MS;
        break;
      case KeyFeedLine::Kind::Note: net_log("keyfeed: " + line.text); break;
      case KeyFeedLine::Kind::Bad: net_log("keyfeed: skipped \"" + text + "\": " + line.problem); break;
    }
  }
}

void TestHooks::run(uint64_t now, const Environment& env, uint64_t frames_shown) {
  frag_switch(now, env("TOLMAR_TEST_FRAG"));
  kill_switch(now, env("TOLMAR_TEST_KILL"));
  hit_test_switch(now, env("TOLMAR_HITTEST"));
  shoot_test_switch(now, env("TOLMAR_SHOOTTEST"));
  key_script(now, env("TOLMAR_AUTOKEYS"));
  key_feed(now, frames_shown, env("TOLMAR_TEST_KEYS"));
}

void run_test_hooks() {
  static TestHooks hooks;
  hooks.run(milliseconds_since_start(), environment_text, FRAMES_SHOWN);
}

}  // namespace tolmar
