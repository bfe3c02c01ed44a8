#pragma once
// Puts the sound module behind the slots through which the game code below
// it reaches it: the hearing of the game's counted voices and of its global
// sounds (actors/sound_voices.h), and the music, start-up, shut-down and
// taunt services of the player and the game flow.
namespace tolmar {

void install_gamesound_services();

}  // namespace tolmar
