#pragma once
// Puts the sound module behind the slots through which the game code below
// it calls it: the interpreter's sprite and global sounds and voice queries,
// and the sound services of the movers, the player and the game flow.
namespace tolmar {

void install_gamesound_services();

}  // namespace tolmar
