#pragma once
// Writes Standard MIDI Files from events placed at absolute ticks.
#include <cstdint>
#include <vector>

namespace sampledata {

class MidiTrack {
 public:
  void note(uint8_t channel, uint32_t tick, uint32_t length, uint8_t key, uint8_t velocity);
  void program(uint8_t channel, uint32_t tick, uint8_t program);
  void controller(uint8_t channel, uint32_t tick, uint8_t controller, uint8_t value);
  // A 14-bit bend value, 8192 for none.
  void bend(uint8_t channel, uint32_t tick, uint16_t value);
  void tempo(uint32_t tick, uint32_t microseconds_per_quarter);
  void name(const char* text);
  // Moves every note but the drums' (channel 10) by the semitones.
  void transpose(int semitones);
  // The track chunk: events in time order, note-offs first at a tick and
  // note-ons last, then the end of the track.
  std::vector<uint8_t> chunk() const;

 private:
  struct Event {
    uint32_t tick;
    int rank;  // 0 note off, 1 other, 2 note on
    std::vector<uint8_t> bytes;
  };
  static constexpr uint8_t DRUM_CHANNEL = 9;
  void add(uint32_t tick, int rank, std::vector<uint8_t> bytes);
  std::vector<Event> events_;
};

// A format-1 file of the tracks.
std::vector<uint8_t> midi_file(uint16_t ticks_per_quarter, const std::vector<MidiTrack>& tracks);

}  // namespace sampledata
