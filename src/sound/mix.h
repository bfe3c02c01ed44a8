#pragma once
// One block of the output stream: every voice resampled and mixed, the music
// added, the sum clamped. Runs on the audio thread.
#include <cstddef>
#include <cstdint>

#include "sound/mixer_state.h"

namespace tolmar {

// Fills `values` interleaved samples (frames of `channels` values). Voices
// sound on the first two channels at half their gain times the effects
// level; further channels stay silent. Voices that end are retired and their
// done values wait in the mixer's finished list. Holds the mixer's lock for
// the whole block.
void mix_output_block(AudioMixer& mixer, float* block, size_t values, uint32_t channels);

}  // namespace tolmar
