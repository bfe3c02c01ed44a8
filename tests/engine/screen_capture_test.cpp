/*
 * Saves frames with capture_screen_pcx and checks the resulting PCX files, both byte by byte and
 * through ImageMagick's convert as a second reader. Each test starts the engine, fills
 * frame_pixels, captures and then reads the file back from the fixture's folder. The file number
 * comes from the global capture_number, which moves on after a success and must stay put after a
 * failure. The later tests cover names already taken, names that cannot be used and a write that
 * is cut short.
 */
#include "engine/screen_capture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/palette.h"
#include "engine/video.h"
#include "engine_fixture.h"
#include "temp_dir.h"

using namespace tolmar;
using enginetest::EngineTest;

namespace {

class ScreenCapture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The counter outlives a test, so without this reset the first capture would not be
    // brax0000.pcx.
    capture_number = 0;
  }

  // The name is a fresh writable array because capture_screen_pcx writes the chosen digits into
  // it.
  int32_t capture() {
    char name[] = "brax0000.pcx";
    return capture_screen_pcx(name, 0);
  }

  std::vector<uint8_t> read(const std::string& name) { return testsupport::read_file(file(name)); }

  // The frame as red, green, blue bytes through the display palette.
  std::vector<uint8_t> frame_rgb() const {
    // Palette entries are held blue, green, red, hence the order 2, 1, 0. The shift by 2 turns a
    // component of 63 into 252, as in the saved file.
    std::vector<uint8_t> rgb;
    for (int32_t y = 0; y < frame_height; ++y)
      for (int32_t x = 0; x < frame_width; ++x) {
        const uint8_t* e = display_palette[frame_pixels[row_offset[y] + x]];
        rgb.insert(rgb.end(), {static_cast<uint8_t>(e[2] << 2), static_cast<uint8_t>(e[1] << 2),
                               static_cast<uint8_t>(e[0] << 2)});
      }
    return rgb;
  }

  // The picture as an independent reader decodes it.
  std::vector<uint8_t> decoded_rgb(const std::string& name) {
    std::string out = file(name + ".rgb");
    // Writes raw pixels at one byte per channel, the same layout as frame_rgb(), so the two
    // vectors compare directly.
    int status = testsupport::run_command("convert '" + file(name) + "' -depth 8 rgb:'" + out + "'");
    EXPECT_EQ(status, 0);
    // With no output file the result is empty, which makes the comparison fail instead of reading
    // a missing file.
    return testsupport::file_exists(out) ? testsupport::read_file(out) : std::vector<uint8_t>{};
  }

  // Mixes short runs with changing pixels: columns 0 to 2, 21 to 23 and so on hold 200, which
  // needs a run mark, while the others step by 13 from one pixel to the next.
  void fill_pattern() {
    for (int32_t y = 0; y < frame_height; ++y)
      for (int32_t x = 0; x < frame_width; ++x)
        frame_pixels[row_offset[y] + x] = static_cast<uint8_t>(x / 3 % 7 == 0 ? 200 : (x * 13 + y * 7) & 255);
  }
};

}  // namespace

TEST_F(ScreenCapture, OneColourFrameEncodesAsRunsOf63AndTheRest) {
  start_sample_engine(2, 320, 200);
  std::memset(frame_pixels, 7, 64000);
  ASSERT_EQ(capture(), 0);
  std::vector<uint8_t> f = read("brax0000.pcx");
  // A run byte is 192 plus the length, at most 63. Five runs of 63 cover 315 pixels and 197 covers
  // the last 5. Runs end with the row, so every row has these 12 bytes.
  const std::vector<uint8_t> row = {255, 7, 255, 7, 255, 7, 255, 7, 255, 7, 197, 7};
  // Header, rows, then a marker byte with 768 palette bytes: 128 + 2400 + 769 = 3297.
  ASSERT_EQ(f.size(), 128 + 200 * row.size() + 769);
  EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 4), (std::vector<uint8_t>{10, 5, 1, 8}));
  // Header words have the low byte first. The right and bottom edges are inclusive, so 320 x 200
  // gives 319 and 199.
  EXPECT_EQ(f[8] | f[9] << 8, 319);
  EXPECT_EQ(f[10] | f[11] << 8, 199);
  EXPECT_EQ(f[12] | f[13] << 8, 320);
  EXPECT_EQ(f[14] | f[15] << 8, 200);
  EXPECT_EQ(f[16 + 3 * 15], 120);
  EXPECT_EQ(f[65], 1);
  EXPECT_EQ(f[66] | f[67] << 8, 320);
  for (int32_t y = 0; y < 200; ++y)
    ASSERT_TRUE(std::equal(row.begin(), row.end(), f.begin() + 128 + y * row.size())) << y;
  size_t palette_at = f.size() - 768;
  EXPECT_EQ(f[palette_at - 1], 12);
  for (int32_t c = 0; c < 256; ++c) {
    EXPECT_EQ(f[palette_at + 3 * c], display_palette[c][2] << 2) << c;
    EXPECT_EQ(f[palette_at + 3 * c + 2], display_palette[c][0] << 2) << c;
  }
}

TEST_F(ScreenCapture, SinglePixelsAtAndBelowTheRunMark) {
  start_sample_engine(1, 2, 1);
  // 200 is at least 192 and would read as a run mark, so it is stored as a run of one: 193, 200.
  // 191 is just below and stands alone.
  frame_pixels[0] = 200;
  frame_pixels[1] = 191;
  ASSERT_EQ(capture(), 0);
  std::vector<uint8_t> f = read("brax0000.pcx");
  ASSERT_EQ(f.size(), 128u + 3 + 769);
  EXPECT_EQ(f[128], 193);
  EXPECT_EQ(f[129], 200);
  EXPECT_EQ(f[130], 191);
}

TEST_F(ScreenCapture, IndependentReaderSeesTheFrameForEvenAndOddWidths) {
  start_sample_engine(2, 320, 200);
  fill_pattern();
  ASSERT_EQ(capture(), 0);
  EXPECT_EQ(decoded_rgb("brax0000.pcx"), frame_rgb());

  // The mode changes but the counter does not restart, so this capture is number 1.
  ASSERT_EQ(set_video_mode(1, 77, 31), 0);
  fill_pattern();
  ASSERT_EQ(capture(), 0);
  std::vector<uint8_t> f = read("brax0001.pcx");
  EXPECT_EQ(f[66] | f[67] << 8, 78) << "odd widths are padded to an even line";
  EXPECT_EQ(decoded_rgb("brax0001.pcx"), frame_rgb());
}

TEST_F(ScreenCapture, NextFreeNumberNeverOverwrites) {
  start_sample_engine(2, 320, 200);
  testsupport::write_text(file("brax0001.pcx"), "keep me");
  // The upper-case name also counts as taken, so the search from 1 passes both 1 and 2 and settles
  // on 3.
  testsupport::write_text(file("BRAX0002.PCX"), "and me");
  char name[] = "brax0000.pcx";
  ASSERT_EQ(capture_screen_pcx(name, 0), 0);
  EXPECT_STREQ(name, "brax0000.pcx");
  ASSERT_EQ(capture_screen_pcx(name, 0), 0);
  EXPECT_STREQ(name, "brax0003.pcx");
  EXPECT_EQ(capture_number, 4);
  EXPECT_EQ(testsupport::read_text(file("brax0001.pcx")), "keep me");
  EXPECT_EQ(testsupport::read_text(file("BRAX0002.PCX")), "and me");
  EXPECT_TRUE(testsupport::file_exists(file("brax0003.pcx")));

  // Four digits end at 9999. With that taken the capture fails and does not wrap round to 0.
  capture_number = 9999;
  testsupport::write_text(file("brax9999.pcx"), "taken");
  EXPECT_EQ(capture(), -1);
  EXPECT_EQ(capture_number, 9999);
  EXPECT_EQ(testsupport::read_text(file("brax9999.pcx")), "taken");
}

TEST_F(ScreenCapture, FailuresLeaveTheCounter) {
  char short_name[] = "brx.pcx";
  EXPECT_EQ(capture_screen_pcx(short_name, 0), -1) << "no frame yet";
  // With a frame in place, only the name can make the same call fail: it is too short for the
  // digits.
  start_sample_engine(2, 320, 200);
  EXPECT_EQ(capture_screen_pcx(short_name, 0), -1);
  char in_missing_folder[] = "nod/0000.pcx";
  EXPECT_EQ(capture_screen_pcx(in_missing_folder, 0), -1);
  EXPECT_EQ(capture_number, 0);

  // A write that falls short (a full disk): no file is left, not even the
  // temporary one, and the counter stays.
  fill_pattern();
  // The limit is set in a child process so that it does not bind the rest of the test run.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills the process at the size limit. Ignored, it lets the write
    // return an error that the capture can handle.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{5000, 5000};
    setrlimit(RLIMIT_FSIZE, &limit);
    int32_t result = capture();
    // Leaves without running the test framework's exit code in the child; the verdict travels in
    // the exit status.
    _exit(result == -1 && capture_number == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(file("")))
    if (entry.path().filename().string().starts_with("brax")) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{});
}
