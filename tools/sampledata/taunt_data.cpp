#include "taunt_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "sound_data.h"

namespace sampledata {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr double TWO_PI = 6.283185307179586;
constexpr uint32_t WAVE_RATE = 16000;
constexpr uint8_t VOC_TIME_CONSTANT = 156;  // 1,000,000 / 100: 10,000 Hz

void put_le32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One taunt: a little phrase of notes (semitones from A 220 Hz), each with
// its own timbre of a few harmonics and a plucked envelope.
struct Phrase {
  std::vector<int> notes;
  double note_seconds;
  int harmonics;
  double vibrato;
};

std::vector<double> render(const Phrase& p, double rate) {
  std::vector<double> out;
  const int per_note = static_cast<int>(p.note_seconds * rate);
  double phase = 0.0;
  for (int note : p.notes) {
    double f = 220.0 * std::pow(2.0, note / 12.0);
    for (int i = 0; i < per_note; ++i) {
      double t = i / rate;
      phase += TWO_PI * f * (1.0 + p.vibrato * std::sin(TWO_PI * 6.0 * t)) / rate;
      double s = 0.0;
      for (int h = 1; h <= p.harmonics; ++h) s += std::sin(phase * h) / h;
      double envelope = std::min(1.0, i / (0.01 * rate)) * std::exp(-3.0 * t / p.note_seconds);
      out.push_back(0.5 * envelope * s / std::log2(2.0 + p.harmonics));
    }
  }
  return out;
}

// Ten phrases: rising, falling, a laugh, a shrug, a fanfare, a raspberry-like
// buzz (many harmonics), a question, an answer, a tremolo, a sigh.
const Phrase PHRASES[10] = {
    {{0, 4, 7, 12}, 0.09, 2, 0.0},   {{12, 7, 4, 0}, 0.09, 3, 0.0},   {{7, 5, 7, 5, 7, 5}, 0.06, 4, 0.0},
    {{0, -1, 0}, 0.14, 1, 0.01},     {{0, 0, 7, 12, 12}, 0.08, 5, 0.0}, {{-12, -12}, 0.2, 14, 0.02},
    {{0, 2, 4, 9}, 0.1, 2, 0.0},     {{9, 4, 2, 0}, 0.1, 2, 0.0},     {{3, 3, 3, 3, 3, 3}, 0.05, 3, 0.03},
    {{5, 3, 0, -2}, 0.16, 1, 0.005},
};

struct LumpData {
  const char* name;
  Bytes data;
};

std::vector<LumpData> taunt_lumps() {
  const std::string info = "tolmar sample taunts";
  std::vector<LumpData> lumps{{"INFO", Bytes(info.begin(), info.end())}};
  static const char* NAMES[10] = {"TAUNT01", "TAUNT02", "TAUNT03", "TAUNT04", "TAUNT05",
                                  "TAUNT06", "TAUNT07", "TAUNT08", "TAUNT09", "TAUNT10"};
  for (int t = 0; t < 10; ++t) {
    // Odd taunts are VOC files, even ones WAVE files: both kinds reach the mixer.
    Bytes file = t % 2 == 0 ? mono_voc_file(VOC_TIME_CONSTANT, render(PHRASES[t], 10000.0))
                            : mono_wave_file(WAVE_RATE, render(PHRASES[t], WAVE_RATE));
    lumps.push_back({NAMES[t], std::move(file)});
  }
  return lumps;
}

// "IWAD", the count and the directory's offset; the lumps; the directory.
Bytes lump_file(const std::vector<LumpData>& lumps) {
  Bytes out{'I', 'W', 'A', 'D'};
  put_le32(out, static_cast<uint32_t>(lumps.size()));
  put_le32(out, 0);  // the directory's offset, filled in below
  std::vector<uint32_t> positions;
  for (const LumpData& l : lumps) {
    positions.push_back(static_cast<uint32_t>(out.size()));
    out.insert(out.end(), l.data.begin(), l.data.end());
  }
  uint32_t directory = static_cast<uint32_t>(out.size());
  for (size_t i = 0; i < lumps.size(); ++i) {
    put_le32(out, positions[i]);
    put_le32(out, static_cast<uint32_t>(lumps[i].data.size()));
    std::string name = lumps[i].name;
    name.resize(8, '\0');
    out.insert(out.end(), name.begin(), name.end());
  }
  for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<uint8_t>(directory >> (8 * i));
  return out;
}

}  // namespace

void write_taunt_file(const std::string& path) {
  Bytes file = lump_file(taunt_lumps());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace sampledata
