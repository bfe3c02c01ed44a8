#pragma once
// VOC and WAVE files built in the tests, block by block and chunk by chunk,
// so each case shows the bytes it is about.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runtime/grp.h"

namespace soundtest {

using Bytes = std::vector<uint8_t>;

inline void put_le(Bytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A member of the generated sample archive; empty when it is not there.
inline Bytes sample_member(const std::string& name) {
  auto grp = tolmar::open_group_archive(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP");
  if (!grp) return {};
  auto member = tolmar::group_archive_lookup(grp.value(), name);
  return member ? Bytes(member->begin(), member->end()) : Bytes{};
}

// The header: signature, 0x1A, the first block's offset (26), version, check.
inline Bytes voc_header(uint16_t first_block = 26) {
  Bytes out = text_bytes("Creative Voice File");
  out.push_back(0x1A);
  put_le(out, first_block, 2);
  put_le(out, 0x010A, 2);
  put_le(out, 0x1129, 2);
  return out;
}

inline Bytes voc_block(uint8_t type, const Bytes& body) {
  Bytes out{type};
  put_le(out, static_cast<uint32_t>(body.size()), 3);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Type 1: time constant, codec, 8-bit samples.
inline Bytes voc_sound(uint8_t time_constant, const Bytes& samples, uint8_t codec = 0) {
  return voc_block(1, concat({Bytes{time_constant, codec}, samples}));
}

// Type 9: rate, bits, channels, codec, 4 reserved bytes, data.
inline Bytes voc_extended(uint32_t rate, uint8_t bits, uint8_t channels, uint16_t codec, const Bytes& data) {
  Bytes body;
  put_le(body, rate, 4);
  body.push_back(bits);
  body.push_back(channels);
  put_le(body, codec, 2);
  put_le(body, 0, 4);
  return voc_block(9, concat({body, data}));
}

inline Bytes voc_silence(uint16_t length, uint8_t time_constant) {
  Bytes body;
  put_le(body, length, 2);
  body.push_back(time_constant);
  return voc_block(3, body);
}

inline Bytes voc_file(std::initializer_list<Bytes> blocks) {
  Bytes out = voc_header();
  for (const Bytes& b : blocks) out.insert(out.end(), b.begin(), b.end());
  out.push_back(0);
  return out;
}

inline Bytes chunk(const std::string& id, const Bytes& body) {
  Bytes out = text_bytes(id);
  put_le(out, static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2) out.push_back(0);
  return out;
}

inline Bytes fmt_chunk(uint16_t channels, uint32_t rate, uint16_t bits) {
  Bytes body;
  put_le(body, 1, 2);
  put_le(body, channels, 2);
  put_le(body, rate, 4);
  put_le(body, rate * channels * (bits / 8), 4);
  put_le(body, channels * (bits / 8), 2);
  put_le(body, bits, 2);
  return chunk("fmt ", body);
}

// "RIFF", the length of what follows, "WAVE", then the chunks.
inline Bytes riff(std::initializer_list<Bytes> chunks) {
  Bytes rest = text_bytes("WAVE");
  for (const Bytes& c : chunks) rest.insert(rest.end(), c.begin(), c.end());
  Bytes out = text_bytes("RIFF");
  put_le(out, static_cast<uint32_t>(rest.size()), 4);
  return concat({out, rest});
}

inline Bytes wav_file(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data) {
  return riff({fmt_chunk(channels, rate, bits), chunk("data", data)});
}

inline Bytes s16_frames(std::initializer_list<int16_t> values) {
  Bytes out;
  for (int16_t v : values) put_le(out, static_cast<uint16_t>(v), 2);
  return out;
}

// Damaged copies of a file: a few bytes changed, mostly in the headers,
// and every fifth one cut short.
inline std::vector<Bytes> mutations(const Bytes& original, int count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Bytes> out;
  for (int round = 0; round < count; ++round) {
    Bytes file = original;
    size_t span = round % 2 ? file.size() : std::min<size_t>(file.size(), 64);
    for (int k = 0, n = 1 + int(random() % 4); k < n; ++k) file[random() % span] = uint8_t(random());
    if (round % 5 == 0) file.resize(random() % file.size());
    out.push_back(std::move(file));
  }
  return out;
}

}  // namespace soundtest
