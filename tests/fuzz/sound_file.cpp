// Sound files as the game plays them: the VOC or RIFF WAVE bytes handed to
// the mixer, which decodes them before it starts a voice (input of even
// length as a single shot, odd as a loop). A refused file starts no voice;
// an accepted one decodes the same way every time to at least two samples
// in -1..1 at a positive, finite rate, starts exactly one voice, and mixes
// into output that stays in -1..1 until it is dropped.
#include <cmath>
#include <memory>

#include "fuzz_support.h"
#include "sound_output.h"
#include "sound/decode.h"
#include "sound/mixer.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr size_t FRAMES_PULLED = 512;
constexpr int BLOCKS_PULLED = 3;

bool in_range(float v) { return std::isfinite(v) && v >= -1.0f && v <= 1.0f; }

void check_decoded(const DecodedSound& sound, std::span<const uint8_t> file) {
  FUZZ_CHECK(sound.samples.size() >= 2 && sound.samples.size() <= 2 * SOUND_DATA_LIMIT);
  FUZZ_CHECK(std::isfinite(sound.rate) && sound.rate > 0.0);
  for (float v : sound.samples) FUZZ_CHECK(in_range(v));
  Result<DecodedSound> again = decode_sound(file.data(), file.size());
  FUZZ_CHECK(again.ok() && again.value().rate == sound.rate && again.value().samples == sound.samples);
}

void check_output() {
  for (int b = 0; b < BLOCKS_PULLED; ++b) {
    std::vector<float> block = manual_output().pull(FRAMES_PULLED);
    FUZZ_CHECK(!block.empty());
    for (float v : block) FUZZ_CHECK(in_range(v));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  manual_output();
  const int32_t voices = mixer_voice_total();
  Result<DecodedSound> decoded = decode_sound(data, size);
  const int32_t loop = static_cast<int32_t>(size % 2);
  const int32_t handle = mixer_add_sample_voice(data, size, loop, 0, 1.0f, 1.0f, 0, 7);
  if (!decoded) {
    FUZZ_CHECK(handle == AUDIO_UNAVAILABLE);
    FUZZ_CHECK(mixer_voice_total() == voices);
    return 0;
  }
  check_decoded(decoded.value(), {data, size});
  FUZZ_CHECK(handle > 0 && mixer_has_voice(handle) == 1);
  FUZZ_CHECK(mixer_voice_total() == voices + 1);
  check_output();
  // A voice that played to its end is gone already; one still playing drops.
  if (mixer_has_voice(handle)) FUZZ_CHECK(mixer_drop_voice(handle) == 0);
  deliver_finished_voices();
  FUZZ_CHECK(mixer_voice_total() == voices);
  return 0;
}

namespace {

void put_text(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void put_u24(Bytes& out, uint32_t v) {
  put_u16(out, v & 0xFFFF);
  out.push_back(static_cast<uint8_t>(v >> 16));
}

Bytes voc_header() {
  Bytes out;
  put_text(out, "Creative Voice File\x1A");
  for (uint32_t v : {26u, 0x010Au, 0x1129u}) put_u16(out, v);
  return out;
}

void voc_block(Bytes& out, uint8_t type, const Bytes& body) {
  out.push_back(type);
  put_u24(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

// Every block kind the decoder knows: plain sound, silence, 16-bit stereo
// extended sound with a continuation, a text block, the end.
Bytes voc_every_block() {
  Bytes out = voc_header();
  voc_block(out, 1, {0xA6, 0, 128, 160, 200, 90});
  voc_block(out, 3, {20, 0, 0xA6});
  Bytes extended;
  put_u32(extended, 22050);
  for (uint8_t b : {16, 2, 4, 0, 0, 0, 0, 0}) extended.push_back(b);
  for (uint32_t s : {0x1000u, 0xF000u, 0x7FFFu, 0x8000u}) put_u16(extended, s);
  voc_block(out, 9, extended);
  voc_block(out, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  voc_block(out, 5, {'h', 'i', 0});
  out.push_back(0);
  return out;
}

void wave_chunk(Bytes& out, std::string_view id, const Bytes& body) {
  put_text(out, id);
  put_u32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2) out.push_back(0);
}

// 16-bit stereo with an odd-sized chunk before the data.
Bytes wave_stereo() {
  Bytes format;
  for (uint32_t v : {1u, 2u}) put_u16(format, v);
  put_u32(format, 44100);
  put_u32(format, 44100 * 4);
  for (uint32_t v : {4u, 16u}) put_u16(format, v);
  Bytes samples;
  for (uint32_t s : {0x0100u, 0xFF00u, 0x7FFFu, 0x8001u, 0u, 0x4000u}) put_u16(samples, s);
  Bytes chunks;
  wave_chunk(chunks, "fmt ", format);
  wave_chunk(chunks, "LIST", {'I', 'N', 'F', 'O', 'x'});
  wave_chunk(chunks, "data", samples);
  Bytes out;
  put_text(out, "RIFF");
  put_u32(out, static_cast<uint32_t>(chunks.size() + 4));
  put_text(out, "WAVE");
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

}  // namespace

void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add_sample_members(".VOC");
  seeds.add_sample_members(".WAV");
  seeds.add("voc-every-block", voc_every_block());
  seeds.add("wave-stereo", wave_stereo());
}
