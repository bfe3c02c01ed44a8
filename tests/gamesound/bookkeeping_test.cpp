// What happens when voices end: the done values the mixer hands back on
// the game thread (after a block on the output twin, or at once from a drop
// or a steal), the tracked slots and the ambient sprites' playing marks,
// the cache locks, and the stops.
#include "gamesound_fixture.h"

namespace gstest {
namespace {

using namespace tolmar;

constexpr int32_t SOUND = 40;
constexpr int32_t OTHER = 41;
constexpr int16_t PROP = 100;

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

TEST_F(Bookkeeping, VoiceThatEndsOnTheAudioThreadIsCountedOffOnce) {
  define(SOUND, {});
  sprite(7, PROP, 1000, 0);
  int32_t handle = play_sprite_sound(SOUND, 7);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(sound_cache[SOUND].lock, 200);
  output_->pull(256);
  EXPECT_EQ(sound_cache[SOUND].playing, 1);  // not yet ended
  play_out(handle);
  EXPECT_EQ(mixer_has_voice(handle), 0);
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
  EXPECT_EQ(sound_sprite_voices[SOUND][0].sprite, -1);
  EXPECT_EQ(sound_cache[SOUND].lock, 199);  // evictable again
  deliver_finished_voices();
  EXPECT_EQ(sound_cache[SOUND].lock, 199);
}

struct FinishCase {
  const char* label;
  uint8_t flags;
  int16_t sector_lotag;
  std::vector<int16_t> tracked;  // after one voice ended
  int64_t first_mark;            // sprite 20's playing mark after
};

void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.label; }

class AmbientFinish : public Bookkeeping, public testing::WithParamInterface<FinishCase> {};

// Whichever voice ended, the first ambient owner's slot is released and
// the last slot moves into it; a sound heard everywhere, or one in a deep
// sector, only gives up its last slot.
TEST_P(AmbientFinish, ReleasesTheFirstAmbientOwner) {
  define(SOUND, {.flags = GetParam().flags});
  sectors[0].lotag = GetParam().sector_lotag;
  for (int16_t s : {20, 21, 22}) {
    ambient(s);
    ASSERT_GT(play_sprite_sound(SOUND, s), 0);
  }
  int32_t last = sound_sprite_voices[SOUND][2].voice;
  EXPECT_EQ(mixer_drop_voice(last), 0);
  EXPECT_EQ(owners(SOUND), GetParam().tracked);
  EXPECT_EQ(actor_states[20].script_temps[0], GetParam().first_mark);
  EXPECT_EQ(actor_states[21].script_temps[0], 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, AmbientFinish,
    testing::Values(FinishCase{"shallow_sector", 0, 0, {22, 21}, 0}, FinishCase{"sector_lotag_2", 0, 2, {22, 21}, 0},
                    FinishCase{"deep_sector", 0, 3, {20, 21}, 1},
                    FinishCase{"heard_everywhere", SOUND_EVERYWHERE, 0, {20, 21}, 1}));

TEST_F(Bookkeeping, StopVoiceOwnedBySpriteStopsOnlyThatOne) {
  define(SOUND, {});
  for (int16_t s : {20, 21}) ambient(s);
  sprites[21].lotag = 1000;  // not released as an ambient voice
  sprites[20].lotag = 1000;
  ASSERT_GT(play_sprite_sound(SOUND, 20), 0);
  int32_t second = play_sprite_sound(SOUND, 21);
  ASSERT_GT(second, 0);
  stop_voice_owned_by_sprite(SOUND, 20);
  // The callback gives up the last slot: the count is right, the owner is not.
  EXPECT_EQ(sound_cache[SOUND].playing, 1);
  EXPECT_EQ(mixer_voice_total(), 1);
  EXPECT_EQ(mixer_has_voice(second), 1);
  stop_voice_owned_by_sprite(SOUND, 99);  // owns nothing
  EXPECT_EQ(mixer_voice_total(), 1);
}

// Stopping the latest voice counts it off twice: once through the done
// callback, once more directly. The count stops at 0.
TEST_F(Bookkeeping, StopLatestVoiceCountsTwice) {
  define(SOUND, {});
  for (int16_t s : {20, 21, 22}) {
    ambient(s);
    sprites[s].lotag = 1000;
    ASSERT_GT(play_sprite_sound(SOUND, s), 0);
  }
  EXPECT_EQ(sound_cache[SOUND].lock, 202);
  stop_latest_voice_of_sound(SOUND);
  EXPECT_EQ(sound_cache[SOUND].playing, 1);
  EXPECT_EQ(mixer_voice_total(), 2);
  EXPECT_EQ(sound_cache[SOUND].lock, 200);
  stop_latest_voice_of_sound(SOUND);
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
  EXPECT_EQ(mixer_voice_total(), 1);
  stop_latest_voice_of_sound(SOUND);  // nothing tracked: nothing stopped
  EXPECT_EQ(mixer_voice_total(), 1);
}

// A steal at the voice limit hands the stolen voice's value back before the
// new start answers.
TEST_F(Bookkeeping, StolenVoiceIsCountedOffBeforeTheStartAnswers) {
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
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
  EXPECT_EQ(sound_cache[SOUND].lock, 199);
}

TEST_F(Bookkeeping, RefusedStartGivesItsPinBack) {
  define(SOUND, {}, soundtest::wav_file(1, 11025, 8, {128}));  // one sample: no voice
  sprite(7, PROP, 1000, 0);
  EXPECT_EQ(play_sprite_sound(SOUND, 7), AUDIO_UNAVAILABLE);
  EXPECT_EQ(sound_cache[SOUND].lock, 199);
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
