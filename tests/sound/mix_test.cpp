// One output block: resampling, looping, channels, the effects and music
// levels, the clamp, and the voices retired at their end.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/mix.h"
#include "sound/mixer_state.h"

namespace tolmar {
namespace {

// Calls mix_output_block directly on a bare AudioMixer, without taking its lock, and compares the
// floats written with values worked out by hand. Voices go straight into the mixer's list and a
// counting song may fill the music slot; one call advances both and leaves the done values of
// ended voices in mixer.finished. A voice adds its interpolated sample * 0.5 * side gain * effects
// gain, while music is scaled by the music gain alone. Positions and song progress stay in the
// mixer, so the order of blocks within a test matters.
constexpr double OUTPUT_RATE = 48000.0;

class Mix : public testing::Test {
 protected:
  void SetUp() override { mixer.output_rate = OUTPUT_RATE; }

  // The step is in source samples per output frame and is set through the source rate: 0.75 gives
  // 36000 Hz against 48000. Handles follow the list's length, so the first voice has handle 1 and
  // done value 101.
  MixerVoice& add_voice(std::vector<float> samples, double step, uint8_t looping = 0, float left = 1.0f,
                        float right = 1.0f) {
    MixerVoice v;
    v.buffer = std::make_shared<const SampleBuffer>(std::move(samples));
    v.source_rate = OUTPUT_RATE * step;
    v.handle = static_cast<int32_t>(mixer.voices.size()) + 1;
    v.done_value = 100 + static_cast<uint32_t>(v.handle);
    v.gain[0] = left;
    v.gain[1] = right;
    v.looping = looping;
    mixer.voices.push_back(std::move(v));
    return mixer.voices.back();
  }

  // The block starts full of a non-zero value: mixing must clear it.
  std::vector<float> mix(size_t frames, uint32_t channels = 2) {
    // Zero channels still get one sample per frame, because the mixer treats such a stream as
    // mono.
    std::vector<float> block(frames * std::max<uint32_t>(channels, 1), 0.5f);
    mix_output_block(mixer, block.data(), block.size(), channels);
    return block;
  }

  AudioMixer mixer;
};

// A song whose samples count up, left positive and right negative.
struct RampSong : MusicSource {
  // A test can set this to start at a known level: 256 gives 0.25. Dividing by 1024 is exact in a
  // float, so sums can be compared with EXPECT_EQ.
  int next = 0;
  void render(float* left, float* right, size_t frames) override {
    for (size_t k = 0; k < frames; ++k, ++next) {
      left[k] = static_cast<float>(next) / 1024.0f;
      right[k] = -left[k];
    }
  }
};

TEST_F(Mix, ThreeSampleVoiceGivesTwoFramesAndRetires) {
  // The voice reads positions 0 and 1 and ends on reaching 2, its last index, so 0.6 is never
  // heard.
  add_voice({0.2f, 0.4f, 0.6f}, 1.0);
  std::vector<float> out = mix(4);
  EXPECT_EQ(out, (std::vector<float>{0.2f * 0.5f, 0.2f * 0.5f, 0.4f * 0.5f, 0.4f * 0.5f, 0, 0, 0, 0}));
  EXPECT_TRUE(mixer.voices.empty());
  EXPECT_EQ(mixer.finished, std::vector<uint32_t>{101});
}

TEST_F(Mix, LoopingVoiceRestartsFromItsOvershoot) {
  std::vector<float> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[i] = static_cast<float>(i) / 128.0f;
  add_voice(ramp, 0.75, 1);
  std::vector<float> out = mix(140, 1);
  // Frame 131 reads at 98.25; the next position, 99.0, is the last sample:
  // the loop goes back by 99 to 0.0.
  EXPECT_FLOAT_EQ(out[131], (0.25f * ramp[99] + 0.75f * ramp[98]) * 0.5f);
  EXPECT_EQ(out[132], 0.0f);
  EXPECT_FLOAT_EQ(out[133], (0.75f * ramp[1] + 0.25f * ramp[0]) * 0.5f);
  ASSERT_EQ(mixer.voices.size(), 1u);
  // Frame 132 restarts at 0.0, and eight steps of 0.75 from there end the block at 6.0.
  EXPECT_DOUBLE_EQ(mixer.voices[0].position, 6.0);
  EXPECT_TRUE(mixer.finished.empty());
}

TEST_F(Mix, PositionCarriesOverBlocks) {
  add_voice({0.0f, 0.5f, 1.0f, 0.5f, 0.0f}, 0.5);
  // The first block reads positions 0, 0.5 and 1.0; the second must go on at 1.5, where halfway
  // between 1.0 and 0.5 is 0.75, halved to 0.375.
  std::vector<float> first = mix(3, 1), second = mix(3, 1);
  EXPECT_EQ(first, (std::vector<float>{0.0f, 0.125f, 0.25f}));
  EXPECT_EQ(second, (std::vector<float>{0.375f, 0.5f, 0.375f}));
}

TEST_F(Mix, StepLongerThanTheSoundWrapsInsideIt) {
  add_voice({0.1f, 0.2f, 0.3f}, 10.0, 1);
  std::vector<float> out = mix(4, 1);
  // 0 -> 10: less 2 (the last index) until below 3 gives 2, and so on.
  EXPECT_FLOAT_EQ(out[0], 0.05f);
  EXPECT_FLOAT_EQ(out[1], 0.15f);
  // From 2 the next position is 12, which comes down to 2 again, so the voice stays on 0.3 and
  // gives 0.15.
  EXPECT_FLOAT_EQ(out[3], 0.15f);
  EXPECT_EQ(mixer.voices.size(), 1u);
}

TEST_F(Mix, SwapStereoExchangesVoiceGainsButNotMusic) {
  add_voice({1.0f, 1.0f, 1.0f}, 0.5, 0, 1.0f, 0.0f);
  mixer.swap_stereo = 1;
  mixer.music_gain = 1.0f;
  auto song = std::make_unique<RampSong>();
  song->next = 256;
  mixer.music.source = std::move(song);
  std::vector<float> out = mix(1);
  EXPECT_EQ(out[0], 0.25f);          // the music's left only
  EXPECT_EQ(out[1], 0.5f - 0.25f);  // the voice's left gain, and the music's right
}

TEST_F(Mix, ExtraChannelsStaySilent) {
  add_voice({0.5f, 0.5f, 0.5f, 0.5f}, 1.0);
  mixer.music.source = std::make_unique<RampSong>();
  std::vector<float> out = mix(3, 4);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(out[k * 4 + 2], 0.0f);
    EXPECT_EQ(out[k * 4 + 3], 0.0f);
    EXPECT_NE(out[k * 4], 0.0f);
  }
}

TEST_F(Mix, MonoStreamHearsLeftGainAndLeftMusic) {
  add_voice({0.5f, 0.5f, 0.5f}, 1.0, 0, 0.5f, 1.0f);
  mixer.music_gain = 1.0f;
  mixer.music.source = std::make_unique<RampSong>();
  std::vector<float> out = mix(2, 1);
  EXPECT_EQ(out, (std::vector<float>{0.125f, 0.125f + 1.0f / 1024}));
  // The voice ended with the previous block, so only the song's third sample is left.
  std::vector<float> zero_channels = mix(1, 0);  // counts as one
  EXPECT_EQ(zero_channels, std::vector<float>{2.0f / 1024});
}

TEST_F(Mix, SumsAreClampedExactly) {
  for (int i = 0; i < 2; ++i) add_voice({1.0f, 1.0f}, 0.25, 1);
  // Two voices of 0.5 reach 1.0 without needing the clamp.
  EXPECT_EQ(mix(1), (std::vector<float>{1.0f, 1.0f}));
  add_voice({1.0f, 1.0f}, 0.25, 1);
  add_voice({-1.0f, -1.0f}, 0.25, 1, 0.0f, 1.0f);
  // The left sum is 1.5 and is cut to 1.0. The right is 1.5 - 0.5 = 1.0, which comes out only if
  // the clamp waits for the whole sum; clamping after each voice would give 0.5.
  EXPECT_EQ(mix(1), (std::vector<float>{1.0f, 1.0f}));
  for (int i = 0; i < 6; ++i) add_voice({-1.0f, -1.0f}, 0.25, 1, 0.0f, 1.0f);
  // Seven negative voices now bring the right side to 1.5 - 3.5 = -2.0, cut to -1.0.
  EXPECT_EQ(mix(1), (std::vector<float>{1.0f, -1.0f}));
}

TEST_F(Mix, EffectsLevelAndMusicLevel) {
  add_voice({0.8f, 0.8f, 0.8f}, 1.0);
  mixer.effects_gain = 0.5f;
  mixer.music_gain = 0.5f;
  auto song = std::make_unique<RampSong>();
  song->next = 512;
  mixer.music.source = std::move(song);
  std::vector<float> out = mix(1);
  EXPECT_FLOAT_EQ(out[0], 0.8f * 0.25f + 0.25f);  // the music is not halved
  EXPECT_FLOAT_EQ(out[1], 0.8f * 0.25f - 0.25f);
}

TEST_F(Mix, PausedSongResumesExactlyWhereItStopped) {
  auto song = std::make_unique<RampSong>();
  // The mixer owns the song after the move; this pointer stays usable while the song is in the
  // slot.
  RampSong* ramp = song.get();
  mixer.music.source = std::move(song);
  mixer.music_gain = 1.0f;
  std::vector<float> first = mix(10);
  EXPECT_EQ(first[18], 9.0f / 1024);
  mixer.music.music_paused = 1;
  EXPECT_EQ(mix(10), std::vector<float>(20, 0.0f));
  // A paused song is not rendered at all, rather than rendered and muted, so its counter stands
  // still.
  EXPECT_EQ(ramp->next, 10);
  mixer.music.music_paused = 0;
  std::vector<float> after = mix(2);
  EXPECT_EQ(after[0], 10.0f / 1024);
  EXPECT_EQ(mixer.music.left.size(), 10u);  // the buffers stay at the largest block
}

TEST_F(Mix, OnlyFinishedVoicesRetireInTheirOrder) {
  add_voice({0.1f, 0.1f}, 1.0);
  add_voice(std::vector<float>(1000, 0.1f), 1.0);
  add_voice({0.1f, 0.1f, 0.1f}, 1.0);
  // Voice 1 lasts one frame and voice 3 two, so both end inside this block while voice 2 has
  // hundreds of frames left.
  mix(8);
  ASSERT_EQ(mixer.voices.size(), 1u);
  EXPECT_EQ(mixer.voices[0].handle, 2);
  EXPECT_EQ(mixer.finished, (std::vector<uint32_t>{101, 103}));
}

TEST_F(Mix, BlockShorterThanAFrameOnlyClears) {
  add_voice({0.5f, 0.5f}, 1.0);
  // One float is less than a stereo frame, so no frame is mixed and the voice must not advance.
  std::vector<float> block(1, 0.5f);
  mix_output_block(mixer, block.data(), block.size(), 2);
  EXPECT_EQ(block[0], 0.0f);
  EXPECT_EQ(mixer.voices.size(), 1u);
  EXPECT_EQ(mixer.voices[0].position, 0.0);
}

}  // namespace
}  // namespace tolmar
