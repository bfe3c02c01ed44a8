#pragma once
// The OPL3 FM chip as the song player drives it: reset for an output rate,
// register writes queued the way the real chip needs them spaced, and one
// resampled stereo frame at a time.
//
// Beside the chip's own registers it takes 0xD0..0xD8 of both register sets
// as a stereo pan per channel: 0 full left, 128 centre, 255 full right, at
// constant power. The chip itself can only switch a channel on or off per
// side, and the music pans its channels smoothly.
#include <cstdint>
#include <memory>

namespace tolmar {

struct OplFrame {
  int16_t left;
  int16_t right;
};

class OplChip {
 public:
  virtual ~OplChip() = default;
  // Silences the chip, clears every register and pan (to centre) and the
  // write queue; frames then come at `rate` per second.
  virtual void reset(uint32_t rate) = 0;
  // Queues a write of register 0x000..0x1FF; it takes effect as frames are
  // generated, at least two chip samples after the write before it.
  virtual void write(uint16_t reg, uint8_t value) = 0;
  virtual OplFrame generate() = 0;
};

// The emulated YMF262 (opl_nuked.cpp).
std::unique_ptr<OplChip> make_opl3_chip();

// The two gains of a pan register value.
struct PanGains {
  float left;
  float right;
};
PanGains pan_gains(uint8_t pan);

}  // namespace tolmar
