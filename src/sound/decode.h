#pragma once
// Sound files as the mixer reads them: Creative Voice (VOC) and RIFF WAVE,
// decoded to the first channel as 32-bit float samples in -1.0..1.0.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/result.h"

namespace tolmar {

// No chunk or block of sample data is decoded past this many bytes, and the
// walk over a VOC file's blocks stops once it has passed this many.
inline constexpr size_t SOUND_DATA_LIMIT = 16 * 1024 * 1024;

struct DecodedSound {
  double rate = 11025.0;
  // The same rate as a fraction of whole numbers, for lengths that come out
  // alike on every machine: a file's rate over 1, or 1000000 over a VOC
  // time constant's 256 - constant.
  uint32_t rate_numerator = 11025;
  uint32_t rate_denominator = 1;
  std::vector<float> samples;
};

// Decodes the `length` bytes of a whole sound file. Every header, block and
// chunk is read within those bytes: a block cut short by the end gives what
// it holds and ends the walk. Fails for data that is neither format, a
// malformed WAVE chunk list, a rate of 0, or fewer than 2 samples.
Result<DecodedSound> decode_sound(const uint8_t* data, size_t length);

// Appends the first-channel sample of each whole frame in the bytes: signed
// 16-bit little-endian when bits / 8 is 2, else the frame's first byte as
// unsigned 8-bit (so 24- and 32-bit data read as 8-bit).
void pcm_to_float(std::vector<float>& samples, const uint8_t* bytes, size_t count, uint32_t bits,
                  uint32_t channels);

}  // namespace tolmar
