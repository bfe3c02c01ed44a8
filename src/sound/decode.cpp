/*
 * Turns a whole VOC or WAVE file into mono float samples and a rate. decode_any picks the format
 * by its signature, then decode_voc or decode_wave walks the blocks or chunks with one
 * DecodeState. Data is read with whatever bits and channels the state holds when it is met, so a
 * format must come before the data it describes. pcm_to_float converts the samples for both
 * formats, and decode_sound rejects a result that is too short or has no rate once the walk is
 * done.
 */
#include "sound/decode.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "runtime/bytes.h"

namespace tolmar {

namespace {

constexpr std::string_view VOC_SIGNATURE = "Creative Voice File";
constexpr size_t VOC_HEADER_SIZE = 22;  // signature, one byte, u16 first-block offset
constexpr size_t VOC_BLOCK_HEADER = 4;  // type u8, body size u24
constexpr size_t RIFF_HEADER_SIZE = 12;
constexpr size_t CHUNK_HEADER = 8;
constexpr size_t FMT_BODY_READ = 16;  // the last field read is bits at offset 14

// Silence blocks cost seven bytes each yet may ask for 65,536 samples; a
// file made of them is held to what 16 MiB of 8-bit data would give.
constexpr size_t SILENCE_SAMPLE_LIMIT = SOUND_DATA_LIMIT;

enum VocBlock : uint8_t {
  VOC_END = 0,
  VOC_SOUND = 1,
  VOC_CONTINUE = 2,
  VOC_SILENCE = 3,
  VOC_SOUND_EXTENDED = 9,
};

// What a walk over a file carries from block to block.
struct DecodeState {
  DecodedSound sound;
  // 8-bit mono holds for data met before a block or chunk has set a format.
  uint32_t bits = 8;
  uint32_t channels = 1;
};

// Keeps the double and the fraction in step. A sound has one rate, so the last block that sets it
// decides for all samples. The denominator must not be 0.
void set_rate(DecodedSound& sound, uint32_t numerator, uint32_t denominator) {
  sound.rate = static_cast<double>(numerator) / denominator;
  sound.rate_numerator = numerator;
  sound.rate_denominator = denominator;
}

// A constant of 165 gives 1000000 / 91, about 10989 Hz. The divisor runs from 1 to 256, so it is
// never 0.
void set_time_constant_rate(DecodedSound& sound, uint8_t time_constant) {
  set_rate(sound, 1000000, 256u - time_constant);
}

uint32_t read_u24le(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

// Type 1: time constant, codec, then 8-bit samples when the codec is 0.
void decode_voc_sound(DecodeState& state, const uint8_t* body, size_t size) {
  if (size < 2) return;
  set_time_constant_rate(state.sound, body[0]);
  if (body[1] == 0) pcm_to_float(state.sound.samples, body + 2, size - 2, 8, 1);
  // A continuation block carries no format of its own and is read with these.
  state.bits = 8;
  state.channels = 1;
}

// Type 3: length + 1 samples of silence at the block's rate.
void decode_voc_silence(DecodeState& state, const uint8_t* body, size_t size) {
  if (size < 3) return;
  size_t count = size_t(read_u16le(body)) + 1;
  std::vector<float>& samples = state.sound.samples;
  // Sound blocks may already have filled more than the limit; without this test the subtraction
  // below would wrap.
  if (samples.size() < SILENCE_SAMPLE_LIMIT)
    samples.resize(samples.size() + std::min(count, SILENCE_SAMPLE_LIMIT - samples.size()), 0.0f);
  set_time_constant_rate(state.sound, body[2]);
}

// Type 9: rate, bits, channels, codec, 4 reserved bytes, then the data; only
// plain PCM (codec 0 or 4) is decoded, but the format is taken either way.
void decode_voc_extended(DecodeState& state, const uint8_t* body, size_t size) {
  constexpr size_t FIELDS = 12;
  if (size < FIELDS) return;
  set_rate(state.sound, read_u32le(body), 1);
  state.bits = body[4];
  state.channels = body[5] == 0 ? 1 : body[5];
  uint16_t codec = read_u16le(body + 6);
  if ((codec & ~4u) == 0) pcm_to_float(state.sound.samples, body + FIELDS, size - FIELDS, state.bits, state.channels);
}

void decode_voc_block(DecodeState& state, uint8_t type, const uint8_t* body, size_t size) {
  switch (type) {
    case VOC_SOUND: decode_voc_sound(state, body, size); break;
    case VOC_CONTINUE: pcm_to_float(state.sound.samples, body, size, state.bits, state.channels); break;
    case VOC_SILENCE: decode_voc_silence(state, body, size); break;
    case VOC_SOUND_EXTENDED: decode_voc_extended(state, body, size); break;
    default: break;  // text, markers, repeats: nothing to hear
  }
}

Result<DecodeState> decode_voc(const uint8_t* data, size_t length) {
  if (length < VOC_HEADER_SIZE) return Error{"truncated VOC header"};
  DecodeState state;
  size_t pos = read_u16le(data + 20);
  size_t walked = 0;
  // The type is tested before the header's length because an end block may be a single byte. The
  // last test keeps the size read inside the file.
  while (pos < length && data[pos] != VOC_END && pos + VOC_BLOCK_HEADER <= length) {
    size_t size = read_u24le(data + pos + 1);
    // Declared sizes are counted, not held bytes, so a block that takes the total past the limit
    // is not decoded at all.
    walked += size + VOC_BLOCK_HEADER;
    if (walked > SOUND_DATA_LIMIT) break;
    size_t body = pos + VOC_BLOCK_HEADER;
    size_t held = std::min(size, length - body);
    decode_voc_block(state, data[pos], data + body, held);
    if (held < size) break;  // the file ends inside this block
    pos = body + size;
  }
  return state;
}

bool chunk_is(const uint8_t* header, const char (&id)[5]) { return std::memcmp(header, id, 4) == 0; }

// A "fmt " body: channels at 2, rate at 4, bits at 14.
Status read_wave_format(DecodeState& state, const uint8_t* body, size_t size, size_t available) {
  if (size < FMT_BODY_READ || available < FMT_BODY_READ) return Error{"short fmt chunk"};
  uint16_t channels = read_u16le(body + 2);
  state.channels = channels == 0 ? 1 : channels;
  set_rate(state.sound, read_u32le(body + 4), 1);
  state.bits = read_u16le(body + 14);
  return ok_status();
}

Result<DecodeState> decode_wave(const uint8_t* data, size_t length) {
  // The length field leaves out the first 8 bytes. The sum is 64-bit so that a length near
  // 0xFFFFFFFF does not wrap.
  uint64_t riff_end = uint64_t(read_u32le(data + 4)) + 8;
  if (riff_end < RIFF_HEADER_SIZE + 8) return Error{"RIFF length below 12"};
  DecodeState state;
  uint64_t pos = RIFF_HEADER_SIZE;
  while (true) {
    if (pos + CHUNK_HEADER > riff_end || pos + CHUNK_HEADER > SOUND_DATA_LIMIT + 8)
      return Error{"no data chunk within the RIFF length"};
    if (pos + CHUNK_HEADER > length) return Error{"file ends inside the chunk list"};
    const uint8_t* header = data + pos;
    uint64_t size = read_u32le(header + 4);
    uint64_t body = pos + CHUNK_HEADER;
    if (chunk_is(header, "data")) {
      // The smallest bound wins: with the body at 44, a declared size of 5000, and both the RIFF
      // and the file ending at 1000, 956 bytes are read. The checks above ensure that body is not
      // past length.
      uint64_t count = std::min({size, uint64_t(SOUND_DATA_LIMIT), riff_end - std::min(body, riff_end),
                                 uint64_t(length) - body});
      pcm_to_float(state.sound.samples, data + body, count, state.bits, state.channels);
      return state;
    }
    if (chunk_is(header, "fmt ")) {
      Status format = read_wave_format(state, data + body, size, length - body);
      if (!format) return format.error();
    }
    // Chunks are padded to an even size: a 5-byte body at 20 puts the next header at 26. The
    // position grows by at least 8 each round, so the walk ends.
    pos = body + size + (size & 1);
  }
}

Result<DecodeState> decode_any(const uint8_t* data, size_t length) {
  if (data == nullptr || length == 0) return Error{"no data"};
  if (data[0] == 'C') {
    if (length < VOC_SIGNATURE.size() || std::memcmp(data, VOC_SIGNATURE.data(), VOC_SIGNATURE.size()) != 0)
      return Error{"not a VOC or WAVE file"};
    return decode_voc(data, length);
  }
  if (length < RIFF_HEADER_SIZE || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return Error{"not a VOC or WAVE file"};
  return decode_wave(data, length);
}

}  // namespace

void pcm_to_float(std::vector<float>& samples, const uint8_t* bytes, size_t count, uint32_t bits,
                  uint32_t channels) {
  // 16-bit stereo makes a 4-byte frame, so 10 bytes give 2 samples and the last 2 bytes are
  // dropped. Zero channels give a frame of 0, which must return before the division.
  size_t bytes_per_sample = bits < 8 ? 1 : bits / 8;
  size_t frame = size_t(channels) * bytes_per_sample;
  if (frame == 0 || count < frame) return;
  size_t frames = count / frame;
  samples.reserve(samples.size() + frames);
  for (size_t f = 0; f < frames; ++f) {
    const uint8_t* p = bytes + f * frame;
    // Signed 16-bit data is centred on 0 and unsigned 8-bit data on 128: byte 0 becomes -1.0 and
    // byte 255 becomes 127/128.
    if (bytes_per_sample == 2) samples.push_back(static_cast<float>(read_le16(p)) / 32768.0f);
    else samples.push_back(static_cast<float>(int32_t(p[0]) - 128) / 128.0f);
  }
}

Result<DecodedSound> decode_sound(const uint8_t* data, size_t length) {
  Result<DecodeState> state = decode_any(data, length);
  if (!state) return state.error();
  DecodedSound& sound = state.value().sound;
  if (sound.samples.size() < 2) return Error{"fewer than 2 samples"};
  if (!(sound.rate > 0.0)) return Error{"sample rate 0"};
  // The sound is a reference into the state, so without the move its samples would be copied.
  return std::move(sound);
}

}  // namespace tolmar
