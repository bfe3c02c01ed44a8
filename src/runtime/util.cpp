/*
 * Wraps memory and file operations so that a failure ends in fail, which prints the message,
 * announces the end and exits with code 1. fatal_exit joins that path after running the exit hook,
 * while request_game_exit goes through the installed game routine or exits with code 0. The hook
 * and the notice are cleared before they are called, so each installation runs at most once. The
 * remaining helpers cover arguments, distances, byte order, text and time stamps; the number
 * parsers share trim and parse_signed.
 */
#include "util.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "int128.h"
#include "rt.h"
#include "text_scan.h"

namespace tolmar {

int32_t c_argc = 0;
char** c_argv = nullptr;
uint8_t SETUP_RELAUNCH = 0;
uint8_t PLAY_STARTED = 0;

namespace {

void (*EXIT_HOOK)() = nullptr;
GameExitRoutine GAME_EXIT_ROUTINE = nullptr;
ProcessEndNotice END_NOTICE = nullptr;
ProcessEnd PROCESS_END = ProcessEnd::Orderly;

// Does not run the exit hook; only fatal_exit does. The text is flushed before the notice gets
// control.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  announce_process_end(ProcessEnd::Error, message);
  std::exit(1);
}

// Null gives an empty view. The unsigned casts are needed because isspace is undefined for
// negative values other than EOF. Unlike trim_white_space, this tests single bytes by the C
// locale.
std::string_view trim(const char* text) {
  std::string_view s = text ? text : "";
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A signed 64-bit number in the radix; false on any stray character or overflow.
bool parse_signed(std::string_view s, int base, int64_t& out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  Int128 magnitude = 0;
  for (char c : s) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    if (digit >= base) return false;
    magnitude = magnitude * base + digit;
    // Checked after every digit, so the magnitude never grows past 16 times the limit plus 15.
    // Exactly 2^63 passes here because it is valid with a minus sign; the test after the loop
    // refuses it without one.
    if (magnitude > Int128{1} << 63) return false;
  }
  if (!negative && magnitude > Int128{INT64_MAX}) return false;
  out = static_cast<int64_t>(negative ? -magnitude : magnitude);
  return true;
}

// Keeps the low 32 bits, so the text "0xFFFFFFFF" parses to -1 instead of being refused.
int32_t low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

}  // namespace

void* SafeMalloc(int32_t size) {
  // Sizes of 0 or less ask for one byte, because malloc(0) may return null without having failed.
  void* p = std::malloc(size > 1 ? static_cast<size_t>(size) : 1);
  if (!p) fail("SafeMalloc: out of memory (" + std::to_string(size) + " bytes)");
  return p;
}

void* SafeRealloc(void** block, int32_t size) {
  // A null *block makes this a fresh allocation. The block may move, so other copies of the old
  // pointer must not be used afterwards.
  void* p = std::realloc(*block, size > 1 ? static_cast<size_t>(size) : 1);
  if (!p) fail("SafeRealloc: out of memory");
  *block = p;
  return p;
}

void free_runtime_block(void* block) { std::free(block); }

int32_t SafeOpenRead(const char* name) {
  int32_t fd = rt_open(name, RT_READ);
  if (fd < 0) fail(std::string("SafeOpenRead: cannot open ") + decode_name(name));
  return fd;
}

int32_t SafeOpenWrite(const char* name) {
  int32_t fd = rt_open(name, RT_WRITE | RT_CREATE | RT_TRUNCATE);
  if (fd < 0) fail(std::string("SafeOpenWrite: cannot open ") + decode_name(name));
  return fd;
}

int32_t SafeOpenAppend(const char* name) {
  int32_t fd = rt_open(name, RT_WRITE | RT_APPEND | RT_CREATE);
  if (fd < 0) fail(std::string("SafeOpenAppend: cannot open ") + decode_name(name));
  return fd;
}

void SafeRead(int32_t fd, void* buffer, int32_t count) {
  // A short read is fatal too, so the caller must not ask for more bytes than remain.
  if (rt_read(fd, buffer, count) != count) fail("SafeRead: file read error");
}

void SafeWrite(int32_t fd, const void* buffer, int32_t count) {
  if (rt_write(fd, buffer, count) != count) fail("SafeWrite: file write error");
}

void set_exit_hook(void (*hook)()) { EXIT_HOOK = hook; }

// The hook runs before the message is printed. If the hook itself calls fatal_exit, the inner
// message is printed and the process exits there, so the outer one is never shown.
void fatal_exit(const char* message) {
  // Taken out before the call, so a fatal error inside the hook skips it.
  void (*hook)() = EXIT_HOOK;
  EXIT_HOOK = nullptr;
  if (hook) hook();
  fail(decode_name(message));
}

void set_process_end_notice(ProcessEndNotice notice) { END_NOTICE = notice; }

void announce_process_end(ProcessEnd end, const std::string& text) {
  // Stored first, so process_end() already gives the new value inside the notice and in exit
  // handlers.
  PROCESS_END = end;
  // Taken out before the call: a failure inside the notice ends without it.
  ProcessEndNotice notice = END_NOTICE;
  END_NOTICE = nullptr;
  if (notice) notice(end, text);
}

ProcessEnd process_end() { return PROCESS_END; }

void set_game_exit_routine(GameExitRoutine routine) { GAME_EXIT_ROUTINE = routine; }

void request_game_exit() {
  if (GAME_EXIT_ROUTINE) GAME_EXIT_ROUTINE(" ");
  // The routine never returns; without a game there is nothing to end in order.
  std::fflush(nullptr);
  std::exit(0);
}

void request_setup_relaunch() {
  SETUP_RELAUNCH = 1;
  request_game_exit();
}

// Returns the index of the first match, or 0 for none, which is free because index 0 is the
// program name. The name is given without its prefix: "map" matches "-MAP" and "/map", but not
// "--map", whose length differs.
int32_t find_command_line_switch(const char* name) {
  std::string_view want = name ? name : "";
  for (int32_t i = 1; i < c_argc; ++i) {
    const char* arg = c_argv[i];
    if (!arg || (arg[0] != '-' && arg[0] != '/')) continue;
    if (std::strlen(arg) != want.size() + 1) continue;
    bool same = true;
    for (size_t k = 0; k < want.size() && same; ++k) same = fold_ascii(arg[k + 1]) == fold_ascii(want[k]);
    if (same) return i;
  }
  return 0;
}

// Estimates the length with shifts instead of a square root. For 300 and 400, s is 450 and the
// result is 400 - 12 - 3 + 112 + 7 = 504, against an exact 500. INT32_MIN must not be passed,
// since its negation overflows.
int32_t approx_distance_2d(int32_t dx, int32_t dy) {
  int32_t x = dx < 0 ? -dx : dx, y = dy < 0 ? -dy : dy;
  int32_t big = x > y ? x : y, small = x > y ? y : x;
  int32_t s = small + (small >> 1);
  return big - (big >> 5) - (big >> 7) + (s >> 2) + (s >> 6);
}

// Takes the largest side and the sum of the other two; s is rebuilt whenever big changes. For 100,
// 200, 200, big is 200 and s is 300, giving 200 - 12 + 75 + 37 = 300.
int32_t approx_distance_3d(int32_t dx, int32_t dy, int32_t dz) {
  int32_t x = dx < 0 ? -dx : dx, y = dy < 0 ? -dy : dy, z = dz < 0 ? -dz : dz;
  int32_t big = x, s = y + z;
  if (y > big) { big = y; s = x + z; }
  if (z > big) { big = z; s = x + y; }
  return big - (big >> 4) + (s >> 2) + (s >> 3);
}

int32_t from_little_endian_32(int32_t value) { return value; }
int32_t from_little_endian_16(int32_t value) { return value; }
int32_t from_big_endian_32(int32_t value) {
  return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(value)));
}
// Swaps only the two low bytes and keeps the upper half: 0x00011234 becomes 0x00013412.
int32_t from_big_endian_16(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  return static_cast<int32_t>((v & 0xFFFF0000u) | ((v & 0xFF) << 8) | ((v >> 8) & 0xFF));
}

// Strips repeated "0x" prefixes, in lower case only: "0x1F" gives 31, but "0X1F" gives 0. Bad text
// and a real zero cannot be told apart.
int32_t parse_hex_text(const char* text) {
  std::string_view s = trim(text);
  while (s.substr(0, 2) == "0x") s.remove_prefix(2);
  int64_t v;
  return parse_signed(s, 16, v) ? low32(v) : 0;
}

// Accepts one prefix in either case. A sign before the prefix sends the text to the decimal
// branch, so "-0x10" gives 0.
int32_t parse_number_text(const char* text) {
  std::string_view s = trim(text);
  int64_t v;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    return parse_signed(s.substr(2), 16, v) ? low32(v) : 0;
  return parse_signed(s, 10, v) ? low32(v) : 0;
}

std::string format_integer_radix(int64_t value, int32_t radix) {
  if (radix == 10) return std::to_string(value);
  // Only radix 10 keeps the sign and all 64 bits; -1 in radix 16 gives "ffffffff". The radix must
  // be 2 to 36, the size of the digit table.
  uint32_t v = static_cast<uint32_t>(static_cast<uint64_t>(value));
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[v % uint32_t(radix)]);
    v /= uint32_t(radix);
  } while (v != 0);
  return digits;
}

char* integer_to_text(int32_t value, char* buffer, int32_t radix) {
  std::string s = format_integer_radix(value, radix);
  // The buffer must have room for the digits and the zero byte; 33 bytes cover the longest case,
  // radix 2.
  std::memcpy(buffer, s.c_str(), s.size() + 1);
  return buffer;
}

// A negative n means no limit, and null compares as empty text. Bytes are compared as unsigned, so
// those from 128 up sort after ASCII. The result is the difference of the folded bytes, which
// text_sign can reduce to -1, 0 or 1.
int32_t compare_prefix_ignoring_case(const char* a, const char* b, int32_t n) {
  const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
  const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
  for (int32_t i = 0; n < 0 || i < n; ++i) {
    int cx = static_cast<unsigned char>(fold_ascii(static_cast<char>(x[i])));
    int cy = static_cast<unsigned char>(fold_ascii(static_cast<char>(y[i])));
    if (cx != cy) return cx - cy;
    if (cx == 0) return 0;
  }
  return 0;
}

int32_t compare_text_ignoring_case(const char* a, const char* b) {
  return compare_prefix_ignoring_case(a, b, -1);
}

int32_t text_sign(int32_t value) { return (value > 0) - (value < 0); }

char* text_to_lower(char* text) {
  for (char* p = text; p && *p; ++p) *p = fold_ascii(*p);
  return text;
}

char* text_to_upper(char* text) {
  for (char* p = text; p && *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return text;
}

int32_t available_heap_bytes() { return HEAP_BUDGET_BYTES; }

FrameTimeCursor frame_time_cursor(std::span<const FrameTimeStamp> storage, size_t head, size_t length) {
  FrameTimeCursor cursor;
  if (storage.empty()) return cursor;
  // Empty storage has returned by now, so the modulo cannot divide by zero. Capping the length
  // keeps an entry from appearing twice. With 8 slots, head 6 and length 5, first covers slots 6
  // and 7 and second covers 0 to 2.
  head %= storage.size();
  length = std::min(length, storage.size());
  cursor.first = storage.subspan(head, std::min(length, storage.size() - head));
  cursor.second = storage.first(length - cursor.first.size());
  return cursor;
}

// Repeated calls continue where the last one stopped. With present at 10.0 s and entries at 8.5,
// 9.0 and 9.7, the first call skips 8.5 and returns 9.0, whose age is exactly one second; the next
// returns 9.7.
std::optional<FrameTimeStamp> find_frame_time_within_second(FrameTimeCursor& cursor, FrameTimeStamp present) {
  using Nanos = Int128;
  // Widened first, because 64-bit seconds times 1,000,000,000 can overflow 64 bits.
  auto nanos = [](FrameTimeStamp t) { return Nanos(t.seconds) * 1'000'000'000u + t.nanoseconds; };
  for (;;) {
    const FrameTimeStamp* entry = nullptr;
    if (cursor.first_position < cursor.first.size()) entry = &cursor.first[cursor.first_position++];
    else if (cursor.second_position < cursor.second.size()) entry = &cursor.second[cursor.second_position++];
    else return std::nullopt;
    Nanos now = nanos(present), then = nanos(*entry);
    Nanos age = then > now ? 0 : now - then;
    if (age <= 1'000'000'000u) return *entry;
  }
}

}  // namespace tolmar
