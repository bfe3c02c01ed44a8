#pragma once
// Standard MIDI Files built in the tests event by event, and an OPL3 chip
// that records the register writes the song player makes.
#include <cstdint>
#include <utility>
#include <vector>

#include "sound/opl_chip.h"
#include "sound/timbre.h"
#include "sound_files.h"

namespace soundtest {

inline void put_be(Bytes& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline Bytes vlq(uint32_t value) {
  Bytes groups;
  do {
    groups.insert(groups.begin(), static_cast<uint8_t>((value & 0x7F) | (groups.empty() ? 0 : 0x80)));
    value >>= 7;
  } while (value != 0);
  return groups;
}

// An event after `delta` ticks.
inline Bytes ev(uint32_t delta, const Bytes& bytes) { return concat({vlq(delta), bytes}); }
inline Bytes note_on(uint32_t delta, uint8_t channel, uint8_t note, uint8_t velocity = 127) {
  return ev(delta, {static_cast<uint8_t>(0x90 | channel), note, velocity});
}
inline Bytes note_off(uint32_t delta, uint8_t channel, uint8_t note) {
  return ev(delta, {static_cast<uint8_t>(0x80 | channel), note, 0});
}
inline Bytes control(uint32_t delta, uint8_t channel, uint8_t controller, uint8_t value) {
  return ev(delta, {static_cast<uint8_t>(0xB0 | channel), controller, value});
}
inline Bytes tempo(uint32_t delta, uint32_t microseconds) {
  return ev(delta, {0xFF, 0x51, 3, static_cast<uint8_t>(microseconds >> 16), static_cast<uint8_t>(microseconds >> 8),
                    static_cast<uint8_t>(microseconds)});
}
inline Bytes end_of_track(uint32_t delta = 0) { return ev(delta, {0xFF, 0x2F, 0}); }

inline Bytes chunk(const char* id, const Bytes& body) {
  Bytes out = text_bytes(id);
  put_be(out, static_cast<uint32_t>(body.size()), 4);
  return concat({out, body});
}

inline Bytes track(std::initializer_list<Bytes> events) { return chunk("MTrk", concat(events)); }

// A format-1 file; the header announces `announced` tracks (all by default).
inline Bytes smf(uint16_t ticks_per_quarter, const std::vector<Bytes>& tracks, int announced = -1) {
  Bytes header;
  put_be(header, 1, 2);
  put_be(header, static_cast<uint32_t>(announced < 0 ? tracks.size() : announced), 2);
  put_be(header, ticks_per_quarter, 2);
  Bytes out = chunk("MThd", header);
  for (const Bytes& t : tracks) out.insert(out.end(), t.begin(), t.end());
  return out;
}

// A timbre bank whose timbre t has every byte distinct, so a register write
// shows which byte it came from: byte i of timbre t is (t + 16 * i) & 0xFF,
// except the transpose and velocity bytes, which are 0.
inline Bytes numbered_timbre_bank() {
  Bytes bank(tolmar::TIMBRE_BANK_SIZE);
  for (size_t t = 0; t < tolmar::TIMBRE_COUNT; ++t)
    for (size_t i = 0; i < tolmar::TIMBRE_SIZE; ++i)
      bank[t * tolmar::TIMBRE_SIZE + i] = i >= 11 ? 0 : static_cast<uint8_t>(t + 16 * i);
  return bank;
}

using RegisterWrite = std::pair<uint16_t, uint8_t>;

// Keeps every write; generates a fixed frame.
class RecordingChip final : public tolmar::OplChip {
 public:
  explicit RecordingChip(std::vector<RegisterWrite>* log, tolmar::OplFrame frame = {0, 0}) : log_(log), frame_(frame) {}
  void reset(uint32_t rate) override {
    log_->clear();
    rate_ = rate;
  }
  void write(uint16_t reg, uint8_t value) override { log_->emplace_back(reg, value); }
  tolmar::OplFrame generate() override { return frame_; }
  uint32_t rate() const { return rate_; }

 private:
  std::vector<RegisterWrite>* log_;
  tolmar::OplFrame frame_;
  uint32_t rate_ = 0;
};

}  // namespace soundtest
