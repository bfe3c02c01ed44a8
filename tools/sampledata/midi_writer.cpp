/*
 * Collects events at absolute ticks, in any order, and turns them into Standard MIDI File bytes.
 * The event methods encode a complete message and pass it to add() with a rank; chunk() sorts by
 * tick and rank, turns ticks into deltas and prefixes the length. midi_file() puts the header
 * before the chunks.
 */
#include "midi_writer.h"

#include <algorithm>
#include <cstring>

namespace sampledata {

namespace {

void put_be(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put_variable_length(std::vector<uint8_t>& out, uint32_t value) {
  // Five groups of seven bits cover all 32 bits. They are collected lowest first and written
  // highest first, with the top bit set on all but the last: 480 becomes 83 60, and 0 still gives
  // one byte.
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = value & 0x7F;
    value >>= 7;
  } while (value != 0);
  while (n > 1) out.push_back(groups[--n] | 0x80);
  out.push_back(groups[0]);
}

}  // namespace

void MidiTrack::add(uint32_t tick, int rank, std::vector<uint8_t> bytes) {
  events_.push_back({tick, rank, std::move(bytes)});
}

void MidiTrack::note(uint8_t channel, uint32_t tick, uint32_t length, uint8_t key, uint8_t velocity) {
  // The ranks let a key that is struck again at the tick where it ends be released first. length
  // must be at least 1, or the note-off would sort before its own note-on.
  add(tick, 2, {static_cast<uint8_t>(0x90 | channel), key, velocity});
  add(tick + length, 0, {static_cast<uint8_t>(0x80 | channel), key, 64});
}

void MidiTrack::program(uint8_t channel, uint32_t tick, uint8_t program) {
  add(tick, 1, {static_cast<uint8_t>(0xC0 | channel), program});
}

void MidiTrack::controller(uint8_t channel, uint32_t tick, uint8_t controller, uint8_t value) {
  add(tick, 1, {static_cast<uint8_t>(0xB0 | channel), controller, value});
}

void MidiTrack::bend(uint8_t channel, uint32_t tick, uint16_t value) {
  // Low seven bits first: 8192 is sent as 00 40.
  add(tick, 1, {static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(value & 0x7F),
                static_cast<uint8_t>(value >> 7 & 0x7F)});
}

void MidiTrack::tempo(uint32_t tick, uint32_t microseconds_per_quarter) {
  add(tick, 1,
      {0xFF, 0x51, 3, static_cast<uint8_t>(microseconds_per_quarter >> 16),
       static_cast<uint8_t>(microseconds_per_quarter >> 8), static_cast<uint8_t>(microseconds_per_quarter)});
}

void MidiTrack::name(const char* text) {
  std::vector<uint8_t> bytes = {0xFF, 0x03};
  put_variable_length(bytes, static_cast<uint32_t>(std::strlen(text)));
  bytes.insert(bytes.end(), text, text + std::strlen(text));
  add(0, 1, std::move(bytes));
}

void MidiTrack::transpose(int semitones) {
  for (Event& e : events_) {
    uint8_t kind = e.bytes[0] >> 4;
    // Changes note-offs along with note-ons so that pairs still match. Only events already added
    // are moved.
    if ((kind == 0x8 || kind == 0x9) && (e.bytes[0] & 0x0F) != DRUM_CHANNEL)
      e.bytes[1] = static_cast<uint8_t>(std::clamp(e.bytes[1] + semitones, 0, 127));
  }
}

std::vector<uint8_t> MidiTrack::chunk() const {
  std::vector<Event> events = events_;
  // Stable, so events of equal tick and rank keep the order in which they were added.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.rank < b.rank; });
  std::vector<uint8_t> body;
  uint32_t now = 0;
  for (const Event& e : events) {
    // Sorting guarantees that this difference is never negative.
    put_variable_length(body, e.tick - now);
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    now = e.tick;
  }
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out = {'M', 'T', 'r', 'k'};
  put_be(out, static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> midi_file(uint16_t ticks_per_quarter, const std::vector<MidiTrack>& tracks) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  // Six header bytes follow: format, track count and time division, two bytes each.
  put_be(out, 6, 4);
  put_be(out, 1, 2);
  put_be(out, static_cast<uint32_t>(tracks.size()), 2);
  put_be(out, ticks_per_quarter, 2);
  for (const MidiTrack& track : tracks) {
    std::vector<uint8_t> chunk = track.chunk();
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

}  // namespace sampledata
