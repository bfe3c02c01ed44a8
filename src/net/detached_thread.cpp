/*
 * Moves a callable into a thread nobody joins, so whatever it captures must stay valid until it
 * finishes.
 */
#include "net/detached_thread.h"

#include <system_error>
#include <thread>

#include "runtime/util.h"

namespace tolmar {

void spawn_detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error&) {
    fatal_exit("failed to spawn thread");
  }
}

}  // namespace tolmar
