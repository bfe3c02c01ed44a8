// The cut-scene decoder on the generator's animations and on damaged ones:
// the pictures come back exactly, pages are found and loaded, and a bad
// file or record answers -1 without reading or writing out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "anm_writer.h"
#include "engine_fixture.h"
#include "runtime/bytes.h"
#include "runtime/grp.h"
#include "sample_cutscenes.h"
#include "view/anm.h"

namespace {

using namespace tolmar;
using sampledata::AnmMovie;
using sampledata::AnmPicture;

std::vector<uint8_t> stream(std::initializer_list<int> bytes) {
  std::vector<uint8_t> out;
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// A small movie of pictures that differ from frame to frame in several ways.
AnmMovie test_movie(int32_t frames) {
  AnmMovie movie;
  for (int32_t i = 0; i < 256; ++i) {
    movie.palette[3 * i] = static_cast<uint8_t>(i);
    movie.palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
    movie.palette[3 * i + 2] = static_cast<uint8_t>(i * 3);
  }
  for (int32_t f = 0; f < frames; ++f) {
    AnmPicture p(ANIM_IMAGE_BYTES);
    for (int32_t i = 0; i < ANIM_IMAGE_BYTES; ++i) p[i] = static_cast<uint8_t>(i / 640 + (i % 320 < 20 * f ? f : 0));
    for (int32_t i = 0; i < 300; ++i) p[(f * 1777 + i * 97) % ANIM_IMAGE_BYTES] = static_cast<uint8_t>(i + f);
    movie.frames.push_back(p);
  }
  return movie;
}

class AnmDecoder : public enginetest::EngineTest {
 protected:
  void TearDown() override {
    free_anm();
    EngineTest::TearDown();
  }

  // Loads the file into the state; the bytes are kept in `file_`.
  int32_t load(std::vector<uint8_t> bytes) {
    file_ = std::move(bytes);
    return load_anm(state_.get(), file_.data(), static_cast<int32_t>(file_.size()));
  }

  std::vector<uint8_t> sample_member(const char* name) {
    std::vector<uint8_t> out;
    const int32_t handle = group_open_file(name, 1);
    if (handle < 0) return out;
    out.resize(static_cast<size_t>(group_file_length(handle)));
    const int32_t got = group_read(handle, out.data(), static_cast<int32_t>(out.size()));
    group_close_file(handle);
    if (got != static_cast<int32_t>(out.size())) out.clear();
    return out;
  }

  void expect_frames(const AnmMovie& movie, const char* what) {
    ASSERT_EQ(NumFrames(), movie.frames.size() + 1) << what;
    ASSERT_EQ(std::memcmp(GetPalette(), movie.palette, sizeof movie.palette), 0) << what;
    // Forward by delta, then back to the start and a jump forward.
    const size_t n = movie.frames.size();
    std::vector<size_t> order;
    for (size_t k = 1; k <= n; ++k) order.push_back(k);
    order.push_back(1);
    order.push_back(n);
    order.push_back(n / 2 + 1);
    for (size_t k : order) {
      const uint8_t* image = DrawFrame(static_cast<uint16_t>(k));
      ASSERT_NE(image, nullptr) << what << " frame " << k;
      ASSERT_EQ(std::memcmp(image, movie.frames[k - 1].data(), ANIM_IMAGE_BYTES), 0) << what << " frame " << k;
    }
  }

  std::unique_ptr<AnimState> state_ = std::make_unique<AnimState>();
  std::vector<uint8_t> file_;
};

TEST_F(AnmDecoder, SampleCutscenesDecodeToTheGeneratorsPictures) {
  add_sample_archive();
  for (const sampledata::SampleCutscene& scene : sampledata::sample_cutscenes()) {
    ASSERT_EQ(load(sample_member(scene.name)), 0) << scene.name;
    expect_frames(sampledata::sample_cutscene_movie(scene), scene.name);
  }
}

TEST_F(AnmDecoder, MoviesOverSeveralPagesDecodeWhateverOrderFramesAreAskedIn) {
  const AnmMovie movie = test_movie(9);
  const std::vector<uint8_t> bytes = sampledata::write_anm(movie, 3);
  ASSERT_EQ(read_u16le(bytes.data() + 6), 4);  // ten records, three a page
  ASSERT_EQ(load(bytes), 0);
  EXPECT_EQ(findpage(0), 0);
  EXPECT_EQ(findpage(5), 1);
  EXPECT_EQ(findpage(9), 3);
  EXPECT_EQ(findpage(10), 4);  // none: the page count
  expect_frames(movie, "four pages");
}

TEST_F(AnmDecoder, EachCodeOfTheStreamDoesExactlyWhatItSays) {
  struct Case {
    const char* what;
    std::vector<uint8_t> codes;
    int32_t at;  // where the check starts
    std::vector<uint8_t> expected;
  };
  const std::vector<Case> cases = {
      {"copy", stream({3, 7, 8, 9, 128, 0, 0}), 0, stream({7, 8, 9, 0})},
      {"short run", stream({0, 5, 4, 128, 0, 0}), 0, stream({4, 4, 4, 4, 4, 0})},
      {"short skip", stream({130, 1, 6, 128, 0, 0}), 0, stream({0, 0, 6, 0})},
      {"long skip", stream({128, 0x2C, 0x01, 1, 5, 128, 0, 0}), 299, stream({0, 5, 0})},
      {"long copy", stream({128, 0x02, 0x80, 3, 4, 128, 0, 0}), 0, stream({3, 4, 0})},
      {"long run low bits", stream({128, 0x03, 0xC0, 9, 128, 0, 0}), 0, stream({9, 9, 9, 0})},
      {"up to the last byte", stream({128, 0xFF, 0x7F, 128, 0xFF, 0x79, 2, 1, 2, 128, 0, 0}), 63998, stream({1, 2})},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image(ANIM_IMAGE_BYTES, 0);
    ASSERT_EQ(expand_anm_runs(c.codes.data(), static_cast<int32_t>(c.codes.size()), image.data()), 0) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(image[c.at + i], c.expected[i]) << c.what << " byte " << i;
  }
}

TEST_F(AnmDecoder, ABadStreamAnswersMinusOneAndNeverWritesPastTheImage) {
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"no end code", stream({2, 1, 1})},
      {"copy cut short", stream({5, 1, 1})},
      {"run cut short", stream({0, 5})},
      {"long code cut short", stream({128, 0})},
      {"run of nothing", stream({0, 0, 7, 128, 0, 0})},
      {"long copy of nothing", stream({128, 0x00, 0x80, 128, 0, 0})},
      {"long run of nothing", stream({128, 0x00, 0xC0, 7, 128, 0, 0})},
      {"run past the image", stream({128, 0xFF, 0x7F, 128, 0xFF, 0x79, 0, 3, 1, 128, 0, 0})},
      {"copy past the image", stream({128, 0xFF, 0x7F, 128, 0x00, 0x7A, 2, 1, 1, 128, 0, 0})},
  };
  for (const auto& [what, codes] : cases) {
    // The image is exactly 64,000 bytes on the heap: a write past it is a
    // sanitizer report.
    auto image = std::make_unique<uint8_t[]>(ANIM_IMAGE_BYTES);
    EXPECT_EQ(expand_anm_runs(codes.data(), static_cast<int32_t>(codes.size()), image.get()), -1) << what;
  }
}

TEST_F(AnmDecoder, DamagedFilesAreRefusedOrEndAtTheBadRecord) {
  const std::vector<uint8_t> good = sampledata::write_anm(test_movie(4), 2);
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
    bool loads;
  };
  const std::vector<Case> cases = {
      {"shorter than its tables", [](std::vector<uint8_t>& f) { f.resize(2000); }, false},
      {"more pages than the table", [](std::vector<uint8_t>& f) { f[6] = 1, f[7] = 1; }, false},
      {"more records than frames", [](std::vector<uint8_t>& f) { f[10] = 2; }, false},
      {"a page past the end", [](std::vector<uint8_t>& f) { f.resize(ANIM_PAGES_OFFSET + ANIM_PAGE_BYTES + 4); }, true},
      {"a page longer than the file",
       [](std::vector<uint8_t>& f) { f[ANIM_PAGES_OFFSET + 4] = 0xFF, f[ANIM_PAGES_OFFSET + 5] = 0xFF; }, true},
      {"sizes beyond the page", [](std::vector<uint8_t>& f) { f[ANIM_PAGES_OFFSET + 8] = 0xFF, f[ANIM_PAGES_OFFSET + 9] = 0x7F; }, true},
      {"a page table that lies", [](std::vector<uint8_t>& f) { f[ANIM_PAGE_TABLE_OFFSET + 2] = 9; }, true},
      {"extra data past the page",
       [](std::vector<uint8_t>& f) {
         const size_t record = ANIM_PAGES_OFFSET + 8 + 4;
         f[record + 1] = 1, f[record + 2] = 0xFF, f[record + 3] = 0xFF;
       },
       true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    // A copy of exactly the file's length: a read past it is a sanitizer report.
    ASSERT_EQ(load(bytes) == 0, c.loads) << c.what;
    if (!c.loads) {
      EXPECT_EQ(anim_loaded, 0) << c.what;
      continue;
    }
    bool ended = false;
    for (uint16_t k = 1; k < NumFrames() && !ended; ++k) ended = DrawFrame(k) == nullptr;
    EXPECT_TRUE(ended) << c.what;
  }
}

// An outside decoder of the format reads the generator's files as the same
// pictures in the same colours (and one more: the last record's way back to
// the first picture).
TEST_F(AnmDecoder, AnOutsideDecoderSeesTheSamePictures) {
  if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  add_sample_archive();
  const auto& scenes = sampledata::sample_cutscenes();
  // One run of the decoder over every file: its start-up is most of its time.
  std::string inputs, outputs;
  for (size_t s = 0; s < scenes.size(); ++s) {
    const std::vector<uint8_t> bytes = sample_member(scenes[s].name);
    const std::string in = file("scene" + std::to_string(s) + ".anm");
    FILE* f = std::fopen(in.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    inputs += " -i " + in;
    outputs += " -map " + std::to_string(s) + " -f rawvideo -pix_fmt rgb24 " + file("scene" + std::to_string(s) + ".rgb");
  }
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y" + inputs + outputs;
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (size_t s = 0; s < scenes.size(); ++s) {
    const sampledata::SampleCutscene& scene = scenes[s];
    std::vector<uint8_t> rgb(static_cast<size_t>(ANIM_IMAGE_BYTES) * 3 * (scene.frames + 1) + 1);
    FILE* f = std::fopen(file("scene" + std::to_string(s) + ".rgb").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const size_t got = std::fread(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
    ASSERT_EQ(got, rgb.size() - 1) << scene.name;
    const AnmMovie movie = sampledata::sample_cutscene_movie(scene);
    std::vector<uint8_t> expected(static_cast<size_t>(ANIM_IMAGE_BYTES) * 3);
    for (int32_t k = 0; k <= scene.frames; ++k) {
      const AnmPicture& want = movie.frames[k % scene.frames];
      for (int32_t i = 0; i < ANIM_IMAGE_BYTES; ++i)
        for (int32_t c = 0; c < 3; ++c) expected[3 * i + c] = movie.palette[3 * want[i] + c];
      const uint8_t* seen = rgb.data() + static_cast<size_t>(k) * expected.size();
      EXPECT_EQ(std::memcmp(seen, expected.data(), expected.size()), 0) << scene.name << " picture " << k;
    }
  }
}

TEST_F(AnmDecoder, EntriesBeforeAFileIsSetUpEndTheProgram) {
  free_anm();
  EXPECT_DEATH(DrawFrame(1), "RORAROZ_DrawFrame: Anim has not been initialized");
  EXPECT_DEATH(findpage(1), "RORAROZ_findpage: Anim has not been initialized");
}

// The title's logo is a picture: its last frame, once the name stands, has
// many colours that change often along its rows, and only its sky's rows are
// one colour from end to end; the other scenes' bands and stripes have a
// dozen colours, more than half their rows plain and few changes.
TEST(SampleLogo, ItsLastFrameIsAPictureNotBands) {
  const auto& scenes = sampledata::sample_cutscenes();
  const auto logo = std::find_if(scenes.begin(), scenes.end(),
                                 [](const sampledata::SampleCutscene& s) { return std::strcmp(s.name, "logo.anm") == 0; });
  ASSERT_NE(logo, scenes.end());
  const AnmPicture frame = sampledata::sample_cutscene_movie(*logo).frames.back();
  constexpr int32_t W = 320, H = 200;
  const std::set<uint8_t> colours(frame.begin(), frame.end());
  EXPECT_GE(colours.size(), 64u);
  int32_t plain_rows = 0, changes = 0;
  for (int32_t y = 0; y < H; ++y) {
    int32_t row_changes = 0;
    for (int32_t x = 1; x < W; ++x) row_changes += frame[y * W + x] != frame[y * W + x - 1];
    plain_rows += row_changes == 0;
    changes += row_changes;
  }
  EXPECT_LT(plain_rows, H * 2 / 5);
  EXPECT_GE(changes, 2000);
}

}  // namespace
