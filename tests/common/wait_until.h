#pragma once
// Waiting in tests: a condition is looked at again and again until it holds
// or a generous limit has passed, never a fixed sleep standing in for it, so
// that a busy machine makes a test slower but never makes it fail.
#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(30),
                       std::chrono::milliseconds every = std::chrono::milliseconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(every);
  }
  return done();
}

}  // namespace testsupport
