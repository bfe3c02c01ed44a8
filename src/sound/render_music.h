#pragma once
// The song renderer of "--render-music": a song of the game data played on
// the FM song player into a 44,100 Hz 16-bit stereo WAV file.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/grp.h"
#include "runtime/result.h"

namespace tolmar {

inline constexpr uint32_t RENDER_RATE = 44100;

// Renders `seconds` of the named song of the archive (taken over) with the
// archive's timbre bank, into the output file, which is replaced only once
// it is whole. Success, or the error text.
Status render_song_to_wav(GroupArchive archive, const std::string& song, const std::string& output, double seconds);

// The frames of `seconds` at the render rate, truncated; 0 for a negative or
// not-a-number length.
uint64_t render_frames(double seconds);
// The 44-byte header of a 16-bit stereo PCM WAV file of `frames` frames.
std::vector<uint8_t> wav_header(uint32_t frames);
// A sample -1.0..1.0 as 16-bit PCM: scaled by 32767, clamped, truncated.
int16_t pcm16_sample(float sample);

}  // namespace tolmar
