#pragma once
// The tile browser ("--tiles").

namespace tolmar {

// Shows the tiles of the game data; returns when its window is closed.
void run_tile_viewer();

}  // namespace tolmar
