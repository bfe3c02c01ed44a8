// Where a positional sound is heard: the distance estimate, the pan angle
// and the pan distance, seen as the gains the mixer's rule gives the voice;
// the pitch rules; the distance refusal and the exceptions to it.
#include <cmath>

#include "gamesound/sound_position.h"
#include "gamesound_fixture.h"

namespace gstest {
namespace {

using namespace tolmar;

constexpr int32_t SOUND = 40;
constexpr int16_t OWNER = 7;

struct PlaceCase {
  const char* label;
  int32_t x, y;            // the owner, the listener at the origin
  int16_t yaw, look;       // the listener's facing
  int16_t offset;          // the sound's distance offset
  uint8_t flags;
  int32_t left, right;     // the expected levels of 255
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.label; }

class Placement : public GameSoundTest, public testing::WithParamInterface<PlaceCase> {};

// Levels worked out by hand from the estimate (largest + 3/8 of the rest -
// 1/16 of the largest), the angle step ((facing - angle from the sound to
// the listener) mod 2048) / 64 and the pan distance max(D, 6720) / 64.
TEST_P(Placement, GainsFollowDistanceAndAngle) {
  const PlaceCase& c = GetParam();
  start_audio(Audio::on);
  define(SOUND, {.flags = c.flags, .offset = c.offset});
  listen_from(0, 0, 0, c.yaw);
  players[0].look_offset = c.look;
  sprite(OWNER, 100, c.x, c.y);
  int32_t handle = play_sprite_sound(SOUND, OWNER);
  ASSERT_GT(handle, 0);
  auto v = voice(handle);
  ASSERT_TRUE(v);
  EXPECT_FLOAT_EQ(v->gain[0], c.left / 255.0f);
  EXPECT_FLOAT_EQ(v->gain[1], c.right / 255.0f);
  EXPECT_EQ(owners(SOUND), std::vector<int16_t>{OWNER});
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, Placement,
    testing::Values(
        // D 938: nearer than 6720 is level 149; straight ahead is step 16, centred.
        PlaceCase{"ahead_near", 1000, 0, 0, 0, 0, 0, 149, 149},
        PlaceCase{"right_side", 0, 3000, 0, 0, 0, 0, 0, 149},
        PlaceCase{"left_side", 0, -3000, 0, 0, 0, 0, 149, 0},
        // Step 28: the right side by 31 - 28 eighths.
        PlaceCase{"diagonal_step_28", -3000, -3000, 0, 0, 0, 0, 149, 94},
        PlaceCase{"diagonal_step_20", 3000, -3000, 0, 0, 0, 0, 149, 75},
        PlaceCase{"turned_away", 1000, 0, 512, 0, 0, 0, 149, 0},
        PlaceCase{"look_offset_turns_too", 1000, 0, 256, 256, 0, 0, 149, 0},
        // D 12,000: pan distance 187, level 68.
        PlaceCase{"far_ahead", 12800, 0, 0, 0, 0, 0, 68, 68},
        PlaceCase{"offset_brings_near", 12800, 0, 0, 0, -6000, 0, 149, 149},
        PlaceCase{"heard_everywhere", 12800, 0, 0, 0, 0, SOUND_EVERYWHERE, 149, 149},
        // D 18,750: pan distance 292, past the rule's 255: silent, but playing.
        PlaceCase{"twenty_thousand_away", 20000, 0, 0, 0, 0, 0, 0, 0},
        // D below 1 is 0: the nearest level.
        PlaceCase{"offset_below_zero", 12800, 0, 0, 0, -20000, 0, 149, 149}));

TEST_F(GameSoundTest, ViewedPlayersOwnSoundIsCentredAtLevel149) {
  start_audio(Audio::on);
  define(SOUND, {});
  listen_from(0, 0);
  sprite(OWNER, PLAYER_PICTURE, 0, 3000);  // off to the right, yet centred
  sprites[OWNER].vel_y = 0;
  auto v = voice(play_sprite_sound(SOUND, OWNER));
  ASSERT_TRUE(v);
  EXPECT_FLOAT_EQ(v->gain[0], 149 / 255.0f);
  EXPECT_FLOAT_EQ(v->gain[1], 149 / 255.0f);
}

TEST_F(GameSoundTest, TooFarIsRefusedExceptExplosionsAndAmbientSprites) {
  start_audio(Audio::on);
  for (int32_t n : {SOUND, 9, 14, 17, 41}) define(n, {});
  listen_from(0, 0);
  sprite(OWNER, 100, 40000, 0);  // D 37,500
  EXPECT_EQ(play_sprite_sound(SOUND, OWNER), -1);
  EXPECT_EQ(mixer_voice_total(), 0);
  EXPECT_EQ(sound_cache[SOUND].data, nullptr);  // refused before loading
  sprite(OWNER, 100, 50000, 0);
  for (int32_t explosion : {9, 14, 17}) {
    auto v = voice(play_sprite_sound(explosion, OWNER));
    ASSERT_TRUE(v) << explosion;
    // Capped at 6144: pan distance 105, level 149.
    EXPECT_FLOAT_EQ(v->gain[0], 149 / 255.0f) << explosion;
  }
  sprite(8, AMBIENT_SOUND_PICTURE, 40000, 0);
  sprites[8].lotag = 1000;  // not scaled by its hitag
  auto v = voice(play_sprite_sound(41, 8));
  ASSERT_TRUE(v);
  EXPECT_FLOAT_EQ(v->gain[0], 0.0f);
}

struct PitchCase {
  const char* label;
  int32_t sound;
  int16_t low, high;
  uint8_t flags;
  int16_t sector_lotag;  // of the listener's sector
  int32_t cents_min, cents_max;
};

void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.label; }

class Pitch : public GameSoundTest, public testing::WithParamInterface<PitchCase> {};

TEST_P(Pitch, StaysInItsRangeOrTheUnderWaterRule) {
  const PitchCase& c = GetParam();
  start_audio(Audio::on);
  define(c.sound, {.low = c.low, .high = c.high, .flags = c.flags});
  sectors[0].lotag = c.sector_lotag;
  listen_from(0, 0);
  sprite(OWNER, 100, 1000, 0);
  for (int round = 0; round < 12; ++round) {
    int32_t handle = play_sprite_sound(c.sound, OWNER);
    auto v = voice(handle);
    ASSERT_TRUE(v);
    double cents = std::round(1200.0 * std::log2(v->pitch_factor));
    EXPECT_GE(cents, c.cents_min);
    EXPECT_LE(cents, c.cents_max);
    stop_latest_voice_of_sound(c.sound);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, Pitch,
    testing::Values(PitchCase{"fixed", SOUND, 120, 120, 0, 0, 120, 120},
                    PitchCase{"random_range", SOUND, 300, -200, 0, 0, -200, 299},
                    PitchCase{"under_water_replaces_range", SOUND, 300, 900, 0, 2, -768, -768},
                    PitchCase{"under_water_hero_remark_keeps_it", SOUND, 300, 300, SOUND_HERO_REMARK, 2, 300, 300},
                    PitchCase{"explosion_under_water_lower", 9, 100, 100, 0, 2, -924, -924},
                    PitchCase{"explosion_dry", 17, 100, 100, 0, 0, 100, 100}));

// The distance itself, where the gains cannot tell it apart.
TEST_F(GameSoundTest, AmbientSpritesAreScaledByTheirHitag) {
  define(SOUND, {});
  SoundListener listener{0, 0, 0, 0, 0};
  sprite(OWNER, AMBIENT_SOUND_PICTURE, 1000, 0);  // estimate 938
  struct Case {
    int16_t hitag, lotag, sector_lotag;
    uint8_t flags;
    int32_t d;
  };
  for (Case c : {Case{0, 10, 0, 0, 938 * 16384}, Case{15, 10, 0, 0, 938 * 1024}, Case{-1, 10, 0, 0, 0x7FFFFFFF},
                 Case{15, 999, 0, 0, 938}, Case{15, 10, 9, 0, 938}, Case{15, 10, 0x108, 0, 938 * 1024},
                 Case{15, 10, 0, SOUND_EVERYWHERE, 938}}) {
    sprites[OWNER].hitag = c.hitag;
    sprites[OWNER].lotag = c.lotag;
    sectors[0].lotag = c.sector_lotag;
    sound_flags[SOUND] = c.flags;
    EXPECT_EQ(sound_distance(listener, 1000, 0, 0, OWNER, SOUND), c.d) << c.hitag << " " << c.lotag;
  }
}

TEST_F(GameSoundTest, HiddenOwnersSoundAThirtySecondFarther) {
  define(SOUND, {});
  // Two rooms side by side, first apart and then joined by a portal.
  testworld::clear_world();
  testworld::add_sector({{{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}}}, -8192, 1024);
  testworld::add_sector({{{1024, 0}, {2048, 0}, {2048, 1024}, {1024, 1024}}}, -8192, 1024);
  SoundListener listener{100, 500, 0, 0, 0};
  sprite(OWNER, 100, 1900, 500, 0, 1);  // estimate 1800 - 112
  EXPECT_EQ(sound_distance(listener, 1900, 500, 0, OWNER, SOUND), 1688 + (1688 >> 5));
  // The owner's own position is tested, not the point the sound is given at.
  EXPECT_EQ(sound_distance(listener, 200, 500, 0, OWNER, SOUND), 94 + (94 >> 5));
  sprites[OWNER].picnum = AMBIENT_SOUND_PICTURE;
  sprites[OWNER].lotag = 1000;
  EXPECT_EQ(sound_distance(listener, 1900, 500, 0, OWNER, SOUND), 1688);
  sprites[OWNER].picnum = 100;
  testworld::join_portals();
  EXPECT_EQ(sound_distance(listener, 1900, 500, 0, OWNER, SOUND), 1688);
}

}  // namespace
}  // namespace gstest
