#pragma once
// The song renderer of "--render-music": a song of the game data to a WAV file.
#include <string>

#include "runtime/grp.h"
#include "runtime/result.h"

namespace tolmar {

// Renders the named song of the archive (taken over) into a WAV file of the
// given length in seconds; success or the error text.
Status render_song_to_wav(GroupArchive archive, const std::string& song, const std::string& output, double seconds);

}  // namespace tolmar
