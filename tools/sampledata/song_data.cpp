// The sample songs, composed here as note lists: a title tune that opens
// on a held tuning note, a march that repeats its second half by per-track
// loop controllers, and a slow piece looped three times by one track for
// all of them. The sample script's thirteen song names get these three or
// a variation of one: another key, tempo and lead voice.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "midi_writer.h"
#include "music_data.h"

namespace sampledata {

namespace {

constexpr uint16_t TPQ = 96;  // ticks per quarter note
constexpr uint32_t E = TPQ / 2, Q = TPQ, H = 2 * TPQ, DH = 3 * TPQ, W = 4 * TPQ, BAR = W;
constexpr uint8_t DRUMS = 9;
constexpr uint8_t REST = 0;

// The song player's own controllers.
constexpr uint8_t SELECT_TRACK = 110, SKIP_TRACK = 111, PROGRAM_BY_CONTROLLER = 112, VOLUME_BY_CONTROLLER = 113;
constexpr uint8_t LOOP_START = 116, LOOP_END = 117, LOOP_START_ALL = 118, LOOP_END_ALL = 119;
constexpr uint8_t KICK = 36, SNARE = 38, CLOSED_HAT = 42, OPEN_HAT = 46, CRASH = 49;

struct Step {
  uint8_t note;  // REST for none
  uint32_t length;
};

// Plays the steps one after another, each a little shorter than its step so
// that every note has ended before the next bar's controllers.
uint32_t melody(MidiTrack& track, uint8_t channel, uint32_t tick, std::initializer_list<Step> steps, uint8_t velocity) {
  for (const Step& s : steps) {
    if (s.note != REST) track.note(channel, tick, s.length * 7 / 8, s.note, velocity);
    tick += s.length;
  }
  return tick;
}

void chord(MidiTrack& track, uint8_t channel, uint32_t tick, uint32_t length, std::initializer_list<uint8_t> notes,
           uint8_t velocity) {
  for (uint8_t n : notes) track.note(channel, tick, length * 15 / 16, n, velocity);
}

// What makes a song of one of the three: semitones up, the tempo in
// microseconds per quarter note, and the lead's program.
struct Variation {
  int transpose;
  uint32_t tempo;
  uint8_t lead;
};

MidiTrack conductor(const char* title, const Variation& v) {
  MidiTrack t;
  t.name(title);
  t.tempo(0, v.tempo);
  return t;
}

std::vector<uint8_t> arranged(const Variation& v, std::vector<MidiTrack> tracks) {
  for (MidiTrack& t : tracks) t.transpose(v.transpose);
  return midi_file(TPQ, tracks);
}

// The first four beats are one held A4 on a plain sine, alone: the other
// tracks that would sound with it are left out by the track controllers.
std::vector<uint8_t> title_song(const Variation& v) {
  MidiTrack tune;
  tune.program(0, 0, v.lead);
  tune.controller(0, 0, 7, 127);
  tune.note(0, 0, W - 8, 69, 110);
  uint32_t t = melody(tune, 0, BAR, {{76, Q}, {73, Q}, {69, Q}, {73, Q}, {78, H}, {76, Q}, {73, Q}}, 100);
  t = melody(tune, 0, t, {{74, Q}, {78, Q}, {81, Q}, {78, Q}, {76, DH}, {REST, Q}, {69, W}}, 100);

  MidiTrack other_device;  // meant for another sound device: not played here
  other_device.controller(4, 0, SELECT_TRACK, 2);
  other_device.program(4, 0, SAW_LEAD);
  chord(other_device, 4, 0, W, {64, 68, 71}, 127);

  MidiTrack skipped;
  skipped.controller(5, 0, SKIP_TRACK, 127);
  skipped.program(5, 0, NOISE);
  skipped.note(5, 0, W, 60, 127);

  MidiTrack pad;
  pad.controller(1, 0, SELECT_TRACK, 127);
  pad.program(1, 0, STRINGS);
  pad.controller(1, 0, 7, 100);
  const std::initializer_list<uint8_t> chords[] = {{57, 61, 64}, {54, 57, 61}, {50, 54, 57}, {52, 56, 59}, {57, 61, 64}};
  uint32_t bar = 1;
  for (auto notes : chords) chord(pad, 1, BAR * bar++, W, notes, 80);

  MidiTrack drums;
  drums.controller(DRUMS, 0, 7, 110);
  for (uint32_t b = 1; b < 5; ++b) {
    for (uint32_t beat = 0; beat < 4; ++beat) {
      drums.note(DRUMS, b * BAR + beat * Q, E, beat % 2 == 0 ? KICK : SNARE, 90);
      drums.note(DRUMS, b * BAR + beat * Q + E, E / 2, CLOSED_HAT, 60);
    }
  }
  drums.note(DRUMS, 5 * BAR, Q, CRASH, 90);
  return arranged(v, {conductor("Tolmar title", v), tune, other_device, skipped, pad, drums});
}

// Bars 4..7 play twice: every track marks its own loop with 116 and 117.
void mark_loop(MidiTrack& track, uint8_t channel) {
  track.controller(channel, 4 * BAR, LOOP_START, 1);
  track.controller(channel, 8 * BAR, LOOP_END, 127);
}

MidiTrack march_lead(uint8_t program) {
  MidiTrack lead;
  lead.program(2, 0, program);
  lead.controller(2, 0, VOLUME_BY_CONTROLLER, 120);
  lead.controller(2, 0, 7, 0);  // ignored: this track sets its volume by controller 113
  lead.controller(2, 0, 10, 80);
  uint32_t t = melody(lead, 2, 0, {{74, Q}, {77, Q}, {81, Q}, {77, E}, {76, E}, {74, H}, {70, Q}, {74, Q}}, 100);
  t = melody(lead, 2, t, {{72, Q}, {76, Q}, {79, Q}, {76, Q}, {73, DH}, {69, Q}}, 100);
  t = melody(lead, 2, t, {{81, E}, {79, E}, {77, Q}, {74, Q}, {77, Q}, {82, H}, {81, Q}, {79, Q}}, 105);
  melody(lead, 2, t, {{79, E}, {77, E}, {76, Q}, {72, Q}, {76, Q}, {81, H}, {76, Q}, {73, Q}}, 105);
  mark_loop(lead, 2);
  return lead;
}

MidiTrack march_bass() {
  MidiTrack bass;
  bass.controller(1, 0, PROGRAM_BY_CONTROLLER, FINGER_BASS);
  bass.program(1, 0, NOISE);  // ignored: this track sets its program by controller 112
  bass.controller(1, 0, 10, 44);
  bass.controller(1, 0, 7, 120);
  const uint8_t roots[] = {38, 34, 36, 33};
  for (uint32_t b = 0; b < 8; ++b) {
    uint8_t r = roots[b % 4];
    const uint8_t pattern[] = {r, r, uint8_t(r + 12), r, r, uint8_t(r + 12), r, uint8_t(r + 7)};
    for (uint32_t i = 0; i < 8; ++i) bass.note(1, b * BAR + i * E, E * 3 / 4, pattern[i], 100);
  }
  mark_loop(bass, 1);
  return bass;
}

MidiTrack march_chords() {
  MidiTrack strings;
  strings.program(3, 0, STRINGS);
  strings.controller(3, 0, 7, 90);
  const std::initializer_list<uint8_t> chords[] = {{62, 65, 69}, {58, 62, 65}, {60, 64, 67}, {57, 61, 64}};
  for (uint32_t b = 0; b < 8; ++b) chord(strings, 3, b * BAR, W, chords[b % 4], 70);
  mark_loop(strings, 3);
  return strings;
}

MidiTrack march_drums() {
  MidiTrack drums;
  drums.controller(DRUMS, 0, 7, 127);
  for (uint32_t b = 0; b < 8; ++b) {
    uint32_t bar = b * BAR;
    drums.note(DRUMS, bar, E, KICK, 110);
    drums.note(DRUMS, bar + H, E, KICK, 100);
    if (b >= 4) drums.note(DRUMS, bar + H + E, E, KICK, 90);
    drums.note(DRUMS, bar + Q, E, SNARE, 100);
    drums.note(DRUMS, bar + DH, E, SNARE, 100);
    for (uint32_t i = 0; i < 8; ++i) drums.note(DRUMS, bar + i * E, E / 2, i == 7 ? OPEN_HAT : CLOSED_HAT, 60);
  }
  drums.note(DRUMS, 0, Q, CRASH, 100);
  drums.note(DRUMS, 4 * BAR, Q, CRASH, 100);
  mark_loop(drums, DRUMS);
  return drums;
}

std::vector<uint8_t> march_song(const Variation& v) {
  return arranged(v, {conductor("Tolmar march", v), march_lead(v.lead), march_bass(), march_chords(), march_drums()});
}

// Bars 1..4 play three times, marked once for every track by the first
// track; the lead bends into some of its notes from a semitone below.
std::vector<uint8_t> slow_song(const Variation& v) {
  MidiTrack head = conductor("Tolmar night", v);
  head.controller(15, BAR, LOOP_START_ALL, 2);
  head.controller(15, 5 * BAR, LOOP_END_ALL, 127);

  const uint8_t roots[] = {40, 36, 45, 47};
  const std::initializer_list<uint8_t> chords[] = {{64, 67, 71}, {60, 64, 67}, {57, 60, 64}, {59, 63, 66}};
  MidiTrack arp, pad, bass, lead;
  arp.program(0, 0, VIBES);
  arp.controller(0, 0, 7, 110);
  pad.program(1, 0, WARM_PAD);
  pad.controller(1, 0, 10, 30);
  pad.controller(1, 0, 7, 90);
  bass.program(2, 0, SYNTH_BASS);
  bass.controller(2, 0, 7, 120);
  lead.program(3, 0, v.lead);
  lead.controller(3, 0, 10, 100);
  lead.controller(3, 0, 7, 120);
  for (uint32_t b = 0; b < 5; ++b) {
    const auto& notes = chords[b % 4];
    chord(pad, 1, b * BAR, W, notes, 70);
    bass.note(2, b * BAR, H * 7 / 8, roots[b % 4], 100);
    bass.note(2, b * BAR + H, H * 7 / 8, roots[b % 4] + 12, 90);
    if (b == 0) continue;
    uint32_t i = 0;
    for (uint8_t n : notes) arp.note(0, b * BAR + i++ * E, E, n + 12, 80);
    for (uint8_t n : notes) arp.note(0, b * BAR + i++ * E, E, n + 24, 70);
  }
  chord(pad, 1, 5 * BAR, W, {64, 67, 71}, 70);
  uint32_t t = BAR;
  for (uint8_t n : {79, 76, 81, 78}) {
    lead.bend(3, t, 4096);  // a semitone below
    lead.bend(3, t + 12, 6144);
    lead.bend(3, t + 24, 8192);
    t = melody(lead, 3, t, {{n, H}, {uint8_t(n - 3), Q}, {uint8_t(n - 5), Q}}, 90);
  }
  return arranged(v, {head, arp, pad, bass, lead});
}

}  // namespace

void add_music(GroupWriter& grp) {
  grp.add("TLMTIMBR.TMB", timbre_bank());
  // The front screens' songs, then each volume's levels, as the script names them.
  grp.add("HARBOUR.MID", title_song({0, 600000, PURE_TONE}));
  grp.add("BRIEFING.MID", slow_song({-2, 800000, STRINGS}));
  grp.add("DOCKSIDE.MID", march_song({2, 500000, BRASS}));
  grp.add("ENDING.MID", title_song({5, 750000, FLUTE}));
  grp.add("LANTERN.MID", march_song({0, 454545, SQUARE_LEAD}));
  grp.add("PLAIN.MID", slow_song({0, 714286, FLUTE}));
  grp.add("ARCHWAY.MID", march_song({-3, 480000, SAW_LEAD}));
  grp.add("SLIPWAY.MID", slow_song({3, 650000, ORGAN}));
  grp.add("OPENSKY.MID", title_song({7, 520000, SQUARE_LEAD}));
  grp.add("PILLARS.MID", march_song({5, 420000, BRASS}));
  grp.add("GALLERY.MID", slow_song({5, 760000, CHOIR}));
  grp.add("GLASS.MID", title_song({-2, 560000, VIBES}));
  grp.add("QUAYSIDE.MID", march_song({-5, 440000, SAW_LEAD}));
}

}  // namespace sampledata
