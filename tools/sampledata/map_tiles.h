#pragma once
// Tile numbers the maps need beyond the shared sample tiles.
namespace sampledata {

// The masked-layer picture by which the game recognises a mirror wall.
inline constexpr int GAME_MIRROR_TILE = 560;

}  // namespace sampledata
