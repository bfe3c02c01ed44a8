#pragma once
// Standard MIDI File songs as the FM song player reads them: the file's
// chunks, and its tracks event by event. Every read stays inside the bytes
// it is given; what would run past them is reported, never read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "runtime/result.h"

namespace tolmar {

// The controllers the FM song player gives a meaning of its own.
enum SongController : uint8_t {
  SELECT_TRACK = 110,           // value 4 or 127 plays the track; another value, the first time, skips it
  SKIP_TRACK = 111,             // value 4 or 127 skips the track
  PROGRAM_BY_CONTROLLER = 112,  // the track sets programs by this controller only
  VOLUME_BY_CONTROLLER = 113,   // the track sets volumes by this controller only
  UNUSED_114 = 114,
  UNUSED_115 = 115,
  LOOP_START = 116,      // the track's loop point, with its count (0: forever)
  LOOP_END = 117,        // value 127 goes back to the loop point while the count lasts
  LOOP_START_ALL = 118,  // 116 for every track
  LOOP_END_ALL = 119,    // 117 for every track
};

enum class MidiEventKind : uint8_t { Channel, Meta, SysEx, System };

struct MidiEvent {
  MidiEventKind kind = MidiEventKind::System;
  uint8_t status = 0;                  // the channel message's or system event's status byte
  uint8_t data[2] = {0, 0};            // a channel message's data bytes, 7 bits each
  uint8_t meta_type = 0;               // a meta event's type
  std::span<const uint8_t> meta_data;  // and its data
};

// A variable-length quantity (7 bits a byte, the high bit for "more") at
// `pos`, which moves past it; none when it runs past the end.
std::optional<uint32_t> read_variable_length(std::span<const uint8_t> bytes, size_t& pos);

// The event at `pos` (its delta time already read); `pos` moves past it and
// a channel message's status becomes the running status. None when the
// event runs past the end, or when a data byte comes with no running status.
std::optional<MidiEvent> read_midi_event(std::span<const uint8_t> bytes, size_t& pos, uint8_t& running_status);

// The ticks per quarter note and the MTrk chunks of a file, cut at its end.
struct SmfLayout {
  uint16_t ticks_per_quarter = 0;
  std::vector<std::span<const uint8_t>> tracks;
};
Result<SmfLayout> read_smf_layout(std::span<const uint8_t> file);

// What a track's controllers 110..113 say before it plays: whether it is
// played at all, and whether it sets programs by controller 112 and
// volumes by controller 113 rather than the usual messages.
struct TrackSelection {
  bool included = true;
  bool uses_112 = false;
  bool uses_113 = false;
};
TrackSelection scan_track_selection(std::span<const uint8_t> track);

// Big-endian fields of the file's chunk headers.
uint32_t read_be32(std::span<const uint8_t> bytes, size_t at);
uint16_t read_be16(std::span<const uint8_t> bytes, size_t at);

}  // namespace tolmar
