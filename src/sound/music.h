#pragma once
// Starting songs: the two music engines, the FM song player with the
// game's timbre bank ("original") and the SoundFont synthesizer ("modern"),
// chosen by [Sound Setup] "MusicStyle" and whether a SoundFont was found.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/config.h"

namespace tolmar {

// The bytes of a song as its chunk headers give them, cut at `length`:
// none when the data is not a MIDI file or runs over 1 MiB.
std::optional<std::vector<uint8_t>> copy_song(const uint8_t* data, size_t length);

// "MusicStyle" without the double quotes at its ends is "original" in any
// case; missing or anything else is not.
bool music_style_is_original(const ConfigText& config);

// Prints that songs play on the FM synth, the first time in the process.
void announce_fm_music();

}  // namespace tolmar
