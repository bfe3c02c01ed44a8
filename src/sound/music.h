#pragma once
// Where the music players join the mixer. Today no player is built in: the
// SoundFont search finds nothing and songs are refused, so the game runs
// with sound effects and without music.
#include <memory>

#include "sound/mixer_state.h"

namespace tolmar {

// Run by the audio start-up: the SoundFont for music, or none. Prints one
// line either way.
std::shared_ptr<SoundFont> find_soundfont();

}  // namespace tolmar
