/*
 * Reads time through a replaceable function held in an atomic, so threads may call net_now while
 * another swaps it.
 */
#include "net/net_clock.h"

#include <atomic>

namespace tolmar {

namespace {

std::atomic<NetClock> CLOCK{nullptr};

}  // namespace

NetInstant net_now() {
  NetClock clock = CLOCK.load(std::memory_order_acquire);
  return clock ? clock() : std::chrono::steady_clock::now();
}

void set_net_clock(NetClock clock) { CLOCK.store(clock, std::memory_order_release); }

}  // namespace tolmar
