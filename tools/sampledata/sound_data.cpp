#include "sound_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sampledata {

namespace {

constexpr double TWO_PI = 6.283185307179586;

using Bytes = std::vector<uint8_t>;

void put_le(Bytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put_text(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

uint8_t to_u8(double s) { return static_cast<uint8_t>(std::lround(128.0 + std::clamp(s, -1.0, 127.0 / 128.0) * 128.0)); }
int16_t to_s16(double s) { return static_cast<int16_t>(std::lround(std::clamp(s, -1.0, 32767.0 / 32768.0) * 32768.0)); }

// A VOC file: the 26-byte header, then blocks, then the end block.
class VocWriter {
 public:
  VocWriter() {
    put_text(bytes_, "Creative Voice File");
    bytes_.push_back(0x1A);
    put_le(bytes_, 26, 2);      // first block
    put_le(bytes_, 0x010A, 2);  // version 1.10
    put_le(bytes_, 0x1129, 2);  // its check word: ~version + 0x1234
  }
  void block(uint8_t type, const Bytes& body) {
    bytes_.push_back(type);
    put_le(bytes_, static_cast<uint32_t>(body.size()), 3);
    bytes_.insert(bytes_.end(), body.begin(), body.end());
  }
  Bytes finish() {
    bytes_.push_back(0);
    return bytes_;
  }

 private:
  Bytes bytes_;
};

Bytes u8_samples(const std::vector<double>& wave) {
  Bytes out;
  for (double s : wave) out.push_back(to_u8(s));
  return out;
}

// A rising blip with a gap: an 8-bit block, a silence block, a text block
// (skipped by players) and a continuation of the first block's format.
Bytes blip_voc() {
  constexpr uint8_t TIME_CONSTANT = 165;  // 1,000,000 / 91: about 10,989 Hz
  const double rate = 1000000.0 / (256 - TIME_CONSTANT);
  std::vector<double> rise, fall;
  double phase = 0.0;
  for (int i = 0; i < 1200; ++i) {
    phase += TWO_PI * (300.0 + i * 0.75) / rate;
    rise.push_back(0.7 * std::sin(phase) * std::min(1.0, (1200 - i) / 200.0));
  }
  for (int i = 0; i < 900; ++i) fall.push_back(0.5 * std::sin(TWO_PI * 880.0 * i / rate) * (1.0 - i / 900.0));
  VocWriter voc;
  Bytes sound{TIME_CONSTANT, 0};
  Bytes first = u8_samples(rise);
  sound.insert(sound.end(), first.begin(), first.end());
  voc.block(1, sound);
  Bytes silence;
  put_le(silence, 299, 2);  // 300 samples
  silence.push_back(TIME_CONSTANT);
  voc.block(3, silence);
  Bytes text;
  put_text(text, "tolmar sample");
  text.push_back(0);
  voc.block(5, text);
  voc.block(2, u8_samples(fall));
  return voc.finish();
}

// A bell-like chime in one 16-bit stereo block: the right channel is the
// left one an octave up, so a player that mixes only the first channel is
// heard apart from one that mixes both.
Bytes chime_voc() {
  constexpr uint32_t RATE = 22050;
  constexpr int FRAMES = 8820;  // 0.4 s
  Bytes body;
  put_le(body, RATE, 4);
  body.push_back(16);  // bits
  body.push_back(2);   // channels
  put_le(body, 4, 2);  // codec: signed 16-bit PCM
  put_le(body, 0, 4);
  for (int i = 0; i < FRAMES; ++i) {
    double t = double(i) / RATE, decay = std::exp(-6.0 * t);
    double left = decay * (0.6 * std::sin(TWO_PI * 660.0 * t) + 0.25 * std::sin(TWO_PI * 1650.0 * t));
    double right = decay * 0.5 * std::sin(TWO_PI * 1320.0 * t);
    put_le(body, static_cast<uint16_t>(to_s16(left)), 2);
    put_le(body, static_cast<uint16_t>(to_s16(right)), 2);
  }
  VocWriter voc;
  voc.block(9, body);
  return voc.finish();
}

Bytes wave_file(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data, const Bytes& extra_chunk) {
  Bytes out;
  put_text(out, "RIFF");
  put_le(out, 0, 4);  // filled in below
  put_text(out, "WAVE");
  out.insert(out.end(), extra_chunk.begin(), extra_chunk.end());
  put_text(out, "fmt ");
  put_le(out, 16, 4);
  put_le(out, 1, 2);  // PCM
  put_le(out, channels, 2);
  put_le(out, rate, 4);
  put_le(out, rate * channels * (bits / 8), 4);
  put_le(out, channels * (bits / 8), 2);
  put_le(out, bits, 2);
  put_text(out, "data");
  put_le(out, static_cast<uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() % 2) out.push_back(0);
  uint32_t riff = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  return out;
}

// A low hum that loops without a click: a whole number of periods, with a
// 7-byte (so padded) "LIST" chunk before the format.
Bytes hum_wav() {
  constexpr uint32_t RATE = 22050;
  constexpr int FRAMES = 2205 * 4;  // 0.4 s: 36 periods of 90 Hz
  Bytes data;
  for (int i = 0; i < FRAMES; ++i) {
    double t = double(i) / RATE;
    double s = 0.45 * std::sin(TWO_PI * 90.0 * t) + 0.15 * std::sin(TWO_PI * 270.0 * t);
    put_le(data, static_cast<uint16_t>(to_s16(s)), 2);
  }
  Bytes list;
  put_text(list, "LIST");
  put_le(list, 7, 4);
  put_text(list, "INFOab");
  list.push_back(0);
  list.push_back(0);  // the pad byte of the odd-sized chunk
  return wave_file(1, RATE, 16, data, list);
}

// A short two-sided click: 8-bit stereo, left loud, right soft.
Bytes click_wav() {
  constexpr uint32_t RATE = 11025;
  Bytes data;
  for (int i = 0; i < 441; ++i) {
    double env = std::exp(-i / 40.0), s = std::sin(TWO_PI * 2000.0 * i / RATE);
    data.push_back(to_u8(0.9 * env * s));
    data.push_back(to_u8(0.3 * env * s));
  }
  return wave_file(2, RATE, 8, data, {});
}

}  // namespace

std::vector<uint8_t> mono_wave_file(uint32_t rate, const std::vector<double>& samples) {
  Bytes data;
  for (double s : samples) put_le(data, static_cast<uint16_t>(to_s16(s)), 2);
  return wave_file(1, rate, 16, data, {});
}

std::vector<uint8_t> mono_voc_file(uint8_t time_constant, const std::vector<double>& samples) {
  Bytes sound{time_constant, 0};
  Bytes body = u8_samples(samples);
  sound.insert(sound.end(), body.begin(), body.end());
  VocWriter voc;
  voc.block(1, sound);
  return voc.finish();
}

void add_sounds(GroupWriter& grp) {
  grp.add("BLIP.VOC", blip_voc());
  grp.add("CHIME.VOC", chime_voc());
  grp.add("HUM.WAV", hum_wav());
  grp.add("CLICK.WAV", click_wav());
}

}  // namespace sampledata
