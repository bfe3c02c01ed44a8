#pragma once
// The time-stamped log line of the modules around the game, and the process
// start instant that every millisecond clock of the program counts from.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolmar {

// Set once, by the first caller (start-up, a clock reader or a log line).
std::chrono::steady_clock::time_point start_instant();

// Whole milliseconds since start_instant(); 0 for a clock reading earlier.
uint64_t milliseconds_since_start();

// "[" + seconds right-aligned in 7 places with 2 decimals + "] " + text + "\n".
std::string format_net_log_line(std::chrono::nanoseconds elapsed, std::string_view text);

// Writes one such line to standard error in one write; errors are ignored.
void net_log(std::string_view text);

}  // namespace tolmar
