// Decoding of VOC and WAVE files: every block and chunk kind, the rates and
// sample values they give, and malformed files refused or cut short.
#include <gtest/gtest.h>


#include "runtime/grp.h"
#include "sound/decode.h"
#include "sound_files.h"

namespace tolmar {
namespace {

using namespace soundtest;

// Feeds decode_sound small files put together from blocks and chunks, and compares the rate and
// samples, or the refusal, with values worked out by hand. Two parameterized suites hold the
// accepted and the refused files; the tests after them cover the PCM conversion, the sample limit,
// the sample archive and damaged copies of its sounds. Throughout, an 8-bit byte v becomes (v -
// 128) / 128, a 16-bit value is divided by 32,768, only the first channel is kept, and a sound of
// fewer than two samples is an error.
struct DecodeCase {
  const char* label;
  Bytes file;
  double rate;
  std::vector<float> samples;
};

// Makes GoogleTest name a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.label; }

Result<DecodedSound> decode(const Bytes& file) { return decode_sound(file.data(), file.size()); }

class Decodes : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decodes, RateAndSamples) {
  const DecodeCase& c = GetParam();
  Result<DecodedSound> sound = decode(c.file);
  // Stops the test here on a refusal, because the checks below read the value.
  ASSERT_TRUE(sound) << sound.error().text;
  EXPECT_DOUBLE_EQ(sound.value().rate, c.rate);
  // The fraction is the same rate, for lengths in whole numbers.
  EXPECT_DOUBLE_EQ(static_cast<double>(sound.value().rate_numerator) / sound.value().rate_denominator, c.rate);
  // Exact comparison is sound for these floats: the divisors 128 and 32,768 are powers of two, so
  // each expected value is represented without rounding.
  EXPECT_EQ(sound.value().samples, c.samples);
}

const float Z = 0.0f;

// An old-style sound block gives its rate as 1,000,000 / (256 - constant): 165 gives 1,000,000 /
// 91 and 156 gives 10,000. Extended blocks carry the rate in Hz. A continuation block has neither
// rate nor format and takes both from the sound block before it.
INSTANTIATE_TEST_SUITE_P(
    Voc, Decodes,
    testing::Values(
        DecodeCase{"eight_bit_time_constant_165", voc_file({voc_sound(165, {0, 128, 255, 64})}), 1000000.0 / 91,
                   {-1.0f, 0.0f, 127.0f / 128, -0.5f}},
        DecodeCase{"time_constant_156_is_10000_hz", voc_file({voc_sound(156, {128, 160})}), 10000.0, {0.0f, 0.25f}},
        DecodeCase{"continuation_keeps_format_and_rate",
                   voc_file({voc_sound(156, {128, 192}), voc_block(2, {64})}), 10000.0, {0.0f, 0.5f, -0.5f}},
        DecodeCase{"extended_16_bit_stereo_gives_left_channel",
                   voc_file({voc_extended(22050, 16, 2, 4, s16_frames({16384, -1, -32768, 5}))}), 22050.0,
                   {0.5f, -1.0f}},
        DecodeCase{"extended_codec_0", voc_file({voc_extended(8000, 8, 1, 0, {128, 0})}), 8000.0, {0.0f, -1.0f}},
        DecodeCase{"continuation_after_extended_uses_its_format",
                   voc_file({voc_extended(8000, 16, 1, 0, s16_frames({8192})), voc_block(2, s16_frames({-8192, 1}))}),
                   8000.0, {0.25f, -0.25f, 1.0f / 32768}},
        DecodeCase{"silence_99_adds_100_samples", voc_file({voc_sound(156, {255}), voc_silence(99, 206)}), 20000.0,
                   [] {
                     // The byte 255 gives 127/128, and a silence length of 99 stands for 99 + 1 =
                     // 100 zeros, 101 samples in all. The expected rate is the silence block's,
                     // 1,000,000 / (256 - 206) = 20,000, not the 10,000 of the sound before it.
                     std::vector<float> s{127.0f / 128};
                     s.resize(101, Z);
                     return s;
                   }()},
        DecodeCase{"other_blocks_are_skipped",
                   voc_file({voc_block(5, text_bytes("note")), voc_sound(156, {128, 0}), voc_block(8, {1, 2, 3, 4})}),
                   10000.0, {0.0f, -1.0f}},
        DecodeCase{"compressed_block_gives_nothing_beside_plain_ones",
                   voc_file({voc_sound(156, {1, 2, 3}, 1), voc_sound(156, {128, 128})}), 10000.0, {0.0f, 0.0f}},
        DecodeCase{"twenty_four_bit_reads_first_byte_as_8_bit",
                   voc_file({voc_extended(8000, 24, 1, 0, {0, 9, 9, 192, 9, 9})}), 8000.0, {-1.0f, 0.5f}},
        DecodeCase{"zero_channels_count_as_one", voc_file({voc_extended(8000, 8, 0, 0, {128, 64})}), 8000.0,
                   {0.0f, -0.5f}},
        DecodeCase{"first_block_offset_from_header",
                   concat({voc_header(30), Bytes{9, 9, 9, 9}, voc_sound(156, {128, 64}), Bytes{0}}), 10000.0,
                   {0.0f, -0.5f}},
        DecodeCase{"no_end_block_stops_at_end_of_data",
                   concat({voc_header(), voc_sound(156, {128, 64})}), 10000.0, {0.0f, -0.5f}},
        DecodeCase{"block_cut_short_gives_what_it_holds",
                   [] {
                     Bytes f = concat({voc_header(), voc_sound(156, {128, 64, 0, 0})});
                     // Takes off the last two sample bytes while the block header still claims
                     // four, so only 128 and 64 remain to be read.
                     f.resize(f.size() - 2);
                     return f;
                   }(),
                   10000.0, {0.0f, -0.5f}},
        DecodeCase{"walk_stops_past_16_mib",
                   [] {
                     // The size bytes FF FF FF make 16,777,215, which carries this block past the
                     // 16 MiB limit of the walk. Unlike the block cut short above, it adds
                     // nothing: the zero bytes put after it would show up as samples of -1.
                     Bytes f = concat({voc_header(), voc_sound(156, {128, 64}), Bytes{1, 0xFF, 0xFF, 0xFF, 156, 0}});
                     f.insert(f.end(), 64, 0);
                     return f;
                   }(),
                   10000.0, {0.0f, -0.5f}}));

// The format in force is the one known when the data chunk is reached, so an fmt chunk after the
// data comes too late and the 8-bit mono 11,025 Hz default holds. Samples are taken in whole
// frames: 16-bit stereo moves 4 bytes at a time and drops the second channel, here the 7s.
INSTANTIATE_TEST_SUITE_P(
    Wave, Decodes,
    testing::Values(
        DecodeCase{"sixteen_bit_stereo_one_sample_per_4_bytes",
                   wav_file(2, 44100, 16, s16_frames({16384, 7, -16384, 7, 0, 7})), 44100.0, {0.5f, -0.5f, 0.0f}},
        DecodeCase{"no_fmt_before_data_is_8_bit_mono_11025",
                   riff({chunk("data", {0, 128, 192}), fmt_chunk(2, 8000, 16)}), 11025.0, {-1.0f, 0.0f, 0.5f}},
        DecodeCase{"odd_chunk_is_skipped_with_its_pad",
                   riff({chunk("LIST", {1, 2, 3}), fmt_chunk(1, 8000, 8), chunk("data", {128, 64})}), 8000.0,
                   {0.0f, -0.5f}},
        DecodeCase{"partial_frame_at_the_end_is_dropped", wav_file(1, 8000, 16, {0, 0x40, 0, 0xC0, 0x12}), 8000.0,
                   {0.5f, -0.5f}},
        DecodeCase{"data_longer_than_riff_length_is_cut_to_it",
                   [] {
                     Bytes f = wav_file(1, 8000, 8, {128, 64, 0, 0});
                     // The data chunk still claims four bytes, so this shows that the smaller of
                     // the two lengths wins.
                     f[4] -= 2;  // the RIFF length now ends two bytes into the data
                     return f;
                   }(),
                   8000.0, {0.0f, -0.5f}},
        DecodeCase{"data_longer_than_file_is_cut_to_it",
                   [] {
                     Bytes f = wav_file(1, 8000, 8, {128, 64, 0, 0});
                     // Both lengths in the file now claim more than there is, and the end of the
                     // bytes decides.
                     f.resize(f.size() - 2);
                     return f;
                   }(),
                   8000.0, {0.0f, -0.5f}}));

struct Refusal {
  const char* label;
  Bytes file;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.label; }

class Refuses : public testing::TestWithParam<Refusal> {};

// Only the fact of the refusal is checked, not the error's text.
TEST_P(Refuses, WithAnError) { EXPECT_FALSE(decode(GetParam().file)); }

// Several cases fail for want of samples, not for a bad header: a single sample is below the
// minimum of two, compressed blocks give none, and 3 bytes do not fill a 4-byte stereo frame. In
// the wrapping case, a chunk size of 0xFFFFFFFF plus its 8-byte header would come to 7 in 32-bit
// arithmetic and lead back into the file, so the sum must not be allowed to wrap.
INSTANTIATE_TEST_SUITE_P(
    Malformed, Refuses,
    testing::Values(
        Refusal{"empty", {}},
        Refusal{"unknown_format", text_bytes("OggS and more bytes")},
        Refusal{"c_without_signature_before_valid_wave",
                concat({text_bytes("C"), wav_file(1, 8000, 8, {1, 2, 3, 4})})},
        Refusal{"voc_signature_only", text_bytes("Creative Voice File")},
        Refusal{"voc_header_without_offset", concat({text_bytes("Creative Voice File"), Bytes{0x1A, 26}})},
        Refusal{"voc_first_block_type_0", concat({voc_header(), Bytes{0}, voc_sound(156, {1, 2, 3})})},
        Refusal{"voc_offset_past_the_end", concat({voc_header(4000), voc_sound(156, {1, 2, 3})})},
        Refusal{"voc_only_compressed", voc_file({voc_sound(156, {1, 2, 3, 4}, 2), voc_extended(8000, 4, 1, 2, {1, 2})})},
        Refusal{"voc_one_sample", voc_file({voc_sound(156, {200})})},
        Refusal{"voc_extended_rate_0", voc_file({voc_extended(0, 8, 1, 0, {1, 2, 3})})},
        Refusal{"voc_short_block_header", concat({voc_header(), Bytes{1, 5}})},
        Refusal{"voc_huge_block_size", concat({voc_header(), Bytes{1, 0xFF, 0xFF, 0xFF, 156, 0, 1, 2}})},
        Refusal{"wave_without_wave_tag", concat({text_bytes("RIFF"), Bytes{30, 0, 0, 0}, text_bytes("AVI ")})},
        Refusal{"wave_riff_length_below_12", [] {
                  Bytes f = wav_file(1, 8000, 8, {1, 2, 3});
                  f[4] = 11, f[5] = f[6] = f[7] = 0;
                  return f;
                }()},
        Refusal{"wave_no_data_chunk", riff({fmt_chunk(1, 8000, 8), chunk("LIST", {1, 2})})},
        Refusal{"wave_chunk_past_riff_length", [] {
                  Bytes f = riff({chunk("LIST", {1, 2, 3, 4}), chunk("data", {1, 2, 3})});
                  f[4] = 16, f[5] = f[6] = f[7] = 0;  // ends inside the data chunk's header
                  return f;
                }()},
        Refusal{"wave_file_ends_in_chunk_list", [] {
                  Bytes f = riff({chunk("LIST", {1, 2, 3, 4}), chunk("data", {1, 2, 3})});
                  // The LIST chunk ends at 12 + 8 + 4 = 24, so 26 bytes leave just two bytes of
                  // the next chunk's name.
                  f.resize(26);
                  return f;
                }()},
        Refusal{"wave_chunk_size_wraps", riff({text_bytes("JUNK\xff\xff\xff\xff"), chunk("data", {1, 2, 3})})},
        Refusal{"wave_short_fmt", riff({chunk("fmt ", {1, 0, 1, 0, 0x40, 0x1F}), chunk("data", {1, 2, 3})})},
        Refusal{"wave_rate_0", wav_file(1, 0, 8, {1, 2, 3})},
        Refusal{"wave_single_8_bit_sample", wav_file(1, 8000, 8, {200})},
        Refusal{"wave_data_shorter_than_a_frame", wav_file(2, 8000, 16, {1, 2, 3})}));

TEST(PcmToFloat, AppendsFirstChannelOfWholeFrames) {
  std::vector<float> samples{0.25f};
  // Three 16-bit channels make 6-byte frames. The 14 bytes hold two of them, starting with -16384
  // and 8192, which give -0.5 and 0.25; the last two bytes are left over. The 0.25 already in the
  // vector must survive, since the function appends.
  Bytes bytes = s16_frames({-16384, 1, 2, 8192, 3, 4, 5});
  pcm_to_float(samples, bytes.data(), bytes.size(), 16, 3);
  EXPECT_EQ(samples, (std::vector<float>{0.25f, -0.5f, 0.25f}));
  pcm_to_float(samples, bytes.data(), 5, 16, 3);  // shorter than one frame
  EXPECT_EQ(samples.size(), 3u);
  Bytes low = {0, 255};
  // Both bytes are read as 8-bit samples, 0 and then 255, so the last one is (255 - 128) / 128.
  pcm_to_float(samples, low.data(), low.size(), 4, 1);  // below 8 bits: one byte a sample
  EXPECT_EQ(samples.back(), 127.0f / 128);
}

TEST(Decode, SilenceBlocksAreHeldToTheSampleLimit) {
  // 16 MiB of walk allows millions of silence blocks of 65,536 samples each;
  // the decoded sound stops growing at 16 Mi samples.
  Bytes file = voc_header();
  Bytes block = voc_silence(0xFFFF, 156);
  // 256 of these blocks already reach 16,777,216 samples; 300 would give 19,660,800, so the limit
  // is passed within a small file.
  for (int i = 0; i < 300; ++i) file.insert(file.end(), block.begin(), block.end());
  Result<DecodedSound> sound = decode(file);
  ASSERT_TRUE(sound);
  // Reaching the limit is not an error: the sound is kept at exactly that length.
  EXPECT_EQ(sound.value().samples.size(), SOUND_DATA_LIMIT);
}

// The sample archive's sounds, as the generator wrote them.
struct SampleSound {
  const char* name;
  double rate;
  size_t samples;
};

// A missing member gives empty bytes, which decode to an error, so the tests below report it
// instead of reading nothing.
std::vector<uint8_t> sample_member(const GroupArchive& grp, const std::string& name) {
  auto member = group_archive_lookup(grp, name);
  if (!member) return {};
  return std::vector<uint8_t>(member->begin(), member->end());
}

TEST(Decode, SampleArchiveSounds) {
  auto grp = open_group_archive(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP");
  ASSERT_TRUE(grp) << grp.error().text;
  for (SampleSound s : {SampleSound{"BLIP.VOC", 1000000.0 / 91, 2400}, SampleSound{"CHIME.VOC", 22050, 8820},
                        SampleSound{"HUM.WAV", 22050, 8820}, SampleSound{"CLICK.WAV", 11025, 441}}) {
    Bytes file = sample_member(grp.value(), s.name);
    Result<DecodedSound> sound = decode(file);
    ASSERT_TRUE(sound) << s.name << ": " << sound.error().text;
    EXPECT_DOUBLE_EQ(sound.value().rate, s.rate) << s.name;
    EXPECT_EQ(sound.value().samples.size(), s.samples) << s.name;
  }
}

// Every prefix and a few hundred mutations of each sample sound: an error
// or a playable sound, never a read outside the data.
TEST(Decode, TruncatedAndMutatedFilesAreSafe) {
  auto grp = open_group_archive(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP");
  ASSERT_TRUE(grp);
  int decoded = 0, refused = 0;
  // An ASSERT inside this lambda returns from the lambda alone, so one bad file is reported and
  // the remaining files are still checked.
  auto check = [&](const Bytes& file) {
    Result<DecodedSound> sound = decode(file);
    if (!sound) {
      ++refused;
      return;
    }
    ++decoded;
    // What a decoded sound promises whatever the damage: at least two samples, a rate above zero,
    // and values within full scale. The range test is false for NaN too.
    EXPECT_GE(sound.value().samples.size(), 2u);
    EXPECT_GT(sound.value().rate, 0.0);
    for (float s : sound.value().samples) ASSERT_TRUE(s >= -1.0f && s <= 1.0f);
  };
  for (const char* name : {"BLIP.VOC", "CHIME.VOC", "HUM.WAV", "CLICK.WAV"}) {
    Bytes original = sample_member(grp.value(), name);
    ASSERT_FALSE(original.empty()) << name;
    // Lengths run from 0 to 95 at most, which covers cuts inside the 26-byte VOC header and the
    // 44-byte header of a plain WAVE file, and a little of what follows.
    for (size_t n = 0; n < std::min<size_t>(original.size(), 96); ++n)
      check(Bytes(original.begin(), original.begin() + n));
    for (const Bytes& file : mutations(original, 300, 1234)) check(file);
  }
  // Both ways must be taken often for the run to mean anything.
  EXPECT_GT(decoded, 300);
  EXPECT_GT(refused, 300);
}

}  // namespace
}  // namespace tolmar
