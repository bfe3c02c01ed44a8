// The cut-scene player over the sample engine and archive: each frame on the
// screen is the generator's picture in the file's palette, at the type's
// pace, with the type's sounds; a typed key ends it and the parts of a
// sequence after it; a missing or one-record file shows nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "actors/sound_voices.h"
#include "runtime/bytes.h"
#include "runtime/grp.h"
#include "sample_cutscenes.h"
#include "sound/mixer.h"
#include "view/anm.h"
#include "view/cutscene_cues.h"
#include "view/cutscenes.h"
#include "engine/screen_tiles.h"
#include "view/screens.h"
#include "view/menu_services.h"
#include "view_fixture.h"

namespace {

using namespace tolmar;
using viewtest::ViewTest;

// What the player did, frame by frame.
struct Shown {
  int16_t tile;
  int32_t clock;
  bool picture_matches;
};

std::vector<Shown> SHOWN;
std::vector<int32_t> SOUNDS;
const sampledata::AnmPicture* EXPECTED = nullptr;  // the pictures of the scene playing
int32_t KEY_AT_FRAME = -1;                         // a key is typed once this many frames were shown

void draw_and_look(int32_t x, int32_t y, int32_t zoom, int16_t angle, int16_t tile, int8_t shade, uint8_t remap,
                   uint8_t flags, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2) {
  draw_screen_tile(x, y, zoom, angle, tile, shade, remap, flags, cx1, cy1, cx2, cy2);
  const sampledata::AnmPicture& want = EXPECTED[SHOWN.size()];
  bool same = true;
  for (int32_t row = 0; row < ANIM_HEIGHT && same; ++row)
    same = std::memcmp(frame_pixels + row_offset[row], want.data() + row * ANIM_WIDTH, ANIM_WIDTH) == 0;
  SHOWN.push_back({tile, game_clock.load(), same});
  if (static_cast<int32_t>(SHOWN.size()) == KEY_AT_FRAME) push_key_char('x');
}

int32_t hear_global(int32_t sound) {
  SOUNDS.push_back(sound);
  return 0;
}

class CutscenePlayer : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    SHOWN.clear();
    SOUNDS.clear();
    KEY_AT_FRAME = -1;
    flush_key_chars();
    set_screen_calls({&draw_and_look, nullptr, nullptr});
    MenuServices services{};
    // The clock moves while the player waits, as the timer would move it.
    services.receive_game_packets = [] { game_clock.fetch_add(1); };
    set_menu_services(services);
    SoundHearing hearing{};
    hearing.start_global_voice = &hear_global;
    set_sound_hearing(hearing);
  }

  void TearDown() override {
    set_menu_services({});
    set_sound_hearing({});
    flush_key_chars();
    ViewTest::TearDown();
  }

  // Plays the sample scene, checking each frame against its pictures.
  void play(const char* name, std::vector<sampledata::AnmPicture>* keep) {
    for (const sampledata::SampleCutscene& scene : sampledata::sample_cutscenes()) {
      if (std::strcmp(scene.name, name) != 0) continue;
      const sampledata::AnmMovie movie = sampledata::sample_cutscene_movie(scene);
      *keep = movie.frames;
      std::memcpy(palette_, movie.palette, sizeof palette_);
      EXPECTED = keep->data();
      play_cutscene(name, scene.type);
      return;
    }
    FAIL() << name;
  }

  uint8_t palette_[768] = {};
};

TEST_F(CutscenePlayer, TheLogoShowsEveryPictureAtItsPaceWithItsSounds) {
  std::vector<sampledata::AnmPicture> frames;
  const int32_t start = game_clock.load();
  play("logo.anm", &frames);
  ASSERT_EQ(SHOWN.size(), frames.size());
  for (size_t k = 0; k < SHOWN.size(); ++k) {
    EXPECT_EQ(SHOWN[k].tile, CUTSCENE_TILE_BASE - 5);
    EXPECT_TRUE(SHOWN[k].picture_matches) << "frame " << k + 1;
    // The first frame waits 10 counts, every next one the logo's 9.
    EXPECT_EQ(SHOWN[k].clock, start + 10 + 9 * static_cast<int32_t>(k)) << "frame " << k + 1;
  }
  EXPECT_EQ(SOUNDS, (std::vector<int32_t>{244, 14}));
  for (int32_t i = 0; i < 256; ++i) {
    EXPECT_EQ(display_palette[i][2], palette_[3 * i] >> 2) << i;
    EXPECT_EQ(display_palette[i][1], palette_[3 * i + 1] >> 2) << i;
    EXPECT_EQ(display_palette[i][0], palette_[3 * i + 2] >> 2) << i;
  }
  EXPECT_EQ(anim_loaded, 0);
  EXPECT_EQ(tile_lock[CUTSCENE_TILE_BASE - 5], 1);
}

TEST_F(CutscenePlayer, AKeyEndsTheLogoBeforeItsSecondSound) {
  std::vector<sampledata::AnmPicture> frames;
  KEY_AT_FRAME = 5;
  play("logo.anm", &frames);
  EXPECT_EQ(SHOWN.size(), 5u);
  EXPECT_EQ(SOUNDS, (std::vector<int32_t>{244}));
  // The key stays for the caller.
  EXPECT_TRUE(key_char_waiting());
}

TEST_F(CutscenePlayer, AKeyDuringTheFirstOpeningSkipsTheOtherTwo) {
  std::vector<sampledata::AnmPicture> frames;
  push_key_char('a');  // typed before: the first part empties the queue
  KEY_AT_FRAME = 3;
  play("vol41a.anm", &frames);
  EXPECT_EQ(SHOWN.size(), 3u);
  play("vol42a.anm", &frames);
  play("vol43a.anm", &frames);
  EXPECT_EQ(SHOWN.size(), 3u);
  EXPECT_EQ(SOUNDS, (std::vector<int32_t>{363}));
  // Without a key the second part plays whole.
  flush_key_chars();
  KEY_AT_FRAME = -1;
  SHOWN.clear();
  play("vol42a.anm", &frames);
  EXPECT_EQ(SHOWN.size(), frames.size());
}

TEST_F(CutscenePlayer, PlayedTwiceTheSameSceneKeepsItsBlock) {
  std::vector<sampledata::AnmPicture> frames;
  play("BRAXTEAM.ANM", &frames);
  const uint8_t* first = cutscene_block();
  ASSERT_NE(first, nullptr);
  SHOWN.clear();
  play("BRAXTEAM.ANM", &frames);
  EXPECT_EQ(cutscene_block(), first);
  EXPECT_EQ(SHOWN.size(), frames.size());
  for (const Shown& s : SHOWN) EXPECT_TRUE(s.picture_matches);
}

TEST_F(CutscenePlayer, MissingOneRecordAndDamagedFilesShowNothing) {
  play_cutscene("nothere.anm", 5);
  EXPECT_TRUE(SHOWN.empty());
  // Loose files in the working folder, as the group layer finds them.
  std::vector<uint8_t> bytes = sampledata::write_anm(sampledata::sample_cutscene_movie({"x", 4, 3}));
  std::vector<uint8_t> one = bytes;
  one[8] = 1;
  std::vector<uint8_t> bad = bytes;
  bad[ANIM_PAGES_OFFSET + 4] = 0xFF, bad[ANIM_PAGES_OFFSET + 5] = 0xFF;
  for (const auto& [name, data] : {std::pair{"one.anm", one}, std::pair{"bad.anm", bad}}) {
    FILE* f = std::fopen(file(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
    std::fclose(f);
    play_cutscene(name, 4);
    EXPECT_TRUE(SHOWN.empty()) << name;
    EXPECT_EQ(anim_loaded, 0) << name;
  }
}

// Each component moves by the floor of its distance times (step & 127) / 64.
TEST_F(CutscenePlayer, FadesMoveTheLocalPaletteByFlooredSteps) {
  std::vector<uint8_t> from(768, 11), want(768);
  for (int32_t i = 0; i < 256; ++i) want[3 * i] = 5, want[3 * i + 1] = 37, want[3 * i + 2] = 11;
  game_settings.gamma_level = 8;
  apply_brightness(2, want.data());
  uint8_t expected[256][4];
  std::memcpy(expected, display_palette, sizeof expected);
  std::memset(display_palette, 0, sizeof display_palette);
  players[local_player].screen_palette = from.data();
  fade_palette_toward(0, 63, 11, 128 + 32);
  EXPECT_EQ(std::memcmp(display_palette, expected, sizeof expected), 0);
  EXPECT_EQ(brightness_level, 2);
}

TEST(CutsceneCues, ListsByTypeAndEpisode) {
  struct Case {
    uint8_t type;
    int32_t episode, frame;
    std::vector<int16_t> sounds;
  };
  const std::vector<Case> cases = {
      {11, 0, 40, {384, 48}},        {10, 0, 50, {CUE_STOP_ALL}}, {3, 2, 102, {158, 69}},
      {1, 1, 124, {301}},            {0, 0, 1, {}},               {4, 1, 1, {}},
      {5, 0, 19, {14}},              {6, 0, 26, {366}},           {7, 3, 34, {21}},
      {9, 0, 10, {368}},             {8, 0, 35, {384}},           {5, 0, 18, {}},
  };
  for (const Case& c : cases) {
    const CutsceneCues cues = cutscene_cues(c.type, c.episode, c.frame);
    std::vector<int16_t> got(cues.sounds, cues.sounds + cues.count);
    EXPECT_EQ(got, c.sounds) << "type " << int{c.type} << " frame " << c.frame;
  }
}

TEST(CutsceneCues, FrameDelaysByTypeAndEpisode) {
  EXPECT_EQ(cutscene_frame_delay(5, 0), 9);
  EXPECT_EQ(cutscene_frame_delay(6, 1), 14);
  EXPECT_EQ(cutscene_frame_delay(7, 0), 18);
  EXPECT_EQ(cutscene_frame_delay(9, 1), 10);
  EXPECT_EQ(cutscene_frame_delay(10, 1), 14);
  EXPECT_EQ(cutscene_frame_delay(1, 1), 18);
  EXPECT_EQ(cutscene_frame_delay(8, 1), 18);
  EXPECT_EQ(cutscene_frame_delay(2, 2), 10);
  EXPECT_EQ(cutscene_frame_delay(11, 3), 10);
}

}  // namespace
