// The positional update of every second tick: the heard voices of the
// counted ones follow the listener and their owners through the mixer's
// gain rule; voices too far away are silenced (explosions and ambient
// sprites never), loops come back when they may be heard again, and a voice
// whose owner was deleted keeps its last place. The game's count is never
// touched by what is heard.
#include <cstdio>

#include "gamesound_fixture.h"

namespace gstest {
namespace {

using namespace tolmar;

constexpr int32_t SOUND = 40;
constexpr int32_t OTHER_LOOP = 41;
constexpr int16_t PROP = 100;

class Update : public GameSoundTest {
 protected:
  void SetUp() override {
    GameSoundTest::SetUp();
    start_audio(Audio::on);
    listen_from(0, 0);
  }

  void expect_levels(int32_t handle, int32_t left, int32_t right) {
    auto v = voice(handle);
    ASSERT_TRUE(v);
    EXPECT_FLOAT_EQ(v->gain[0], left / 255.0f);
    EXPECT_FLOAT_EQ(v->gain[1], right / 255.0f);
  }
};

struct MoveCase {
  const char* label;
  int32_t owner_x, owner_y;        // after the start at (1000, 0)
  int32_t listener_x, listener_y;  // after the start at the origin
  int16_t yaw;
  int32_t left, right;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.label; }

class Moves : public Update, public testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, VoiceIsPlacedAgain) {
  const MoveCase& c = GetParam();
  define(SOUND, {});
  sprite(7, PROP, 1000, 0);
  int32_t handle = play_sprite_sound(SOUND, 7);
  expect_levels(handle, 149, 149);
  sprites[7].x = c.owner_x;
  sprites[7].y = c.owner_y;
  listen_from(c.listener_x, c.listener_y, 0, c.yaw);
  update_positional_sounds();
  expect_levels(handle, c.left, c.right);
  EXPECT_EQ(owners(SOUND), std::vector<int16_t>{7});
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, Moves,
    testing::Values(MoveCase{"owner_walks_to_the_right", 0, 3000, 0, 0, 0, 0, 149},
                    MoveCase{"owner_walks_away", 12800, 0, 0, 0, 0, 68, 68},
                    MoveCase{"listener_walks_past", 1000, 0, 1000, -3000, 0, 0, 149},
                    MoveCase{"listener_turns", 1000, 0, 0, 0, 512, 149, 0},
                    MoveCase{"out_of_hearing_is_silent", 20000, 0, 0, 0, 0, 0, 0}));

TEST_F(Update, FarVoicesAreSilencedAndStillCounted) {
  define(SOUND, {});
  sprite(7, PROP, 1000, 0);
  int32_t handle = play_sprite_sound(SOUND, 7);
  sprites[7].x = 32000;  // D 30,000
  update_positional_sounds();
  EXPECT_EQ(mixer_has_voice(handle), 1);
  sprites[7].x = -34000;  // D 31,875
  update_positional_sounds();
  EXPECT_EQ(mixer_has_voice(handle), 0);
  EXPECT_EQ(sound_cache[SOUND].lock, 199);
  EXPECT_EQ(owners(SOUND), std::vector<int16_t>{7});
  EXPECT_EQ(sound_sprite_voices[SOUND][0].voice, 0);
  sprites[7].x = 1000;  // a one-shot does not come back
  update_positional_sounds();
  EXPECT_EQ(mixer_voice_total(), 0);
}

// Only the far slot's own voice is silenced; the near one plays on.
TEST_F(Update, OnlyTheFarVoiceIsSilenced) {
  define(SOUND, {});
  sprite(7, PROP, 1000, 0);
  sprite(8, PROP, 0, 1000);
  int32_t first = play_sprite_sound(SOUND, 7);
  int32_t second = play_sprite_sound(SOUND, 8);
  ASSERT_EQ(owners(SOUND), (std::vector<int16_t>{7, 8}));
  sprites[7].x = -34000;
  update_positional_sounds();
  EXPECT_EQ(mixer_has_voice(first), 0);
  EXPECT_EQ(mixer_has_voice(second), 1);
  EXPECT_EQ(owners(SOUND), (std::vector<int16_t>{7, 8}));
}

// A counted loop that cannot be heard (too far, the menus that silenced
// every voice, a voice stolen) starts again once it may be heard.
TEST_F(Update, LoopsComeBackWhenTheyMayBeHeard) {
  define(SOUND, {.flags = SOUND_LOOPS});
  sprite(7, PROP, 1000, 0);
  int32_t handle = play_sprite_sound(SOUND, 7);
  ASSERT_GT(handle, 0);
  sprites[7].x = -34000;
  update_positional_sounds();
  EXPECT_EQ(mixer_voice_total(), 0);
  sprites[7].x = 1000;
  update_positional_sounds();
  int32_t again = sound_sprite_voices[SOUND][0].voice;
  EXPECT_GT(again, handle);
  EXPECT_EQ(mixer_has_voice(again), 1);
  // The menus stop every heard voice and keep new ones quiet while open.
  EXPECT_EQ(mixer_drop_all_voices(), 0);
  players[0].flow_flags = FLOW_MENU;
  update_positional_sounds();
  EXPECT_EQ(mixer_voice_total(), 0);
  players[0].flow_flags = 0;
  update_positional_sounds();
  EXPECT_EQ(mixer_voice_total(), 1);
  EXPECT_EQ(owners(SOUND), std::vector<int16_t>{7});
  EXPECT_EQ(sound_cache[SOUND].lock, 200);  // one pin for the one heard voice
}

// A deleted owner's one-shot keeps its last place and is counted to its
// end; its loop ends with it.
TEST_F(Update, ADeletedOwnersVoiceKeepsItsLastPlace) {
  define(SOUND, {});
  define(OTHER_LOOP, {.file = "L.WAV", .flags = SOUND_LOOPS});
  sprite(7, PROP, 0, 3000);
  int32_t shot = play_sprite_sound(SOUND, 7);
  int32_t loop = play_sprite_sound(OTHER_LOOP, 7);
  update_positional_sounds();
  expect_levels(shot, 0, 149);
  forget_sprite_voices(7);
  sprite(7, PROP, 0, -3000);  // the slot taken by a new sprite
  update_positional_sounds();
  expect_levels(shot, 0, 149);
  EXPECT_EQ(owners(SOUND), std::vector<int16_t>{-1});
  EXPECT_EQ(sound_cache[OTHER_LOOP].playing, 0);
  EXPECT_EQ(mixer_has_voice(loop), 0);
  count_down(6);
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
}

TEST_F(Update, ExplosionsAndAmbientSpritesAreNeverStoppedForDistance) {
  define(9, {.file = "E.WAV"});
  define(SOUND, {});
  sprite(7, PROP, 1000, 0);
  sprite(20, AMBIENT_SOUND_PICTURE, 1000, 0);
  sprites[20].lotag = 10;
  sprites[20].hitag = 32767;
  sprite(21, AMBIENT_SOUND_PICTURE, 1000, 0);
  sprites[21].lotag = 1000;  // started by the mover's range test, not counted
  int32_t explosion = play_sprite_sound(9, 7);
  int32_t ambient = play_sprite_sound(SOUND, 20);
  int32_t other = play_sprite_sound(SOUND, 21);
  ASSERT_GT(explosion, 0);
  for (int16_t s : {7, 20, 21}) sprites[s].x = -34000;
  update_positional_sounds();
  expect_levels(explosion, 149, 149);  // capped at 6144
  EXPECT_EQ(mixer_has_voice(ambient), 1);
  EXPECT_EQ(mixer_has_voice(other), 1);
  EXPECT_EQ(ambient_sounds_started, 1);
  update_positional_sounds();
  EXPECT_EQ(ambient_sounds_started, 1);  // counted afresh each time
}

TEST_F(Update, ActiveCameraIsTheListener) {
  define(SOUND, {});
  sprite(7, PROP, 1000, 0);
  int32_t handle = play_sprite_sound(SOUND, 7);
  sprite(30, PROP, 1000, -3000);  // the camera, looking along x
  game_settings.active_camera = 30;
  update_positional_sounds();
  expect_levels(handle, 0, 149);  // the sound is on the camera's right
  game_settings.active_camera = -1;
  update_positional_sounds();
  expect_levels(handle, 149, 149);
}

TEST_F(Update, ViewedPlayersOwnVoiceStaysCentred) {
  define(SOUND, {.offset = -100});
  sprite(7, PLAYER_PICTURE, 0, 0);
  sprites[7].vel_y = 0;
  int32_t handle = play_sprite_sound(SOUND, 7);
  sprites[7].x = 20000;  // the view may be elsewhere; the player's own sounds stay with it
  update_positional_sounds();
  expect_levels(handle, 149, 149);
  EXPECT_EQ(mixer_has_voice(handle), 1);
}

// Evicted data is loaded again before the voice is moved; when the file is
// gone by then, the voice keeps its place this time.
TEST_F(Update, EvictedDataIsLoadedAgainBeforeThePlacing) {
  define(SOUND, {});
  sprite(7, PROP, 1000, 0);
  int32_t handle = play_sprite_sound(SOUND, 7);
  cache_remove_object(sound_cache[SOUND].data);
  ASSERT_EQ(sound_cache[SOUND].data, nullptr);
  sprites[7].x = 0;
  sprites[7].y = 3000;
  update_positional_sounds();
  EXPECT_NE(sound_cache[SOUND].data, nullptr);
  EXPECT_EQ(sound_cache[SOUND].lock, 200);
  expect_levels(handle, 0, 149);
  cache_remove_object(sound_cache[SOUND].data);
  std::remove(dir_.file("S.WAV").c_str());
  sprites[7].y = -3000;
  update_positional_sounds();
  expect_levels(handle, 0, 149);
  EXPECT_STREQ(quote_texts[113], "Sound S.WAV(#40) not found.");
}

}  // namespace
}  // namespace gstest
