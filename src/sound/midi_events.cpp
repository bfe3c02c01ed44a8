/*
 * Splits a MIDI file into track chunks and decodes a track one event at a time. A caller
 * alternates read_variable_length() for the delta time with read_midi_event(), passing the same
 * position and running status each time, as scan_track_selection() does. Tracks and meta data are
 * returned as views, so the file's bytes must outlive them.
 */
#include "sound/midi_events.h"

#include <algorithm>
#include <cstring>

namespace tolmar {

namespace {

constexpr size_t SMF_HEADER_MIN = 14;
constexpr uint8_t META = 0xFF;
constexpr uint8_t END_OF_TRACK = 0x2F;

bool selects(uint8_t value) { return value == 4 || value == 127; }

// The length-prefixed body of a meta or system-exclusive event.
std::optional<std::span<const uint8_t>> read_counted(std::span<const uint8_t> bytes, size_t& pos) {
  std::optional<uint32_t> length = read_variable_length(bytes, pos);
  // Comparing with the bytes left, rather than adding the length to pos, avoids overflow on a huge
  // length.
  if (!length || *length > bytes.size() - pos) return std::nullopt;
  std::span<const uint8_t> body = bytes.subspan(pos, *length);
  pos += *length;
  return body;
}

// Needs pos inside the bytes. After 90 3C 64, the bytes 3C 00 form a second event that reuses
// status 0x90.
std::optional<MidiEvent> read_channel_message(std::span<const uint8_t> bytes, size_t& pos, uint8_t& running_status) {
  MidiEvent event;
  event.kind = MidiEventKind::Channel;
  if (bytes[pos] >= 0x80) {
    event.status = bytes[pos++];
  } else {
    if (running_status == 0) return std::nullopt;
    event.status = running_status;
  }
  uint8_t kind = event.status >> 4;
  // Program change and channel pressure carry one data byte, the other channel messages two.
  size_t count = kind == 0xC || kind == 0xD ? 1 : 2;
  if (bytes.size() - pos < count) return std::nullopt;
  for (size_t i = 0; i < count; ++i) event.data[i] = bytes[pos++] & 0x7F;
  // Stored only once the message is complete, so a truncated one leaves the running status as it
  // was.
  running_status = event.status;
  return event;
}

}  // namespace

// The caller makes sure four bytes are there. The casts keep the top byte from being shifted into
// a sign bit.
uint32_t read_be32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

uint16_t read_be16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

std::optional<uint32_t> read_variable_length(std::span<const uint8_t> bytes, size_t& pos) {
  uint32_t value = 0;
  while (pos < bytes.size()) {
    uint8_t byte = bytes[pos++];
    // The bytes 81 48 give 1 * 128 + 72 = 200. The number of bytes is not limited, and bits beyond
    // 32 drop off the top.
    value = (value << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) return value;
  }
  return std::nullopt;
}

std::optional<MidiEvent> read_midi_event(std::span<const uint8_t> bytes, size_t& pos, uint8_t& running_status) {
  if (pos >= bytes.size()) return std::nullopt;
  uint8_t first = bytes[pos];
  MidiEvent event;
  if (first == META) {
    if (bytes.size() - pos < 2) return std::nullopt;
    event.kind = MidiEventKind::Meta;
    event.meta_type = bytes[pos + 1];
    pos += 2;
    std::optional<std::span<const uint8_t>> body = read_counted(bytes, pos);
    if (!body) return std::nullopt;
    event.meta_data = *body;
    return event;
  }
  // Like meta events, these leave the running status unchanged.
  if (first == 0xF0 || first == 0xF7) {
    ++pos;
    event.kind = MidiEventKind::SysEx;
    event.status = first;
    if (!read_counted(bytes, pos)) return std::nullopt;
    return event;
  }
  if (first > 0xF0) {
    ++pos;
    event.kind = MidiEventKind::System;
    event.status = first;
    return event;
  }
  return read_channel_message(bytes, pos, running_status);
}

Result<SmfLayout> read_smf_layout(std::span<const uint8_t> file) {
  if (file.size() < SMF_HEADER_MIN || std::memcmp(file.data(), "MThd", 4) != 0) return Error{"not a MIDI file"};
  SmfLayout layout;
  layout.ticks_per_quarter = read_be16(file, 12);
  if (layout.ticks_per_quarter == 0 || (layout.ticks_per_quarter & 0x8000) != 0)
    return Error{"the MIDI file's time division is not in ticks per quarter note"};
  uint16_t announced = read_be16(file, 10);
  // Uses the header's stated length, so a longer header is skipped correctly. 64-bit sums cannot
  // wrap with 32-bit chunk lengths.
  uint64_t at = 8 + uint64_t(read_be32(file, 4));
  for (uint32_t walked = 0; walked < announced && at + 8 <= file.size(); ++walked) {
    uint64_t body = at + 8;
    // A chunk that claims too much is cut, not refused. In a 100-byte file, a chunk at 14 claiming
    // 200 bytes yields bytes 22..99, and the next position, 222, ends the loop.
    uint64_t end = std::min<uint64_t>(body + read_be32(file, at + 4), file.size());
    // Other chunk types are passed over but still count towards the announced number.
    if (std::memcmp(file.data() + at, "MTrk", 4) == 0) layout.tracks.push_back(file.subspan(body, end - body));
    at = body + read_be32(file, at + 4);
  }
  return layout;
}

TrackSelection scan_track_selection(std::span<const uint8_t> track) {
  TrackSelection selection;
  bool excluded_by_110 = false;
  uint8_t running_status = 0;
  size_t pos = 0;
  // Tests whether a delta time was read, not its value, so a delta of 0 continues.
  while (read_variable_length(track, pos)) {
    std::optional<MidiEvent> event = read_midi_event(track, pos, running_status);
    // A damaged event ends the scan, and what was found before it still counts.
    if (!event || (event->kind == MidiEventKind::Meta && event->meta_type == END_OF_TRACK)) break;
    if (event->kind != MidiEventKind::Channel || (event->status & 0xF0) != 0xB0) continue;
    uint8_t controller = event->data[0], value = event->data[1];
    if (controller == SELECT_TRACK) {
      // Selected at any point; only the first refusal counts.
      if (selects(value)) selection.included = true;
      else if (!excluded_by_110) selection.included = false, excluded_by_110 = true;
    } else if (controller == SKIP_TRACK && selects(value)) {
      selection.included = false;
    } else if (controller == PROGRAM_BY_CONTROLLER) {
      selection.uses_112 = true;
    } else if (controller == VOLUME_BY_CONTROLLER) {
      selection.uses_113 = true;
    }
  }
  return selection;
}

}  // namespace tolmar
