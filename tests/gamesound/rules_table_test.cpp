// The module's rules in one table, each a start with what is heard and what
// the game counts: the distances at which a sound is heard faintly or not
// at all, the explosions' level from afar, the pitch under water, the fifth
// voice of a sound, one hero remark at a time, and the missing file's quote.
#include <cmath>
#include <functional>
#include <optional>

#include "gamesound_fixture.h"

namespace gstest {
namespace {

using namespace tolmar;

constexpr int32_t SOUND = 40;
constexpr int16_t OWNER = 7;
constexpr int16_t PROP = 100;

class Rules;

enum class Heard : uint8_t { yes, no, missing };

struct RuleCase {
  const char* label;
  std::function<void(Rules&)> arrange;  // after SOUND is defined and OWNER stands at (1000, 0)
  int32_t sound;
  Heard heard;
  int32_t left, right;            // the levels of 255 when heard
  std::optional<int32_t> cents;   // the pitch when heard
  int32_t counted;                // the game's voices of the sound afterwards
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.label; }

class Rules : public GameSoundTest, public testing::WithParamInterface<RuleCase> {
 public:
  using GameSoundTest::define;
  using GameSoundTest::sprite;
};

TEST_P(Rules, HoldForTheStart) {
  const RuleCase& c = GetParam();
  start_audio(Audio::on);
  define(SOUND, {});
  listen_from(0, 0);
  sprite(OWNER, PROP, 1000, 0);
  c.arrange(*this);
  int32_t voices = mixer_voice_total();
  int32_t handle = play_sprite_sound(c.sound, OWNER);
  switch (c.heard) {
    case Heard::yes: {
      ASSERT_GT(handle, 0);
      auto v = voice(handle);
      ASSERT_TRUE(v);
      EXPECT_FLOAT_EQ(v->gain[0], c.left / 255.0f);
      EXPECT_FLOAT_EQ(v->gain[1], c.right / 255.0f);
      if (c.cents) EXPECT_EQ(std::lround(1200.0 * std::log2(v->pitch_factor)), *c.cents);
      break;
    }
    case Heard::no:
      EXPECT_EQ(handle, -1);
      EXPECT_EQ(mixer_voice_total(), voices);
      break;
    case Heard::missing:
      EXPECT_EQ(handle, 0);
      EXPECT_STREQ(quote_texts[113], "Sound GONE.VOC(#40) not found.");
      EXPECT_EQ(players[local_player].quote_number, 113);
      break;
  }
  EXPECT_EQ(sound_cache[c.sound].playing, c.counted);
}

// Four voices of the sound from ambient sprites, which never replace each other.
void four_voices(Rules& t) {
  for (int16_t s = 20; s < 24; ++s) {
    t.sprite(s, AMBIENT_SOUND_PICTURE, 500, 0);
    sprites[s].lotag = 1000;
    ASSERT_GT(play_sprite_sound(SOUND, s), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, Rules,
    testing::Values(
        // D = 20,000 - 1,250 = 18,750: pan distance 292, past the gain rule's
        // 255, so it starts at level 0.
        RuleCase{"twenty_thousand_away_starts_at_level_0", [](Rules&) { sprites[OWNER].x = 20000; }, SOUND,
                 Heard::yes, 0, 0, 0, 1},
        // D = 37,500, beyond 31,444: not heard, counted.
        RuleCase{"forty_thousand_away_is_not_heard", [](Rules&) { sprites[OWNER].x = 40000; }, SOUND, Heard::no, 0, 0,
                 std::nullopt, 1},
        RuleCase{"offset_below_zero_is_nearest",
                 [](Rules&) {
                   sprites[OWNER].x = 12800;
                   sound_distance_offsets[SOUND] = -20000;
                 },
                 SOUND, Heard::yes, 149, 149, 0, 1},
        RuleCase{"viewed_players_own_sound_is_centred",
                 [](Rules&) {
                   sprites[OWNER].picnum = PLAYER_PICTURE;
                   sprites[OWNER].x = 0;
                   sprites[OWNER].y = 3000;
                   sprites[OWNER].vel_y = 0;
                 },
                 SOUND, Heard::yes, 149, 149, 0, 1},
        // Explosions are capped at 6144: pan distance 105, level 149.
        RuleCase{"explosion_fifty_thousand_away_at_level_149",
                 [](Rules& t) {
                   t.define(14, {.file = "BOOM.WAV"});
                   sprites[OWNER].x = 50000;
                 },
                 14, Heard::yes, 149, 149, 0, 1},
        RuleCase{"under_water_pitch_is_minus_768",
                 [](Rules&) {
                   sound_pitch_low[SOUND] = 300;
                   sound_pitch_high[SOUND] = 900;
                   sectors[0].lotag = 2;
                 },
                 SOUND, Heard::yes, 149, 149, -768, 1},
        RuleCase{"explosion_under_water_1024_lower",
                 [](Rules& t) {
                   t.define(9, {.file = "BOOM.WAV", .low = 100, .high = 100});
                   sectors[0].lotag = 2;
                 },
                 9, Heard::yes, 149, 149, -924, 1},
        RuleCase{"fifth_voice_is_refused", four_voices, SOUND, Heard::no, 0, 0, std::nullopt, 4},
        RuleCase{"second_hero_remark_is_refused",
                 [](Rules& t) {
                   sound_flags[SOUND] = SOUND_HERO_REMARK;
                   t.define(41, {.file = "O.WAV", .flags = SOUND_HERO_REMARK});
                   t.sprite(8, PROP, 0, 1000);
                   ASSERT_GT(play_sprite_sound(41, 8), 0);
                 },
                 SOUND, Heard::no, 0, 0, std::nullopt, 0},
        RuleCase{"missing_file_is_quoted",
                 [](Rules& t) {
                   t.define(SOUND, {.file = "GONE.VOC"}, {});
                   local_player = 0;
                 },
                 SOUND, Heard::missing, 0, 0, std::nullopt, 0}));

}  // namespace
}  // namespace gstest
