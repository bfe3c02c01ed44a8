/*
 * Stamps log lines with the time since a shared start instant and writes them to standard error.
 * The millisecond clock counts from the same instant, so its readings and the log stamps can be
 * set side by side. Whichever routine asks first fixes that instant.
 */
#include "runtime/net_log.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace tolmar {

namespace {

std::once_flag START_ONCE;
std::chrono::steady_clock::time_point START_INSTANT;

}  // namespace

std::chrono::steady_clock::time_point start_instant() {
  std::call_once(START_ONCE, [] { START_INSTANT = std::chrono::steady_clock::now(); });
  return START_INSTANT;
}

uint64_t milliseconds_since_start() {
  auto start = start_instant();
  auto now = std::chrono::steady_clock::now();
  if (now < start) return 0;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
}

std::string format_net_log_line(std::chrono::nanoseconds elapsed, std::string_view text) {
  // On the very first log line the clock may be read before the start instant is set, which gives
  // a slightly negative time; it counts as zero.
  if (elapsed.count() < 0) elapsed = std::chrono::nanoseconds(0);
  auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  auto nanos = (elapsed - whole).count();
  // Single precision on purpose: the stamp is a rough guide, never compared.
  float seconds = static_cast<float>(whole.count()) + static_cast<float>(nanos) / 1e9f;
  char stamp[64];
  // The width is a minimum, not a cut: 1.5 s gives "[   1.50] " and 12345.5 s gives "[12345.50] ".
  std::snprintf(stamp, sizeof stamp, "[%7.2f] ", static_cast<double>(seconds));
  std::string line = stamp;
  line.append(text);
  line.push_back('\n');
  return line;
}

void net_log(std::string_view text) {
  auto elapsed = std::chrono::steady_clock::now() - start_instant();
  std::string line = format_net_log_line(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed), text);
  // One write per line, so lines of different threads never interleave.
  ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  (void)written;
}

}  // namespace tolmar
