// What happens when voices end: the game counts a voice off after its
// length in ticks, whatever the audio output does; the done values the mixer
// hands back on the game thread (after a block on the output twin, or at
// once from a drop or a steal) only give the cache pins back; the ambient
// sprites' playing marks, the cache locks, and the stops.
#include "gamesound_fixture.h"

namespace gstest {
namespace {

using namespace tolmar;

constexpr int32_t SOUND = 40;
constexpr int32_t OTHER = 41;
constexpr int16_t PROP = 100;
constexpr int16_t ENEMY_PICTURE = 1680;

class Bookkeeping : public GameSoundTest {
 protected:
  void SetUp() override {
    GameSoundTest::SetUp();
    start_audio(Audio::on);
    listen_from(0, 0);
  }

  // Ambient sprites (lotag below 999) in sector 0, each with its playing mark set.
  void ambient(int16_t s) {
    sprite(s, AMBIENT_SOUND_PICTURE, 500, 0);
    sprites[s].lotag = 10;
    sprites[s].hitag = 32767;
    actor_states[s].script_temps[0] = 1;
  }
};

// 2,000 samples at 11,025 Hz last 0.18 s: 6 ticks of the game's 30 a second.
TEST_F(Bookkeeping, TheGameCountsAVoiceOffByItsTicksNotByTheAudio) {
  define(SOUND, {});
  sprite(7, PROP, 1000, 0);
  int32_t handle = play_sprite_sound(SOUND, 7);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(sound_tick_lengths[SOUND], 6);
  EXPECT_EQ(sound_cache[SOUND].lock, 200);
  play_out(handle);
  EXPECT_EQ(mixer_has_voice(handle), 0);
  EXPECT_EQ(sound_cache[SOUND].lock, 199);            // the pin is given back: evictable again
  EXPECT_EQ(owners(SOUND), std::vector<int16_t>{7});  // heard to its end, still counted
  count_down(5);
  EXPECT_EQ(sound_cache[SOUND].playing, 1);
  count_down(1);
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
  EXPECT_EQ(sound_sprite_voices[SOUND][0].sprite, -1);
  EXPECT_EQ(sound_cache[SOUND].lock, 199);
}

// Audio on or off, the count runs the same ticks.
TEST_F(Bookkeeping, TheCountIsTheSameWithAudioOff) {
  define(SOUND, {});
  sprite(7, PROP, 1000, 0);
  std::vector<std::vector<int32_t>> counts;
  for (Audio mode : {Audio::on, Audio::off}) {
    if (mode == Audio::off) reset_audio_output_for_tests();
    ASSERT_EQ(sound_cache[SOUND].playing, 0);
    EXPECT_EQ(play_sprite_sound(SOUND, 7) > 0, mode == Audio::on);
    counts.emplace_back();
    for (int tick = 0; tick < 8; ++tick) {
      counts.back().push_back(sound_cache[SOUND].playing);
      count_down(1);
    }
  }
  EXPECT_EQ(counts[0], (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(counts[1], counts[0]);
}

struct FinishCase {
  const char* label;
  uint8_t flags;
  int16_t sector_lotag;
  int64_t mark;  // the playing mark of sprite 22, whose voice ended
};

void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.label; }

class AmbientFinish : public Bookkeeping, public testing::WithParamInterface<FinishCase> {};

// The voice that ends is counted off, and its ambient sprite may start it
// again unless the sound is heard everywhere or the sector is deep.
TEST_P(AmbientFinish, ClearsTheMarkOfTheSpriteWhoseVoiceEnded) {
  define(SOUND, {.flags = GetParam().flags});
  sectors[0].lotag = GetParam().sector_lotag;
  for (int16_t s : {20, 21, 22}) {
    ambient(s);
    ASSERT_GT(play_sprite_sound(SOUND, s), 0);
  }
  sound_sprite_voices[SOUND][2].ticks_left = 1;
  count_down(1);
  EXPECT_EQ(owners(SOUND), (std::vector<int16_t>{20, 21}));
  EXPECT_EQ(actor_states[22].script_temps[0], GetParam().mark);
  EXPECT_EQ(actor_states[20].script_temps[0], 1);
  EXPECT_EQ(mixer_voice_total(), 3);  // what is heard ends by itself
}

INSTANTIATE_TEST_SUITE_P(Sounds, AmbientFinish,
                         testing::Values(FinishCase{"shallow_sector", 0, 0, 0}, FinishCase{"sector_lotag_2", 0, 2, 0},
                                         FinishCase{"deep_sector", 0, 3, 1},
                                         FinishCase{"heard_everywhere", SOUND_EVERYWHERE, 0, 1}));

TEST_F(Bookkeeping, StopVoiceOwnedBySpriteStopsOnlyThatOne) {
  define(SOUND, {});
  for (int16_t s : {20, 21}) ambient(s);
  sprites[21].lotag = 1000;  // not released as an ambient voice
  sprites[20].lotag = 1000;
  ASSERT_GT(play_sprite_sound(SOUND, 20), 0);
  int32_t second = play_sprite_sound(SOUND, 21);
  ASSERT_GT(second, 0);
  stop_voice_owned_by_sprite(SOUND, 20);
  EXPECT_EQ(owners(SOUND), std::vector<int16_t>{21});
  EXPECT_EQ(sound_sprite_voices[SOUND][0].voice, second);
  EXPECT_EQ(mixer_voice_total(), 1);
  EXPECT_EQ(mixer_has_voice(second), 1);
  stop_voice_owned_by_sprite(SOUND, 99);  // owns nothing
  EXPECT_EQ(mixer_voice_total(), 1);
}

// Stopping the latest voice counts off twice: that voice, and once more the
// first ambient sprite's whose mark it clears, else the latest again. The
// voice counted off the second time plays on to its end. The count stops at 0.
TEST_F(Bookkeeping, StopLatestVoiceCountsTwice) {
  define(SOUND, {});
  for (int16_t s : {20, 21, 22}) {
    ambient(s);
    sprites[s].lotag = 1000;
    ASSERT_GT(play_sprite_sound(SOUND, s), 0);
  }
  EXPECT_EQ(sound_cache[SOUND].lock, 202);
  stop_latest_voice_of_sound(SOUND);
  EXPECT_EQ(owners(SOUND), std::vector<int16_t>{20});
  EXPECT_EQ(mixer_voice_total(), 2);
  EXPECT_EQ(sound_cache[SOUND].lock, 201);
  stop_latest_voice_of_sound(SOUND);
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
  EXPECT_EQ(mixer_voice_total(), 1);
  stop_latest_voice_of_sound(SOUND);  // nothing counted: nothing stopped
  EXPECT_EQ(mixer_voice_total(), 1);
}

TEST_F(Bookkeeping, SecondCountOffTakesTheFirstAmbientSprite) {
  define(SOUND, {});
  ambient(20);
  sprite(7, PROP, 1000, 0);
  ASSERT_GT(play_sprite_sound(SOUND, 20), 0);
  ASSERT_GT(play_sprite_sound(SOUND, 7), 0);
  sprite(8, ENEMY_PICTURE, 0, 1000);
  sprites[8].extra = 0;  // a dead enemy's sound replaces the latest voice
  ASSERT_GT(play_sprite_sound(SOUND, 8), 0);
  EXPECT_EQ(owners(SOUND), std::vector<int16_t>{8});
  EXPECT_EQ(actor_states[20].script_temps[0], 0);
}

// A voice stolen at the mixer's limit is no longer heard; its pin comes
// back before the new start answers, and the game still counts it.
TEST_F(Bookkeeping, StolenVoiceGivesItsPinBackAndStaysCounted) {
  num_voices = 8;
  start_audio(Audio::on);
  define(SOUND, {.priority = 10});
  define(OTHER, {.file = "O.WAV", .priority = 20});
  sprite(7, PROP, 1000, 0);
  ASSERT_GT(play_sprite_sound(SOUND, 7), 0);
  for (int i = 0; i < 7; ++i) ASSERT_GT(play_global_sound(OTHER), 0);
  ASSERT_EQ(mixer_voice_total(), 8);
  EXPECT_GT(play_global_sound(OTHER), 0);
  EXPECT_EQ(mixer_voice_total(), 8);
  EXPECT_EQ(sound_cache[SOUND].lock, 199);
  EXPECT_EQ(owners(SOUND), std::vector<int16_t>{7});
}

// Data that is no sound is neither counted nor loaded for a positional
// start; a global start loads it, is refused by the mixer and gives its pin back.
TEST_F(Bookkeeping, NoSoundIsRefusedAndGivesItsPinBack) {
  define(SOUND, {}, soundtest::wav_file(1, 11025, 8, {128}));  // one sample: no voice
  sprite(7, PROP, 1000, 0);
  EXPECT_EQ(play_sprite_sound(SOUND, 7), AUDIO_UNAVAILABLE);
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
  EXPECT_EQ(sound_cache[SOUND].data, nullptr);
  EXPECT_EQ(play_global_sound(SOUND), AUDIO_UNAVAILABLE);
  EXPECT_EQ(sound_cache[SOUND].lock, 199);  // raised to 200 and lowered again
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
}

TEST_F(Bookkeeping, ClampMakesEverythingEvictable) {
  define(SOUND, {});
  for (int i = 0; i < 3; ++i) ASSERT_GT(play_global_sound(SOUND), 0);
  taunt_cache_locks[3] = 230;
  taunt_cache_locks[4] = 150;
  EXPECT_EQ(sound_cache[SOUND].lock, 202);
  clamp_sound_locks();
  EXPECT_EQ(sound_cache[SOUND].lock, 199);
  EXPECT_EQ(taunt_cache_locks[3], 199);
  EXPECT_EQ(taunt_cache_locks[4], 150);
}

// The lock of a loaded sound never reaches 0, which the cache takes for a
// free block, however many voices end after the cache aged it.
TEST_F(Bookkeeping, LockOfALoadedSoundStaysAboveZero) {
  define(SOUND, {});
  ASSERT_GT(play_global_sound(SOUND), 0);
  ASSERT_GT(play_global_sound(SOUND), 0);
  sound_cache[SOUND].lock = 1;  // aged all the way down while the voices played
  EXPECT_EQ(mixer_drop_all_voices(), 0);
  EXPECT_EQ(sound_cache[SOUND].lock, 1);
  ASSERT_NE(sound_cache[SOUND].data, nullptr);
  // A fresh block of the whole cache's size now evicts the sound, cleanly.
  static uint8_t* big = nullptr;
  static uint8_t lock = 200;
  cache_allocate(&big, static_cast<uint32_t>(cachesize), &lock);
  EXPECT_EQ(sound_cache[SOUND].data, nullptr);
}

TEST_F(Bookkeeping, TauntDoneValueLowersItsLumpsPinOnly) {
  taunt_cache_locks[2] = 201;
  on_sound_finished(-2);
  EXPECT_EQ(taunt_cache_locks[2], 200);
  on_sound_finished(-2);
  EXPECT_EQ(taunt_cache_locks[2], 199);
  on_sound_finished(-2);
  EXPECT_EQ(taunt_cache_locks[2], 199);  // evictable already
  on_sound_finished(-11);                 // no lump has a lock there
  on_sound_finished(INT32_MIN);
  on_sound_finished(450);
  EXPECT_EQ(taunt_cache_locks[2], 199);
}

TEST_F(Bookkeeping, ClosingTheEffectsCountsEveryVoiceOff) {
  define(SOUND, {});
  define(OTHER, {.file = "O.WAV"});
  sprite(7, PROP, 1000, 0);
  sprite(8, PROP, 0, 1000);
  ASSERT_GT(play_sprite_sound(SOUND, 7), 0);
  ASSERT_GT(play_sprite_sound(OTHER, 8), 0);
  ASSERT_GT(play_global_sound(SOUND), 0);
  close_effects_output();
  EXPECT_EQ(mixer_voice_total(), 0);
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
  EXPECT_EQ(sound_cache[OTHER].playing, 0);
  EXPECT_EQ(sound_cache[SOUND].lock, 199);
  EXPECT_EQ(sound_cache[OTHER].lock, 199);
}

// Without an effects device nothing was heard, and the count ends all the same.
TEST_F(Bookkeeping, ClosingWithoutADeviceEndsTheCountToo) {
  define(SOUND, {});
  sprite(7, PROP, 1000, 0);
  fx_device = NO_SOUND_DEVICE;
  EXPECT_EQ(play_sprite_sound(SOUND, 7), -1);
  EXPECT_EQ(sound_cache[SOUND].playing, 1);
  close_effects_output();
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
}

// The memory hooks hand out whole, writable blocks (the sanitizer checks the
// bounds) and take them back.
TEST(SoundMemory, BlocksAreWholeAndReleased) {
  for (uint32_t bytes : {0u, 1u, 70000u}) {
    void* block = reinterpret_cast<void*>(1);
    ASSERT_EQ(sound_allocate_block(&block, bytes), 0);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, bytes == 0 ? 1 : bytes);
    EXPECT_EQ(static_cast<uint8_t*>(block)[bytes == 0 ? 0 : bytes - 1], 0x5A);
    EXPECT_EQ(sound_release_block(block), 0);
  }
}

}  // namespace
}  // namespace gstest
