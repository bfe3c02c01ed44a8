#pragma once
// The sample music: an original FM timbre bank "TLMTIMBR.TMB" and a few
// original songs as Standard MIDI Files that use the song player's track
// selection (110, 111), program and volume (112, 113) and loop (116..119)
// controllers.
#include <cstdint>
#include <vector>

#include "grp_writer.h"

namespace sampledata {

void add_music(GroupWriter& grp);

// The 3,328-byte timbre bank (timbre_data.cpp).
std::vector<uint8_t> timbre_bank();

// Programs of the bank the songs use.
enum Program : uint8_t {
  PIANO = 0,
  VIBES = 11,
  ORGAN = 16,
  NYLON_GUITAR = 24,
  FINGER_BASS = 33,
  SYNTH_BASS = 38,
  STRINGS = 48,
  CHOIR = 52,
  BRASS = 61,
  FLUTE = 73,
  PURE_TONE = 79,  // a plain sine: the songs' tuning note
  SQUARE_LEAD = 80,
  SAW_LEAD = 81,
  WARM_PAD = 89,
  NOISE = 127,
};

}  // namespace sampledata
