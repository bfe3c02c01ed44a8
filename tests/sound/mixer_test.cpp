// The sound interface's answers with audio off and on, the positional rule,
// the voice limit with stealing, handles, levels, and the done values that
// reach the game's callback.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "audio_fixture.h"

namespace tolmar {
namespace {

using namespace soundtest;

// Drives the mixer_ functions as the game would and then looks into the live AudioMixer to see
// what they stored. A start that is accepted returns a positive handle, which later calls use to
// find the voice; refusals return -2, or -1 for a song. When a voice is removed, its done value
// goes to the registered hook, which by default collects into DONE_VALUES. The mixer has its own
// mutex, which the interface takes and releases itself, so a test locks it only when calling an
// internal function such as replace_music.
const Bytes SOUND = tone(11025, {128, 200, 60, 128});

TEST_F(AudioOff, EveryOperationAnswersAsForAudioOff) {
  const uint8_t* d = SOUND.data();
  size_t n = SOUND.size();
  EXPECT_EQ(mixer_add_sample_voice(d, n, 0, 0, 1, 1, 0, 1), -2);
  EXPECT_EQ(mixer_start_voc_with_volumes(d, n, 0, 0, 255, 255, 0, 1), -2);
  EXPECT_EQ(mixer_start_wav_with_volumes(d, n, 0, 0, 255, 255, 0, 1), -2);
  EXPECT_EQ(mixer_start_voc_placed(d, n, 0, 0, 0, 0, 1), -2);
  EXPECT_EQ(mixer_start_wav_placed(d, n, 0, 0, 0, 0, 1), -2);
  EXPECT_EQ(mixer_loop_voc_at_distance(d, n, 0, 0, 0, 0, 0, 0, 0, 1), -2);
  EXPECT_EQ(mixer_loop_wav_at_distance(d, n, 0, 0, 0, 0, 0, 0, 0, 1), -2);
  EXPECT_EQ(mixer_place_voice(1, 0, 0), -2);
  EXPECT_EQ(mixer_set_voice_volumes(1, 0, 255, 255), -2);
  EXPECT_EQ(mixer_retune_voice(1, 100), -2);
  EXPECT_EQ(mixer_drop_voice(1), -2);
  EXPECT_EQ(mixer_has_voice(1), 0);
  EXPECT_EQ(mixer_voice_total(), 0);
  EXPECT_EQ(mixer_can_take_priority(100), 0);
  EXPECT_EQ(mixer_song_active(), 0);
  EXPECT_EQ(mixer_music_level(), 0);
  EXPECT_EQ(mixer_swap_stereo_on(), 0);
  EXPECT_EQ(mixer_effects_level(), 255);
  EXPECT_EQ(mixer_begin_song(d, n, 0), -1);
  EXPECT_EQ(mixer_drop_all_voices(), 0);
  EXPECT_EQ(mixer_close_effects(), 0);
  EXPECT_EQ(mixer_close_music(), 0);
  // Setters without an active mixer are ignored and not remembered: the effects level still reads
  // 255 after being set to 10.
  mixer_set_effects_level(10);
  mixer_set_swap_stereo(1);
  mixer_pause_song();
  EXPECT_EQ(mixer_effects_level(), 255);
  EXPECT_EQ(mixer_swap_stereo_on(), 0);
  // The refused starts above passed done values too, but a voice that never started reports none.
  EXPECT_TRUE(DONE_VALUES.empty());
  EXPECT_EQ(active_mixer(), nullptr);
}

TEST_F(AudioOff, FixedAnswersHoldEitherWay) {
  int32_t voices = 0, bits = 0, channels = 0;
  EXPECT_EQ(mixer_fixed_caps(7, &voices, &bits, &channels), 0);
  EXPECT_EQ(voices, 32);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(channels, 2);
  // Each output pointer may be null; the others are still filled.
  EXPECT_EQ(mixer_fixed_caps(7, nullptr, &bits, nullptr), 0);
  EXPECT_STREQ(effects_failure_text(), "Sound error");
  EXPECT_STREQ(music_failure_text(), "Music error");
  EXPECT_EQ(mixer_inert_query_1(), 0);
  EXPECT_EQ(mixer_inert_query_2(), 0);
  mixer_inert_call();
}

struct Placement {
  // A full turn is 32 steps and other values wrap into it: -8 acts as 24, and 40 as 8.
  int32_t angle;
  // A negative distance turns the angle by half a circle, 16 steps, and then counts by its size:
  // angle 24 at -100 gives the levels of angle 8 at 100.
  int32_t distance;
  int32_t left;
  int32_t right;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the failing row by its
// inputs; the levels already appear in the failed expectations.
void PrintTo(const Placement& p, std::ostream* os) { *os << "angle " << p.angle << " distance " << p.distance; }

class PositionalRule : public testing::TestWithParam<Placement> {};

TEST_P(PositionalRule, Levels) {
  const Placement& p = GetParam();
  SideLevels levels = positional_levels(p.angle, p.distance);
  EXPECT_EQ(levels.left, p.left);
  EXPECT_EQ(levels.right, p.right);
}

// Near a silent side the level changes by 32 per step, capped at 255: angle 4 gives (8 - 4) * 32 =
// 128 on the left, and 12 gives the same from the other side. Past 24 the right side is (8 - (31 -
// e)) * 32, so 25 gives 64 and INT32_MAX - 3, which wraps to 28, gives 160. The distance rows fit
// 255 * (63 - distance / 4) / 63 with both divisions rounded down: 100 gives 255 * 38 / 63 = 153.
// The INT32_MIN rows pin the ends of the integer range.
INSTANTIATE_TEST_SUITE_P(
    Table, PositionalRule,
    testing::Values(Placement{0, 0, 255, 255}, Placement{0, 3, 255, 255}, Placement{0, 4, 250, 250},
                    Placement{0, 100, 153, 153}, Placement{0, 128, 125, 125}, Placement{0, 200, 52, 52},
                    Placement{0, 252, 0, 0}, Placement{0, 5000, 0, 0}, Placement{4, 0, 128, 255},
                    Placement{8, 0, 0, 255}, Placement{9, 0, 32, 255}, Placement{12, 0, 128, 255},
                    Placement{16, 0, 255, 255}, Placement{20, 0, 255, 128}, Placement{24, 0, 255, 0},
                    // 31 - e: from e = 24 to 25 the right side jumps from 0 to a quarter.
                    Placement{25, 0, 255, 64}, Placement{31, 0, 255, 255}, Placement{32, 0, 255, 255},
                    Placement{-8, 0, 255, 0}, Placement{40, 100, 0, 153}, Placement{0, -1, 255, 255},
                    Placement{8, -1, 255, 0}, Placement{24, -100, 0, 153}, Placement{INT32_MIN, 0, 255, 255},
                    Placement{8, INT32_MIN, 255, 0}, Placement{INT32_MAX - 3, 0, 255, 160}));

TEST_F(AudioOn, PlaceVoiceSetsGainsOfTheRule) {
  int32_t handle = start(SOUND);
  // Looks the handle up again on each call, since a voice's index is not fixed. The result is
  // dereferenced unchecked, so the handle must belong to a playing voice.
  auto gains = [&] {
    const MixerVoice& v = mixer().voices[*find_voice(mixer(), handle)];
    return std::pair{v.gain[0], v.gain[1]};
  };
  EXPECT_EQ(mixer_place_voice(handle, 8, 0), 0);
  EXPECT_EQ(gains(), std::pair(0.0f, 1.0f));
  EXPECT_EQ(mixer_place_voice(handle, 24, 0), 0);
  EXPECT_EQ(gains(), std::pair(1.0f, 0.0f));
  EXPECT_EQ(mixer_place_voice(handle, 0, -1), 0);
  auto behind = gains();
  EXPECT_EQ(mixer_place_voice(handle, 16, 1), 0);
  EXPECT_EQ(gains(), behind);
  // Volumes are limited to 0..255 before being divided by 255, so 300 becomes 1.0 and -4 becomes
  // 0.0.
  EXPECT_EQ(mixer_set_voice_volumes(handle, 0, 300, -4), 0);
  EXPECT_EQ(gains(), std::pair(1.0f, 0.0f));
  EXPECT_EQ(mixer_set_voice_volumes(handle, 0, 51, 102), 0);
  EXPECT_EQ(gains(), std::pair(0.2f, 0.4f));
  EXPECT_EQ(mixer_place_voice(handle + 1, 0, 0), -2);
  EXPECT_EQ(mixer_set_voice_volumes(handle + 1, 0, 1, 1), -2);
}

// Pitch is in cents, where 1200 is an octave and doubles the factor. The same bytes go to the voc
// and wav starts, which both accept them.
TEST_F(AudioOn, StartsCarryTheirGainsPitchAndLoop) {
  int32_t placed = mixer_start_voc_placed(SOUND.data(), SOUND.size(), 1200, 8, 100, 3, 41);
  int32_t volumes = mixer_start_wav_with_volumes(SOUND.data(), SOUND.size(), -1200, 0, 51, 400, 4, 42);
  // The negative distance turns angle 0 to 16, which is also centred, so both sides get the level
  // 153 of distance 100.
  int32_t looped = mixer_loop_wav_at_distance(SOUND.data(), SOUND.size(), 0, 0, 0, -100, 0, 0, 5, -43);
  int32_t not_looped = start(SOUND, 0, 0, 0x100);  // only the low byte counts
  const MixerVoice& p = mixer().voices[*find_voice(mixer(), placed)];
  EXPECT_EQ(p.gain[0], 0.0f);
  EXPECT_EQ(p.gain[1], 153.0f / 255);
  EXPECT_EQ(p.pitch_factor, 2.0);
  EXPECT_EQ(p.looping, 0);
  EXPECT_EQ(p.priority, 3);
  EXPECT_EQ(p.done_value, 41u);
  EXPECT_EQ(p.source_rate, 11025.0);
  EXPECT_EQ(p.position, 0.0);
  const MixerVoice& v = mixer().voices[*find_voice(mixer(), volumes)];
  EXPECT_EQ(v.gain[0], 0.2f);
  EXPECT_EQ(v.gain[1], 1.0f);
  EXPECT_EQ(v.pitch_factor, 0.5);
  const MixerVoice& l = mixer().voices[*find_voice(mixer(), looped)];
  EXPECT_EQ(l.gain[0], 153.0f / 255);
  EXPECT_EQ(l.gain[1], 153.0f / 255);
  EXPECT_EQ(l.looping, 1);
  // The done value is kept as unsigned, with a negative one wrapped modulo 2^32.
  EXPECT_EQ(l.done_value, static_cast<uint32_t>(-43));
  EXPECT_EQ(mixer().voices[*find_voice(mixer(), not_looped)].looping, 0);
}

TEST_F(AudioOn, RetuneAndPitchClamp) {
  int32_t handle = start(SOUND);
  EXPECT_EQ(mixer_retune_voice(handle, -2400), 0);
  EXPECT_EQ(mixer().voices[0].pitch_factor, 0.25);
  EXPECT_EQ(mixer_retune_voice(handle, INT32_MAX), 0);
  // The factor is 2^(pitch / 1200), limited to ten octaves either way: 2^10 = 1024 and its
  // inverse.
  EXPECT_EQ(mixer().voices[0].pitch_factor, 1024.0);
  EXPECT_EQ(mixer_retune_voice(handle, INT32_MIN), 0);
  EXPECT_EQ(mixer().voices[0].pitch_factor, 1.0 / 1024);
  EXPECT_EQ(mixer_retune_voice(handle + 1, 0), -2);
}

// The requested count is brought into 8..64 without a message on stderr. Effects may be opened
// repeatedly, and the latest call sets the limit.
TEST_F(AudioOn, VoiceLimitFromOpenEffects) {
  for (auto [asked, limit] : {std::pair{4, 8u}, {100, 64u}, {20, 20u}, {-3, 8u}, {8, 8u}, {64, 64u}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(mixer_open_effects(0, asked, 2, 16, 44100), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(mixer().voice_limit, limit) << asked;
  }
}

TEST_F(AudioOn, HandlesCountUpAndWrap) {
  EXPECT_EQ(start(SOUND), 1);
  EXPECT_EQ(start(SOUND), 2);
  const Bytes bad = text_bytes("not a sound");
  EXPECT_EQ(start(bad), -2);
  EXPECT_EQ(start(SOUND), 3);  // a refused start takes no handle
  // Jumps to the end of the range to reach the wrap, which goes to 1 and not 0. Handles are not
  // checked against playing voices: 1 and 2 are given out again while their first holders play, so
  // six voices are counted.
  mixer().next_handle = LAST_SOUND_HANDLE;
  EXPECT_EQ(start(SOUND), LAST_SOUND_HANDLE);
  EXPECT_EQ(start(SOUND), 1);
  EXPECT_EQ(start(SOUND), 2);
  EXPECT_EQ(mixer_voice_total(), 6);
}

TEST_F(AudioOn, RefusedDataChangesNothing) {
  // A voice ends on reaching its last sample, so a sound of one sample would have nothing to play.
  const Bytes one_sample = tone(11025, {200});
  EXPECT_EQ(mixer_add_sample_voice(nullptr, 100, 0, 0, 1, 1, 0, 0), -2);
  EXPECT_EQ(start(one_sample), -2);
  // Getting handle 1 shows that the two refusals before it used up none.
  EXPECT_EQ(start(SOUND, 0, 0), 1);
  EXPECT_EQ(mixer_voice_total(), 1);
  EXPECT_TRUE(DONE_VALUES.empty());
}

// The limit's stealing rule: the first voice of the lowest priority goes,
// and its done value reaches the game before the start answers.
TEST_F(AudioOn, StealsTheFirstLowestPriorityVoiceAtTheLimit) {
  mixer_open_effects(0, 8, 2, 16, 0);
  const int32_t priorities[8] = {5, 3, 7, 3, 9, 4, 6, 8};
  // Handles are 1 to 8 and done values 100 to 107, so the two voices of priority 3 are handles 2
  // and 4, with values 101 and 103.
  for (int i = 0; i < 8; ++i) start(SOUND, priorities[i], 100 + i);
  EXPECT_EQ(mixer_can_take_priority(2), 0);
  // An equal priority is enough to take a voice's place; only a lower one is refused.
  EXPECT_EQ(mixer_can_take_priority(3), 1);

  EXPECT_EQ(start(SOUND, 3, 200), 9);
  EXPECT_EQ(DONE_VALUES, std::vector<uint32_t>{101});
  EXPECT_EQ(mixer_has_voice(2), 0);
  EXPECT_EQ(mixer().voices[1].handle, 8);  // the last voice took the stolen one's place
  EXPECT_EQ(mixer().voices.back().handle, 9);

  EXPECT_EQ(start(SOUND, 2, 300), -2);  // below every voice: refused, all play on
  EXPECT_EQ(mixer_voice_total(), 8);
  EXPECT_EQ(DONE_VALUES.size(), 1u);
  // Handle 4 still stands at index 3, ahead of handle 9 with the same priority at the back, so 103
  // is reported and not 200. The refused start took no handle, hence 10.
  EXPECT_EQ(start(SOUND, 3, 400), 10);  // the other voice of priority 3 now
  EXPECT_EQ(DONE_VALUES, (std::vector<uint32_t>{101, 103}));
}

TEST_F(AudioOn, CanTakePriorityBelowTheLimit) {
  mixer_open_effects(0, 8, 2, 16, 0);
  for (int i = 0; i < 7; ++i) start(SOUND, 50);
  // With seven of eight voices in use nothing has to be stolen, so the priority is not compared at
  // all.
  EXPECT_EQ(mixer_can_take_priority(-1000), 1);
}

TEST_F(AudioOn, DropVoiceCallsBackOnceAfterUnlocking) {
  int32_t a = start(SOUND, 0, 11);
  start(SOUND, 0, 12);
  // A callback that calls into the interface finds the lock free.
  mixer_register_done_hook([](uint32_t v) {
    // A hook without captures converts to a plain function pointer, so it must record into the
    // global DONE_VALUES.
    DONE_VALUES.push_back(v);
    DONE_VALUES.push_back(static_cast<uint32_t>(mixer_voice_total()));
  });
  EXPECT_EQ(mixer_drop_voice(a), 0);
  // The 1 after the done value is the count seen inside the hook: the voice was already off the
  // list when its value was reported.
  EXPECT_EQ(DONE_VALUES, (std::vector<uint32_t>{11, 1}));
  // The handle is unknown now, so a second drop is refused and calls no hook.
  EXPECT_EQ(mixer_drop_voice(a), -2);
  EXPECT_EQ(mixer_has_voice(a), 0);
  EXPECT_EQ(DONE_VALUES.size(), 2u);
}

TEST_F(AudioOn, DropAllCallsBackPerVoiceInListOrder) {
  start(SOUND, 0, 21);
  start(SOUND, 0, 22);
  start(SOUND, 0, 23);
  // The list has to be empty before the first value is reported. Otherwise the nested drop would
  // find the remaining voices and report them a second time.
  mixer_register_done_hook([](uint32_t v) {
    DONE_VALUES.push_back(v);
    mixer_drop_all_voices();  // re-entered from the callback: finds nothing left
  });
  EXPECT_EQ(mixer_close_effects(), 0);
  EXPECT_EQ(DONE_VALUES, (std::vector<uint32_t>{21, 22, 23}));
  EXPECT_EQ(mixer_voice_total(), 0);
}

TEST_F(AudioOn, NoCallbackDropsTheValues) {
  // A null hook is allowed: voices are removed as usual and their values go nowhere.
  mixer_register_done_hook(nullptr);
  start(SOUND, 0, 1);
  EXPECT_EQ(mixer_drop_all_voices(), 0);
  EXPECT_EQ(mixer_voice_total(), 0);
}

TEST_F(AudioOn, LevelsReadBackAsSet) {
  EXPECT_EQ(mixer_effects_level(), 255);
  EXPECT_EQ(mixer_music_level(), 178);
  // Levels are integers, but the mixer holds its gains as floats. Walking through all 256 values
  // catches one that would come back a step lower after the conversion.
  for (int32_t level = 0; level <= 255; ++level) {
    mixer_set_effects_level(level);
    mixer_set_music_level(level);
    ASSERT_EQ(mixer_effects_level(), level);
    ASSERT_EQ(mixer_music_level(), level);
  }
  mixer_set_effects_level(300);
  EXPECT_EQ(mixer_effects_level(), 255);
  mixer_set_effects_level(-7);
  EXPECT_EQ(mixer_effects_level(), 0);
  mixer_set_music_level(1000);
  EXPECT_EQ(mixer_music_level(), 255);
}

TEST_F(AudioOn, SwapStereoFlag) {
  // A non-zero argument turns the flag on, and it reads back as 1 rather than as the value passed.
  mixer_set_swap_stereo(5);
  EXPECT_EQ(mixer_swap_stereo_on(), 1);
  mixer_set_swap_stereo(0);
  EXPECT_EQ(mixer_swap_stereo_on(), 0);
}

// A song that counts the frames it was asked for.
struct CountingSong : MusicSource {
  // The counter belongs to the test and must outlive the song, which the mixer keeps until it is
  // replaced or ended.
  size_t* rendered;
  explicit CountingSong(size_t* counter) : rendered(counter) {}
  void render(float* left, float* right, size_t frames) override {
    // The buffers are the mixer's to reuse, so silence has to be written out and not left to what
    // they held.
    for (size_t k = 0; k < frames; ++k) left[k] = right[k] = 0.0f;
    *rendered += frames;
  }
};

TEST_F(AudioOn, MusicSlotPauseAndEnd) {
  mixer_pause_song();  // no song: nothing to pause
  EXPECT_EQ(mixer().music.music_paused, 0);
  EXPECT_EQ(mixer_song_active(), 0);
  size_t rendered = 0;
  {
    // replace_music is called directly here, so the test takes the mutex itself. The inner scope
    // releases it before the next mixer_ call, which needs it.
    std::lock_guard lock(mixer().mutex);
    replace_music(mixer(), std::make_unique<CountingSong>(&rendered));
  }
  EXPECT_EQ(mixer_song_active(), 1);
  mixer_pause_song();
  EXPECT_EQ(mixer().music.music_paused, 1);
  {
    std::lock_guard lock(mixer().mutex);
    replace_music(mixer(), std::make_unique<CountingSong>(&rendered));
  }
  EXPECT_EQ(mixer().music.music_paused, 0);  // a new song starts unpaused
  mixer_pause_song();
  mixer_unpause_song();
  EXPECT_EQ(mixer().music.music_paused, 0);
  // Ending the song also removes it from the slot before the local counter it points to goes away.
  mixer_end_song();
  EXPECT_EQ(mixer_song_active(), 0);
  // Closing music with the slot already empty still succeeds.
  EXPECT_EQ(mixer_close_music(), 0);
}

}  // namespace
}  // namespace tolmar
