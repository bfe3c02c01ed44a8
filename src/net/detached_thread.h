#pragma once
// The port-mapping code's background threads: each does one job and ends
// by itself, so none is ever joined.
#include <functional>

namespace tolmar {

// Starts `body` on a detached thread; a thread that cannot be started ends
// the program with "failed to spawn thread".
void spawn_detached(std::function<void()> body);

}  // namespace tolmar
