// The sample FM timbre bank: 128 melodic programs in 16 families of eight
// variations, and drum sounds for MIDI channel 10, each a two-operator FM
// voice designed here.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "music_data.h"

namespace sampledata {

namespace {

struct Operator {
  uint8_t mult = 1;
  uint8_t level = 0;  // total level: 0 loudest, 63 silent
  uint8_t attack = 15;
  uint8_t decay = 0;
  uint8_t sustain_level = 0;  // 0 loudest
  uint8_t release = 6;
  uint8_t wave = 0;
  bool held = true;  // holds its sustain level while the key is down
  bool vibrato = false;
  bool tremolo = false;
  uint8_t key_scale = 0;
};

struct Instrument {
  Operator mod;
  Operator car;
  uint8_t feedback = 0;
  bool additive = false;
  int8_t transpose = 0;  // for drums: the note sounded
  int8_t velocity = 0;
};

uint8_t character(const Operator& op) {
  return static_cast<uint8_t>((op.tremolo ? 0x80 : 0) | (op.vibrato ? 0x40 : 0) | (op.held ? 0x20 : 0) | (op.mult & 15));
}

std::array<uint8_t, 13> encode(const Instrument& in) {
  const Operator &m = in.mod, &c = in.car;
  return {character(m),
          character(c),
          static_cast<uint8_t>(m.key_scale << 6 | (m.level & 63)),
          static_cast<uint8_t>(c.key_scale << 6 | (c.level & 63)),
          static_cast<uint8_t>(m.attack << 4 | (m.decay & 15)),
          static_cast<uint8_t>(c.attack << 4 | (c.decay & 15)),
          static_cast<uint8_t>(m.sustain_level << 4 | (m.release & 15)),
          static_cast<uint8_t>(c.sustain_level << 4 | (c.release & 15)),
          static_cast<uint8_t>(m.wave & 7),
          static_cast<uint8_t>(c.wave & 7),
          static_cast<uint8_t>((in.feedback & 7) << 1 | (in.additive ? 1 : 0)),
          static_cast<uint8_t>(in.transpose),
          static_cast<uint8_t>(in.velocity)};
}

Operator op(uint8_t mult, uint8_t level, uint8_t attack, uint8_t decay, uint8_t sustain_level, uint8_t release,
            bool held, uint8_t wave = 0) {
  Operator o;
  o.mult = mult;
  o.level = level;
  o.attack = attack;
  o.decay = decay;
  o.sustain_level = sustain_level;
  o.release = release;
  o.held = held;
  o.wave = wave;
  return o;
}

Operator with_vibrato(Operator o) {
  o.vibrato = true;
  return o;
}

// The first program of each family of eight.
std::array<Instrument, 16> family_bases() {
  std::array<Instrument, 16> f{};
  f[0] = {op(1, 34, 15, 4, 6, 4, false), op(1, 0, 15, 3, 7, 5, false), 3};                 // keys
  f[1] = {op(4, 36, 15, 5, 8, 5, false), op(1, 0, 15, 4, 9, 4, false), 2};                 // mallets and bells
  f[2] = {op(2, 10, 15, 0, 0, 7, true), op(1, 0, 15, 0, 0, 7, true), 0, true};             // organs
  f[3] = {op(1, 30, 15, 6, 8, 6, false), op(1, 0, 15, 3, 8, 6, false), 5};                 // plucked strings
  f[4] = {op(1, 28, 15, 5, 6, 6, false), op(1, 0, 15, 2, 4, 7, false), 4};                 // basses
  f[5] = {with_vibrato(op(1, 30, 6, 1, 2, 5, true)), with_vibrato(op(1, 0, 7, 0, 0, 6, true)), 4};  // bowed strings
  f[6] = {with_vibrato(op(2, 24, 5, 0, 0, 5, true, 1)), with_vibrato(op(1, 0, 5, 0, 0, 5, true)), 2, true};  // voices
  f[7] = {op(1, 20, 8, 2, 3, 6, true), with_vibrato(op(1, 0, 10, 1, 1, 7, true)), 6};      // brass
  f[8] = {op(1, 26, 12, 1, 1, 6, true), with_vibrato(op(1, 0, 12, 0, 0, 7, true)), 5};     // reeds
  f[9] = {op(1, 40, 10, 2, 4, 6, true), with_vibrato(op(1, 0, 10, 0, 0, 6, true)), 1};     // pipes
  f[10] = {op(1, 63, 15, 0, 0, 6, true), op(1, 0, 15, 0, 0, 6, true, 6), 0};              // leads
  f[11] = {with_vibrato(op(1, 12, 4, 0, 0, 4, true, 2)), with_vibrato(op(1, 0, 4, 0, 0, 4, true, 1)), 3, true};  // pads
  f[12] = {op(3, 22, 5, 2, 5, 3, true), with_vibrato(op(1, 0, 6, 1, 2, 3, true)), 4};      // effects
  f[13] = {op(3, 28, 15, 5, 7, 5, false), op(1, 0, 15, 3, 7, 5, false), 4};                // plucks of far places
  f[14] = {op(2, 20, 15, 7, 10, 6, false), op(1, 0, 15, 5, 11, 6, false), 3};              // struck things
  f[15] = {op(15, 0, 15, 2, 4, 4, true), op(1, 0, 12, 2, 3, 4, true), 7};                  // noises
  return f;
}

// The variation of the family's base for the program's place in it:
// brightness, feedback and the carrier's waveform move a step each.
Instrument variation(Instrument in, int index) {
  if (in.mod.level < 63) in.mod.level = static_cast<uint8_t>(std::clamp(in.mod.level + (index % 4) * 3 - 4, 0, 62));
  in.feedback = static_cast<uint8_t>(std::clamp(in.feedback + index % 3 - 1, 0, 7));
  if (index >= 4 && in.car.wave == 0) in.car.wave = static_cast<uint8_t>(index - 3 > 2 ? 0 : index - 3);
  return in;
}

// The programs the sample songs lean on get their own voice.
void shape_named_programs(std::array<Instrument, 128>& p) {
  p[PURE_TONE] = {op(1, 63, 15, 0, 0, 5, true), op(1, 0, 15, 0, 0, 5, true), 0};
  p[SQUARE_LEAD] = {op(1, 63, 15, 0, 0, 5, true), op(1, 4, 15, 1, 1, 5, true, 6), 0};
  p[SAW_LEAD] = {op(1, 14, 15, 1, 2, 5, true), op(1, 0, 15, 1, 1, 5, true), 7};
  p[FLUTE] = {op(1, 44, 9, 2, 4, 6, true), with_vibrato(op(1, 0, 9, 0, 0, 6, true)), 1};
  p[VIBES] = {op(4, 40, 15, 4, 8, 4, false), with_vibrato(op(1, 0, 15, 3, 8, 3, false)), 1};
  p[FINGER_BASS] = {op(1, 26, 15, 4, 5, 7, false), op(1, 0, 15, 2, 3, 7, false), 4};
  p[SYNTH_BASS] = {op(1, 18, 15, 3, 4, 7, false), op(1, 0, 15, 1, 2, 7, false, 1), 6};
  p[STRINGS] = {with_vibrato(op(1, 32, 6, 1, 2, 5, true)), with_vibrato(op(1, 2, 6, 0, 0, 6, true)), 4};
  p[WARM_PAD] = {with_vibrato(op(2, 20, 3, 0, 0, 3, true)), with_vibrato(op(1, 0, 3, 0, 0, 3, true)), 2, true};
  p[NOISE] = {op(15, 0, 15, 1, 2, 3, true), op(3, 4, 15, 1, 2, 3, true), 7};
}

Instrument drum(Operator mod, Operator car, uint8_t feedback, int8_t note) {
  Instrument in{mod, car, feedback};
  in.transpose = note;
  return in;
}

// Channel 10's sounds by note; notes with no sound of their own get a
// short knock at their own pitch.
Instrument drum_for(int note) {
  Operator knock_mod = op(2, 24, 15, 8, 12, 8, false), knock_car = op(1, 0, 15, 7, 12, 8, false);
  switch (note) {
    case 35:
    case 36:  // kick
      return drum(op(1, 14, 15, 8, 15, 8, false), op(1, 0, 15, 5, 15, 7, false), 5, 36);
    case 37:  // side stick
      return drum(op(5, 10, 15, 10, 15, 9, false), op(2, 4, 15, 9, 15, 9, false), 6, 72);
    case 38:
    case 40:  // snare
      return drum(op(15, 0, 15, 6, 15, 7, false), op(1, 2, 15, 6, 15, 7, false), 7, 60);
    case 39:  // clap
      return drum(op(14, 0, 15, 7, 15, 7, false), op(2, 4, 13, 7, 15, 7, false), 7, 66);
    case 42:
    case 44:  // closed and pedal hi-hat
      return drum(op(15, 0, 15, 10, 15, 10, false), op(7, 8, 15, 10, 15, 10, false), 7, 100);
    case 46:  // open hi-hat
      return drum(op(15, 0, 15, 5, 15, 6, false), op(7, 8, 15, 5, 15, 6, false), 7, 100);
    case 49:
    case 57:  // crash
      return drum(op(15, 0, 15, 3, 15, 4, false), op(5, 6, 15, 3, 15, 4, false), 7, 96);
    case 51:
    case 59:  // ride
      return drum(op(7, 20, 15, 4, 15, 4, false), op(3, 8, 15, 4, 15, 4, false), 4, 88);
    case 41:
    case 43:
    case 45:
    case 47:
    case 48:
    case 50:  // toms, low to high
      return drum(op(0, 18, 15, 6, 15, 7, false), op(1, 0, 15, 5, 15, 6, false), 3, static_cast<int8_t>(note + 2));
    default:
      return drum(knock_mod, knock_car, 2, static_cast<int8_t>(std::clamp(note, 24, 107)));
  }
}

}  // namespace

std::vector<uint8_t> timbre_bank() {
  std::array<Instrument, 16> bases = family_bases();
  std::array<Instrument, 128> programs{};
  for (int p = 0; p < 128; ++p) programs[p] = variation(bases[p / 8], p % 8);
  shape_named_programs(programs);
  std::vector<uint8_t> bank;
  for (const Instrument& in : programs) {
    auto bytes = encode(in);
    bank.insert(bank.end(), bytes.begin(), bytes.end());
  }
  for (int note = 0; note < 128; ++note) {
    auto bytes = encode(drum_for(note));
    bank.insert(bank.end(), bytes.begin(), bytes.end());
  }
  return bank;
}

}  // namespace sampledata
