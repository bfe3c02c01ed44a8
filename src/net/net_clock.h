#pragma once
// The monotonic clock of the network layer. Every instant of a session is
// read through net_now(), so that tests can step time by hand.
#include <chrono>

namespace tolmar {

using NetInstant = std::chrono::steady_clock::time_point;
using NetClock = NetInstant (*)();

NetInstant net_now();
// Replaces the clock for the whole process; null restores the system's.
void set_net_clock(NetClock clock);

}  // namespace tolmar
