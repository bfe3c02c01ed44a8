// Whether a sound may start, and which of its voices a new one replaces:
// the game's refusals (the four counted voices, one hero remark, looping
// sounds), which count nothing; what keeps a counted voice from being heard
// (the switches, priorities, distance, the menus, the level's end); the
// global sounds; with audio on over the output twin, and with audio off.
#include <functional>

#include "gamesound_fixture.h"

namespace gstest {
namespace {

using namespace tolmar;

constexpr int32_t SOUND = 40;
constexpr int32_t OTHER = 41;
constexpr int16_t PROP = 100;
constexpr int16_t ENEMY = 1680;

class Starts : public GameSoundTest {
 public:
  using GameSoundTest::define;
  using GameSoundTest::sprite;
};

struct RefusalCase {
  const char* label;
  std::function<void(Starts&)> arrange;
  int32_t sound = SOUND;
  int32_t x = 1000;  // the sound's place; the listener is at the origin
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

class Refusals : public Starts, public testing::WithParamInterface<RefusalCase> {
 protected:
  // The start, which must answer -1 and leave the mixer's voices as they
  // were: the game's count of the sound before and after.
  std::pair<int32_t, int32_t> refused_start() {
    start_audio(Audio::on);
    define(SOUND, {.priority = 100});
    listen_from(0, 0);
    sprite(7, PROP, 1000, 0);
    GetParam().arrange(*this);
    int32_t before = mixer_voice_total();
    int32_t counted = is_sound(GetParam().sound) ? sound_cache[GetParam().sound].playing : 0;
    EXPECT_EQ(play_positional_sound(GetParam().sound, 7, GetParam().x, 0, 0), -1);
    EXPECT_EQ(mixer_voice_total(), before);
    return {counted, is_sound(GetParam().sound) ? sound_cache[GetParam().sound].playing : 0};
  }
};

class GameRefusals : public Refusals {};

// The game refuses: nothing is counted.
TEST_P(GameRefusals, CountNothing) {
  auto [before, after] = refused_start();
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, GameRefusals,
    testing::Values(
        RefusalCase{"number_450", [](Starts&) {}, 450},
        RefusalCase{"negative_number", [](Starts&) {}, -1},
        RefusalCase{"four_voices_counted",
                    [](Starts& t) {
                      // Ambient owners never replace each other's voices.
                      for (int16_t s = 20; s < 24; ++s) {
                        t.sprite(s, AMBIENT_SOUND_PICTURE, 500, 0);
                        sprites[s].lotag = 1000;
                        ASSERT_GT(play_sprite_sound(SOUND, s), 0);
                      }
                      ASSERT_EQ(sound_cache[SOUND].playing, 4);
                    }},
        RefusalCase{"hero_remark_while_another_is_counted",
                    [](Starts& t) {
                      sound_flags[SOUND] = SOUND_HERO_REMARK;
                      t.define(OTHER, {.file = "O.WAV", .flags = SOUND_HERO_REMARK});
                      t.sprite(8, PROP, 0, 1000);
                      ASSERT_GT(play_sprite_sound(OTHER, 8), 0);
                    }},
        RefusalCase{"hero_remark_while_another_is_counted_unheard",
                    [](Starts& t) {
                      sound_flags[SOUND] = SOUND_HERO_REMARK;
                      t.define(OTHER, {.file = "O.WAV", .flags = SOUND_HERO_REMARK});
                      t.sprite(8, PROP, 40000, 0);
                      ASSERT_EQ(play_sprite_sound(OTHER, 8), -1);
                    }},
        RefusalCase{"looping_sound_already_counted", [](Starts& t) {
                      sound_flags[SOUND] = SOUND_LOOPS;
                      t.sprite(8, PROP, 0, 1000);
                      ASSERT_GT(play_sprite_sound(SOUND, 8), 0);
                    }}));

class NotHeard : public Refusals {};

// What keeps the player from hearing it: the game counts the voice all the
// same, so that every machine counts alike whatever each one hears.
TEST_P(NotHeard, AreCountedAllTheSame) {
  auto [before, after] = refused_start();
  EXPECT_EQ(after, before + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, NotHeard,
    testing::Values(
        RefusalCase{"no_effects_device", [](Starts&) { fx_device = NO_SOUND_DEVICE; }},
        RefusalCase{"content_locked", [](Starts&) {
                      sound_flags[SOUND] = SOUND_CONTENT_LOCKED;
                      game_settings.adult_lock = 1;
                    }},
        RefusalCase{"sound_switched_off", [](Starts&) { sound_toggle = 0; }},
        RefusalCase{"every_voice_outranks_it",
                    [](Starts& t) {
                      t.define(OTHER, {.file = "O.WAV", .priority = 101});
                      for (int i = 0; i < 32; ++i) ASSERT_GT(play_global_sound(OTHER), 0);
                    }},
        RefusalCase{"level_exit_countdown_1", [](Starts&) { players[0].exit_sound_timer = 1; }},
        RefusalCase{"level_exit_countdown_78", [](Starts&) { players[0].exit_sound_timer = 78; }},
        RefusalCase{"menu_open", [](Starts&) { players[0].flow_flags = FLOW_MENU; }},
        RefusalCase{"hero_remark_voice_off",
                    [](Starts&) {
                      sound_flags[SOUND] = SOUND_HERO_REMARK;
                      voice_toggle = 0;
                    }},
        RefusalCase{"hero_remark_of_another_player_in_a_match",
                    [](Starts& t) {
                      sound_flags[SOUND] = SOUND_HERO_REMARK;
                      game_settings.player_count = 2;
                      t.sprite(7, PLAYER_PICTURE, 1000, 0);
                      sprites[7].vel_y = 1;
                    }},
        RefusalCase{"too_far_away", [](Starts&) {}, SOUND, 40000}));

struct AllowedCase {
  const char* label;
  std::function<void(Starts&)> arrange;
};

void PrintTo(const AllowedCase& c, std::ostream* os) { *os << c.label; }

class Allowed : public Starts, public testing::WithParamInterface<AllowedCase> {};

// The borders of the refusals: these start and are tracked.
TEST_P(Allowed, StartAndAreTracked) {
  start_audio(Audio::on);
  define(SOUND, {.priority = 100});
  listen_from(0, 0);
  sprite(7, PROP, 1000, 0);
  GetParam().arrange(*this);
  EXPECT_GT(play_positional_sound(SOUND, 7, 1000, 0, 0), 0);
  EXPECT_EQ(owners(SOUND).back(), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, Allowed,
    testing::Values(AllowedCase{"level_exit_countdown_79", [](Starts&) { players[0].exit_sound_timer = 79; }},
                    AllowedCase{"content_lock_off", [](Starts&) { sound_flags[SOUND] = SOUND_CONTENT_LOCKED; }},
                    AllowedCase{"equal_priority_may_replace",
                                [](Starts& t) {
                                  t.define(OTHER, {.file = "O.WAV", .priority = 100});
                                  for (int i = 0; i < 32; ++i) ASSERT_GT(play_global_sound(OTHER), 0);
                                }},
                    AllowedCase{"hero_remark_of_another_player_in_cooperative",
                                [](Starts& t) {
                                  sound_flags[SOUND] = SOUND_HERO_REMARK;
                                  game_settings.player_count = 2;
                                  game_settings.game_mode = 1;
                                  t.sprite(7, PLAYER_PICTURE, 1000, 0);
                                  sprites[7].vel_y = 1;
                                }},
                    AllowedCase{"hero_remark_after_the_last_one_ended", [](Starts& t) {
                                  sound_flags[SOUND] = SOUND_HERO_REMARK;
                                  t.define(OTHER, {.file = "O.WAV", .flags = SOUND_HERO_REMARK});
                                  t.sprite(8, PROP, 0, 1000);
                                  stop_voice_owned_by_sprite(OTHER, 8);
                                  ASSERT_GT(play_sprite_sound(OTHER, 8), 0);
                                  stop_voice_owned_by_sprite(OTHER, 8);
                                }}));

struct ReplaceCase {
  const char* label;
  std::vector<std::pair<int16_t, int16_t>> starts;  // (sprite, picture) in order
  std::vector<int16_t> tracked;                     // owners afterwards
  int32_t voices;                                   // in the mixer afterwards
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.label; }

class Replacement : public GameSoundTest, public testing::WithParamInterface<ReplaceCase> {};

TEST_P(Replacement, NewVoiceReplacesTheLatestOneOrPlaysBeside) {
  start_audio(Audio::on);
  define(SOUND, {});
  listen_from(0, 0);
  for (auto [s, picture] : GetParam().starts) {
    sprite(s, picture, 1000, 0);
    sprites[s].extra = picture == ENEMY && s == 9 ? 0 : 10;  // sprite 9 is a dead enemy
    if (picture == AMBIENT_SOUND_PICTURE) sprites[s].lotag = 1000;
    ASSERT_GT(play_sprite_sound(SOUND, s), 0);
  }
  EXPECT_EQ(owners(SOUND), GetParam().tracked);
  EXPECT_EQ(mixer_voice_total(), GetParam().voices);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, Replacement,
    testing::Values(
        ReplaceCase{"same_owner_replaces_its_voice", {{7, PROP}, {7, PROP}}, {7}, 1},
        ReplaceCase{"another_owner_plays_beside", {{7, PROP}, {8, PROP}}, {7, 8}, 2},
        ReplaceCase{"a_live_enemy_plays_beside", {{7, PROP}, {8, ENEMY}}, {7, 8}, 2},
        ReplaceCase{"a_dead_enemy_replaces", {{7, PROP}, {9, ENEMY}}, {9}, 1},
        // With two tracked, the latest goes and the count falls by two: the
        // first voice plays on untracked.
        ReplaceCase{"third_owner_replaces_the_latest", {{7, PROP}, {8, PROP}, {10, PROP}}, {10}, 2},
        ReplaceCase{"ambient_owners_never_replace",
                    {{20, AMBIENT_SOUND_PICTURE}, {21, AMBIENT_SOUND_PICTURE}, {22, AMBIENT_SOUND_PICTURE}},
                    {20, 21, 22},
                    3}));

TEST_F(GameSoundTest, AlwaysGlobalSoundPlaysUntrackedAndAnswersZero) {
  start_audio(Audio::on);
  define(SOUND, {.flags = SOUND_ALWAYS_GLOBAL});
  listen_from(0, 0);
  sprite(7, PROP, 0, 3000);
  EXPECT_EQ(play_sprite_sound(SOUND, 7), 0);
  EXPECT_EQ(mixer_voice_total(), 1);
  EXPECT_TRUE(owners(SOUND).empty());
  auto v = voice(1);
  ASSERT_TRUE(v);
  EXPECT_FLOAT_EQ(v->gain[0], 149 / 255.0f);  // not panned to the right
  EXPECT_FLOAT_EQ(v->gain[1], 149 / 255.0f);
}

struct GlobalCase {
  const char* label;
  uint8_t flags;
  float gain;
  uint8_t looping;
};

void PrintTo(const GlobalCase& c, std::ostream* os) { *os << c.label; }

class GlobalSounds : public GameSoundTest, public testing::WithParamInterface<GlobalCase> {};

TEST_P(GlobalSounds, PlayAtTheirFixedLevel) {
  start_audio(Audio::on);
  define(SOUND, {.low = 50, .high = 50, .priority = 77, .flags = GetParam().flags});
  int32_t handle = play_global_sound(SOUND);
  auto v = voice(handle);
  ASSERT_TRUE(v);
  EXPECT_FLOAT_EQ(v->gain[0], GetParam().gain);
  EXPECT_FLOAT_EQ(v->gain[1], GetParam().gain);
  EXPECT_EQ(v->looping, GetParam().looping);
  EXPECT_EQ(v->priority, 77);
  EXPECT_EQ(v->done_value, uint32_t(SOUND));
  EXPECT_NEAR(v->pitch_factor, std::exp2(50 / 1200.0), 1e-9);
  EXPECT_EQ(sound_cache[SOUND].lock, 200);
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
}

INSTANTIATE_TEST_SUITE_P(Sounds, GlobalSounds,
                         testing::Values(GlobalCase{"one_shot", 0, 149 / 255.0f, 0},
                                         GlobalCase{"looping", SOUND_LOOPS, 105 / 255.0f, 1}));

TEST_F(GameSoundTest, GlobalSoundSkips) {
  start_audio(Audio::on);
  define(SOUND, {});
  struct Case {
    const char* label;
    std::function<void()> arrange;
  };
  for (const Case& c : {Case{"number_450", [] {}}, Case{"sound_off", [] { sound_toggle = 0; }},
                        Case{"no_device", [] { fx_device = NO_SOUND_DEVICE; }},
                        Case{"hero_remark_voice_off",
                             [] {
                               sound_flags[SOUND] = SOUND_HERO_REMARK;
                               voice_toggle = 0;
                             }},
                        Case{"content_locked", [] {
                               sound_flags[SOUND] = SOUND_CONTENT_LOCKED;
                               game_settings.adult_lock = 1;
                             }}}) {
    SCOPED_TRACE(c.label);
    sound_toggle = voice_toggle = 1;
    fx_device = 0;
    sound_flags[SOUND] = 0;
    game_settings.adult_lock = 0;
    c.arrange();
    EXPECT_EQ(play_global_sound(std::string(c.label) == "number_450" ? 450 : SOUND), 0);
    EXPECT_EQ(mixer_voice_total(), 0);
  }
}

// A looping sound starts unpanned at the level of its distance, and the
// positional update pans it.
TEST_F(GameSoundTest, LoopingSoundStartsUnpannedUntilTheUpdate) {
  start_audio(Audio::on);
  define(SOUND, {.flags = SOUND_LOOPS});
  listen_from(0, 0);
  sprite(7, PROP, 0, 3000);  // to the right
  int32_t handle = play_sprite_sound(SOUND, 7);
  auto v = voice(handle);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->looping, 1);
  EXPECT_FLOAT_EQ(v->gain[0], 149 / 255.0f);
  EXPECT_FLOAT_EQ(v->gain[1], 149 / 255.0f);
  update_positional_sounds();
  EXPECT_FLOAT_EQ(voice(handle)->gain[0], 0.0f);
  EXPECT_FLOAT_EQ(voice(handle)->gain[1], 149 / 255.0f);
  // It plays on through any number of blocks.
  for (int b = 0; b < 50; ++b) output_->pull(1024);
  deliver_finished_voices();
  EXPECT_EQ(owners(SOUND), std::vector<int16_t>{7});
}

// With audio off the mixer has no room for any priority: nothing is heard
// and nothing is loaded, while the game counts and stops its voices as ever.
TEST_F(GameSoundTest, AudioOffHearsNothingButTheGameCounts) {
  start_audio(Audio::off);
  define(SOUND, {});
  listen_from(0, 0);
  sprite(7, PROP, 1000, 0);
  EXPECT_EQ(play_sprite_sound(SOUND, 7), -1);
  EXPECT_EQ(play_global_sound(SOUND), 0);
  EXPECT_EQ(sound_cache[SOUND].data, nullptr);
  EXPECT_EQ(owners(SOUND), std::vector<int16_t>{7});
  update_positional_sounds();
  EXPECT_EQ(sound_cache[SOUND].data, nullptr);
  stop_voice_owned_by_sprite(SOUND, 7);
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
}

// A sound file that is not there: quote 113 names it, on the local
// player's screen when messages are shown, the first time only; the sound
// stays silent and uncounted.
TEST_F(GameSoundTest, MissingFileIsReportedOnceThroughQuote113) {
  start_audio(Audio::on);
  define(SOUND, {.file = "GONE.VOC"}, {});
  listen_from(0, 0);
  sprite(7, PROP, 1000, 0);
  local_player = 0;
  EXPECT_EQ(play_sprite_sound(SOUND, 7), 0);
  EXPECT_STREQ(quote_texts[113], "Sound GONE.VOC(#40) not found.");
  EXPECT_EQ(players[0].quote_number, 113);
  EXPECT_EQ(players[0].quote_timer, 100);
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
  players[0].quote_timer = 0;
  EXPECT_EQ(play_sprite_sound(SOUND, 7), 0);
  EXPECT_EQ(play_global_sound(SOUND), 0);
  EXPECT_EQ(players[0].quote_timer, 0);
  EXPECT_EQ(mixer_voice_total(), 0);
  EXPECT_EQ(sound_cache[SOUND].lock, 0);
}

// Sound off, the missing file is found and reported all the same: the
// report changes the player's record, which must not hang on the setting.
TEST_F(GameSoundTest, MissingFileIsReportedWithSoundOffToo) {
  sound_toggle = 0;
  define(SOUND, {.file = "GONE.VOC"}, {});
  sprite(7, PROP, 1000, 0);
  EXPECT_EQ(play_sprite_sound(SOUND, 7), 0);
  EXPECT_EQ(players[0].quote_number, 113);
  game_settings.show_messages = 0;
  define(OTHER, {.file = "LOST.VOC"}, {});
  EXPECT_EQ(play_sprite_sound(OTHER, 7), 0);
  EXPECT_STREQ(quote_texts[113], "Sound LOST.VOC(#41) not found.");
  EXPECT_EQ(players[0].quote_number, 113);
}

// A file larger than the cache is not heard, and the game goes on counting
// it; a file that fits is heard again once the cache is back.
TEST_F(GameSoundTest, FileLargerThanTheCacheIsNotHeard) {
  start_audio(Audio::on);
  define(SOUND, {}, wave(static_cast<size_t>(cachesize) + 1000));
  listen_from(0, 0);
  sprite(7, PROP, 1000, 0);
  EXPECT_EQ(play_sprite_sound(SOUND, 7), 0);
  EXPECT_EQ(sound_cache[SOUND].data, nullptr);
  EXPECT_EQ(sound_cache[SOUND].playing, 1);
  EXPECT_EQ(mixer_voice_total(), 0);
  define(OTHER, {.file = "SMALL.WAV"});
  EXPECT_GT(play_sprite_sound(OTHER, 7), 0);
}

TEST_F(GameSoundTest, ArchiveOnlyFlagSkipsLooseSoundFiles) {
  start_audio(Audio::on);
  define(SOUND, {});
  script_from_group_only = 1;
  EXPECT_EQ(load_sound_into_cache(SOUND), 0);
  script_from_group_only = 0;
  EXPECT_EQ(load_sound_into_cache(SOUND), 1);
  EXPECT_EQ(sound_lengths[SOUND], static_cast<int32_t>(wave().size()));
  EXPECT_EQ(sound_cache[SOUND].lock, 200);
  EXPECT_EQ(Bytes(sound_cache[SOUND].data, sound_cache[SOUND].data + sound_lengths[SOUND]), wave());
}

}  // namespace
}  // namespace gstest
