#pragma once
// The relaunch at exit, which start-up registers just before the game runs.

namespace tolmar {

// Runs once, from the process's exit list. Lets go of the pointer; starting
// the next run is not built yet.
void relaunch_at_exit();

}  // namespace tolmar
