/*
 * Checks how screenshot settings are read, how files are named and encoded, and then a whole shot
 * from palette and frame to a file on disk. Encoded bitmaps are read back with python3 and
 * ImageMagick, so the encoder is not judged by its own code. The last test works on state shared
 * by the process, namely the environment, the palette and the last frame shown, so the order of
 * its calls matters.
 */
#include "platform/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/present.h"
#include "platform_fixture.h"
#include "temp_dir.h"

using namespace tolmar;

// A size is taken whole or not at all: if either number is missing, zero, above 16384, too large
// to hold or followed by more text, both dimensions fall back to the frame's. A plus sign before a
// number is accepted, a space or minus is not.
TEST(Screenshot, SizeSwitch) {
  ShotSize frame{320, 200};
  struct Case {
    const char* text;
    size_t w, h;
  } cases[] = {
      {"640x480", 640, 480},   {"+640x+480", 640, 480}, {"640X480", 320, 200},  // capital X: the frame size
      {"640", 320, 200},       {"x480", 320, 200},      {"640x", 320, 200},     {"0x480", 320, 200},
      {"640x0", 320, 200},     {"16385x10", 320, 200},  {"10x16385", 320, 200}, {"16384x16384", 16384, 16384},
      {"640x480x2", 320, 200}, {" 640x480", 320, 200},  {"-640x480", 320, 200}, {"99999999999999999999x1", 320, 200},
  };
  for (const Case& c : cases) {
    ShotSize s = screenshot_size(std::string_view(c.text), frame);
    EXPECT_EQ(s.width, c.w) << c.text;
    EXPECT_EQ(s.height, c.h) << c.text;
  }
  EXPECT_EQ(screenshot_size(std::nullopt, frame).width, 320u);
}

// Text that is not a number gives the default of 2000, but 0 is a valid interval. The time is
// padded to seven digits, which is a minimum width, so the nine digits of 123456789 stay whole.
TEST(Screenshot, IntervalAndFileName) {
  EXPECT_EQ(screenshot_interval(std::nullopt), 2000u);
  EXPECT_EQ(screenshot_interval(""), 2000u);
  EXPECT_EQ(screenshot_interval("abc"), 2000u);
  EXPECT_EQ(screenshot_interval("+250"), 250u);
  EXPECT_EQ(screenshot_interval("0"), 0u);
  EXPECT_EQ(screenshot_file_name("out", 83500), "out/shot_0083500.bmp");
  EXPECT_EQ(screenshot_file_name("out", 0), "out/shot_0000000.bmp");
  EXPECT_EQ(screenshot_file_name("out", 123456789), "out/shot_123456789.bmp");
}

namespace {

// The header fields as an independent reader sees them.
std::string python_header(const std::string& path) {
  std::string out;
  // The format is little-endian without padding and covers 52 bytes, which with the two letters in
  // front makes the 54-byte header. The real file length is printed last, to compare with the size
  // the header states.
  testsupport::run_command(
      "python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
      "print(d[:2].decode(), *struct.unpack('<IIIIiiHHIIiiII', d[2:54]), len(d))\" " +
          path,
      &out);
  return out;
}

}  // namespace

TEST(Screenshot, BitmapLayoutReadBackByIndependentReaders) {
  testsupport::TempDir dir;
  struct Case {
    size_t w, h, row;
  } cases[] = {{640, 480, 1920}, {321, 3, 964}, {1, 1, 4}, {2, 2, 8}};
  // Rows are three bytes a pixel, rounded up to a multiple of four: width 321 needs 963 bytes and
  // takes 964, and width 1 takes 4.
  for (const Case& c : cases) {
    std::vector<uint32_t> pixels(c.w * c.h);
    // Scattered values make a swapped channel or misplaced row show up. The mask keeps 24 bits,
    // all that the file can hold.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    std::vector<uint8_t> bmp = encode_bmp24(pixels.data(), c.w, c.h);
    ASSERT_EQ(bmp.size(), 54 + c.h * c.row) << c.w;
    std::string path = dir.file("b" + std::to_string(c.w) + ".bmp");
    testsupport::write_file(path, bmp);
    std::ostringstream want;
    // The height is written as a positive number, which in a bitmap means that the bottom row is
    // stored first. The corner pixels checked below would be exchanged if the rows were written
    // the other way round.
    want << "BM " << bmp.size() << " 0 54 40 " << c.w << " " << c.h << " 1 24 0 " << c.h * c.row << " 2835 2835 0 0 "
         << bmp.size() << "\n";
    EXPECT_EQ(python_header(path), want.str());
    // The top-left and bottom-right pixels, as ImageMagick reads them.
    std::string out;
    testsupport::run_command("convert " + path + " -format '%[hex:p{0,0}] %[hex:p{" + std::to_string(c.w - 1) + "," +
                                 std::to_string(c.h - 1) + "}]' info:",
                             &out);
    char expect[32];
    std::snprintf(expect, sizeof expect, "%06X %06X", pixels.front(), pixels.back());
    EXPECT_EQ(out, expect) << c.w;
  }
}

// A real shot through the platform: named by the time, sized by the switch,
// with the palette's colours converted, and not repeated within the interval.
TEST(Screenshot, SeriesWritesBitmapsOfTheFrame) {
  ensure_platform();
  testsupport::TempDir dir;
  setenv("TOLMAR_SHOTS", dir.path().c_str(), 1);
  setenv("TOLMAR_SHOT_SIZE", "640x480", 1);
  // An interval this long leaves room for only one of the three possible shots below.
  setenv("TOLMAR_SHOT_MS", "100000", 1);
  std::vector<uint8_t> rgb(768, 0);
  // Palette parts run from 0 to 63, as in VGA hardware, three to an entry, so entry 1 starts at
  // index 3.
  rgb[3] = 63, rgb[4] = 32, rgb[5] = 1;  // entry 1
  rgb[6] = 5, rgb[7] = 50, rgb[8] = 62;  // entry 2
  std::vector<uint8_t> frame(320 * 200, 1);
  frame[0] = 2;
  platform_set_palette(0, 256, rgb.data());  // a palette upload takes the first shot
  platform_show_frame(frame.data(), 320, 320, 200);
  platform_show_frame(frame.data(), 320, 320, 200);
  unsetenv("TOLMAR_SHOTS");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().string());
  ASSERT_EQ(names.size(), 1u) << "one shot within the interval";
  EXPECT_EQ(std::filesystem::path(names[0]).filename().string().substr(0, 5), "shot_");
  // 54 header bytes plus 640 x 480 x 3 bytes of pixels.
  EXPECT_EQ(std::filesystem::file_size(names[0]), 921654u);
  std::string out;
  testsupport::run_command("identify -format '%w %h' " + names[0], &out);
  EXPECT_EQ(out, "640 480");
  // That shot was taken at the palette upload, before the frame was shown;
  // take one of the frame now.
  setenv("TOLMAR_SHOTS", dir.path().c_str(), 1);
  // With no interval the next present may take a shot at once. The old file is removed first so
  // that exactly one name is left to find.
  setenv("TOLMAR_SHOT_MS", "0", 1);
  std::filesystem::remove(names[0]);
  present_now();
  unsetenv("TOLMAR_SHOTS");
  names.clear();
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().string());
  ASSERT_EQ(names.size(), 1u);
  std::string pix;
  // Width doubles from 320 to 640, so output columns 0 and 1 show source column 0 and column 2
  // shows source column 1. The first two samples therefore have entry 2's colour and the third has
  // entry 1's.
  testsupport::run_command("convert " + names[0] + " -format '%[hex:p{0,0}] %[hex:p{1,1}] %[hex:p{2,0}]' info:",
                           &pix);
  char expect[64];
  std::snprintf(expect, sizeof expect, "%02X%02X%02X %02X%02X%02X %02X%02X%02X", vga_to_8bit(5), vga_to_8bit(50),
                vga_to_8bit(62), vga_to_8bit(5), vga_to_8bit(50), vga_to_8bit(62), vga_to_8bit(63), vga_to_8bit(32),
                vga_to_8bit(1));
  EXPECT_EQ(pix, expect);
  // The environment belongs to the whole process, so settings left here would reach later tests.
  unsetenv("TOLMAR_SHOT_SIZE");
  unsetenv("TOLMAR_SHOT_MS");
}
