#pragma once
// The sample sounds: short effects synthesised here, written as Creative
// Voice and RIFF WAVE files with the block and chunk kinds the mixer reads.
#include <cstdint>
#include <vector>

#include "grp_writer.h"

namespace sampledata {
void add_sounds(GroupWriter& grp);
// The sounds the sample script defines beyond those of add_sounds.
void add_game_sounds(GroupWriter& grp);

// Sound files of synthesised samples (-1.0..1.0), for the other sample files:
// a 16-bit mono WAVE, and a VOC of one 8-bit block at the time constant's rate.
std::vector<uint8_t> mono_wave_file(uint32_t rate, const std::vector<double>& samples);
std::vector<uint8_t> mono_voc_file(uint8_t time_constant, const std::vector<double>& samples);
}
