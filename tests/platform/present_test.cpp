/*
 * Checks how a game frame reaches the window: the size of the 4:3 picture, colour conversion,
 * scaling and overlay drawing, and then the same path through a window surface on SDL's dummy
 * driver. The scaling tests call compose_frame_picture on buffers of their own. The tests that go
 * through ensure_platform share one platform state and window, so those that resize the window put
 * it back to 1024 x 768. Overlay and prompt lines are shared too and are cleared after use.
 */
#include "platform/present.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "overlay/hud.h"
#include "overlay/overlay.h"
#include "platform/compose.h"
#include "platform_fixture.h"

using namespace tolmar;

TEST(Present, LetterboxIsCentredFourThree) {
  // The picture is the largest 4:3 area that fits: 1920 x 1080 is bound by its height, 1080 x 4 /
  // 3 = 1440, leaving 480 / 2 = 240 on the left. Divisions round down, so at 641 x 480 the spare
  // column falls on the right, and at 1 x 1 the height becomes 0.
  struct Case {
    size_t w, h, x, y, pw, ph;
  } cases[] = {
      {1920, 1080, 240, 0, 1440, 1080}, {1024, 768, 0, 0, 1024, 768}, {800, 800, 0, 100, 800, 600},
      {1, 1, 0, 0, 1, 0},  // no picture: the surface stays black
      {641, 480, 0, 0, 640, 480},
  };
  for (const Case& c : cases) {
    PictureArea a = letterbox_area(c.w, c.h);
    EXPECT_EQ(a.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(a.y, c.y) << c.w << "x" << c.h;
    EXPECT_EQ(a.width, c.pw) << c.w << "x" << c.h;
    EXPECT_EQ(a.height, c.ph) << c.w << "x" << c.h;
  }
}

// Six-bit values scale by 255 / 63 and round: 32 gives 129.52 and so 130. Values of 64 and above
// give 255.
TEST(Present, VgaComponentsConvertRoundedAndClamped) {
  struct Case {
    uint8_t in;
    uint32_t out;
  } cases[] = {{0, 0}, {1, 4}, {32, 130}, {62, 251}, {63, 255}, {64, 255}, {255, 255}};
  for (const Case& c : cases) EXPECT_EQ(vga_to_8bit(c.in), c.out) << int(c.in);
}

// A 2 x 2 frame scaled into 4 x 3 picks source pixels by floor(x * fw / w).
TEST(Present, ComposeSamplesNearestAndRejectsShortFrames) {
  std::array<uint32_t, 256> palette{};
  palette[1] = 0x110000, palette[2] = 0x002200, palette[3] = 0x000033, palette[4] = 0x444444;
  std::vector<uint8_t> frame{1, 2, 3, 4};
  std::vector<uint32_t> pixels(6 * 4, 0xABCDEF);
  PictureView pic{pixels.data(), pixels.size(), 6, 4};
  // The 4 x 3 area at (1, 1) leaves a border of one pixel that must keep its old value. Picture
  // rows 0, 1 and 2 take source rows 0, 0 and 1.
  ASSERT_TRUE(compose_frame_picture({frame.data(), frame.size(), 2, 2, &palette}, pic, {1, 1, 4, 3}));
  std::vector<uint32_t> expected = {
      0xABCDEF, 0xABCDEF, 0xABCDEF, 0xABCDEF, 0xABCDEF, 0xABCDEF,  //
      0xABCDEF, 0x110000, 0x110000, 0x002200, 0x002200, 0xABCDEF,  //
      0xABCDEF, 0x110000, 0x110000, 0x002200, 0x002200, 0xABCDEF,  //
      0xABCDEF, 0x000033, 0x000033, 0x444444, 0x444444, 0xABCDEF,
  };
  EXPECT_EQ(pixels, expected);
  // A frame shorter than its size draws nothing.
  std::vector<uint32_t> untouched(pixels.size(), 7);
  PictureView pic2{untouched.data(), untouched.size(), 6, 4};
  // Three bytes are too few for 2 x 2, and an area of height 0 has nothing to fill; both return
  // false with the pixels unchanged.
  EXPECT_FALSE(compose_frame_picture({frame.data(), 3, 2, 2, &palette}, pic2, {0, 0, 4, 3}));
  EXPECT_FALSE(compose_frame_picture({frame.data(), 4, 2, 2, &palette}, pic2, {0, 0, 4, 0}));
  EXPECT_EQ(untouched, std::vector<uint32_t>(pixels.size(), 7));
}

TEST(Present, OverlayCellsDarkenOrPaintThePicture) {
  OverlayFont font;
  for (int ch = 33; ch <= 126; ++ch) font.glyphs.push_back({4, 4, std::vector<uint8_t>(16, 9)});
  font.colours[9] = 0x00FF00;
  install_overlay_font(font);
  // The box is the 100 wide text plus 6 on each side, centred: (320 - 112) / 2 = 104. The text
  // therefore starts at column 110 of the 320 x 200 frame. Each frame cell covers 2 x 2 window
  // pixels, so the checks below double their coordinates: (105, 175) is margin and (111, 179) is
  // glyph.
  ASSERT_TRUE(set_overlay_lines({"AAAAAAAAAAAAAAAAAAAAAAAAA"}));  // 100 wide: box 104..215, 173..190
  std::array<uint32_t, 256> palette{};
  palette[5] = 0xFFFFFF;
  std::vector<uint8_t> frame(320 * 200, 5);
  std::vector<uint32_t> pixels(640 * 400);
  PictureView pic{pixels.data(), pixels.size(), 640, 400};
  ASSERT_TRUE(compose_frame_picture({frame.data(), frame.size(), 320, 200, &palette}, pic, {0, 0, 640, 400}));
  EXPECT_EQ(pixels[0], 0xFFFFFFu);
  EXPECT_EQ(pixels[175 * 2 * 640 + 105 * 2], 0x3F3F3Fu + 0x080000u);  // darkened: a quarter, plus 8 red
  EXPECT_EQ(pixels[179 * 2 * 640 + 111 * 2], 0x00FF00u);              // a glyph cell
  EXPECT_EQ(pixels[179 * 2 * 640 + 111 * 2 + 1], 0x00FF00u);          // both window pixels of the cell
  ASSERT_TRUE(set_overlay_lines({}));
}

TEST(Present, DisplayLineForEachOfTheFirstSixPeriods) {
  DisplayStats stats;
  auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  using std::chrono::milliseconds;
  EXPECT_FALSE(stats.count(true, t0));
  for (int i = 1; i < 611; ++i) EXPECT_FALSE(stats.count(true, t0 + milliseconds(i)));
  // One frame at t0, 610 in the loop and this one make 612; 10.4 s is printed as 10.
  EXPECT_EQ(stats.count(true, t0 + milliseconds(10400)), "display: 612 frames shown in 10 s");
  auto t = t0 + milliseconds(10400);
  EXPECT_FALSE(stats.count(false, t + milliseconds(100)));
  // The count starts over after each report, so the earlier 612 are gone. 10.6 s rounds up to 11.
  EXPECT_EQ(stats.count(true, t + milliseconds(10600)), "display: 1 frames shown in 11 s, 1 failed");
  t += milliseconds(10600);
  for (int period = 3; period <= 6; ++period) {
    t += std::chrono::seconds(10);
    EXPECT_TRUE(stats.count(true, t)) << period;
  }
  t += std::chrono::seconds(10);
  EXPECT_FALSE(stats.count(true, t)) << "the seventh period is silent";
}

TEST(Present, PaletteUploadWritesOnlyUpToEntry255) {
  PlatformState& state = ensure_platform();
  state.palette.fill(0x123456);
  std::vector<uint8_t> rgb(30);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(32 + i);
  // Ten entries from 250 would run to 259; only the six up to 255 are written, from the source
  // values 32 to 49.
  platform_set_palette(250, 10, rgb.data());
  EXPECT_EQ(state.palette[249], 0x123456u);
  EXPECT_EQ(state.palette[250], vga_to_8bit(32) << 16 | vga_to_8bit(33) << 8 | vga_to_8bit(34));
  EXPECT_EQ(state.palette[255], vga_to_8bit(47) << 16 | vga_to_8bit(48) << 8 | vga_to_8bit(49));
  // A count of 0 and a start outside 0 to 255 leave entry 0 untouched.
  platform_set_palette(0, 0, rgb.data());
  platform_set_palette(-1, 5, rgb.data());
  platform_set_palette(256, 5, rgb.data());
  EXPECT_EQ(state.palette[0], 0x123456u);
  uint32_t words[256];
  for (uint32_t i = 0; i < 256; ++i) words[i] = i * 0x010101;
  set_palette_words(words);
  EXPECT_EQ(state.palette[200], 200u * 0x010101);
}

// Against the plain rule, out(x, y) = palette[frame(x * fw / w, y * fh / h)],
// for sizes that repeat rows and columns, drop them, and leave odd widths.
TEST(Present, ComposeMatchesNearestRuleAtEverySize) {
  std::array<uint32_t, 256> palette{};
  // The factor is odd, so all 256 entries differ and a wrong palette index cannot give the right
  // colour.
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010203u & 0xFFFFFFu;
  struct Case {
    size_t fw, fh, w, h;
  } cases[] = {{320, 200, 1440, 1080}, {1600, 1200, 1440, 1080}, {7, 5, 3, 11}, {5, 9, 13, 2}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> frame(c.fw * c.fh);
    // At 320 wide, i * 37 alone would repeat every fourth row, as 320 x 37 is 64 modulo 256.
    // Adding the row number keeps nearby rows apart, so a wrong row shows up.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 37 + i / c.fw);
    const size_t pw = c.w + 3, ph = c.h + 2;
    std::vector<uint32_t> pixels(pw * ph, 0xABCDEF);
    PictureView pic{pixels.data(), pixels.size(), pw, ph};
    ASSERT_TRUE(compose_frame_picture({frame.data(), frame.size(), c.fw, c.fh, &palette}, pic, {2, 1, c.w, c.h}));
    size_t wrong = 0;
    for (size_t y = 0; y < ph; ++y) {
      for (size_t x = 0; x < pw; ++x) {
        bool inside = x >= 2 && x < 2 + c.w && y >= 1 && y < 1 + c.h;
        // The row is rounded down before it is multiplied by the frame width; multiplying first
        // could give an index in the middle of a row.
        uint32_t want = inside ? palette[frame[(y - 1) * c.fh / c.h * c.fw + (x - 2) * c.fw / c.w]] : 0xABCDEF;
        wrong += pixels[y * pw + x] != want;
      }
    }
    EXPECT_EQ(wrong, 0u) << c.fw << "x" << c.fh << " into " << c.w << "x" << c.h;
  }
}

// The bars are left alone from frame to frame, but come back black after an
// overlay drew over them and after the picture moves.
TEST(Present, LetterboxBarsComeBackBlack) {
  PlatformState& state = ensure_platform();
  ASSERT_TRUE(state.window);
  SDL_SetWindowSize(state.window, 1920, 1080);
  uint32_t words[256] = {};
  words[1] = 0xFF8000;
  set_palette_words(words);
  std::vector<uint8_t> frame(320 * 200, 1);
  auto bar_pixels_lit = [&] {
    // Fetched on each call, because resizing the window makes SDL's earlier surface invalid.
    SDL_Surface* s = SDL_GetWindowSurface(state.window);
    size_t lit = 0;
    const auto* p = static_cast<const Uint8*>(s->pixels);
    const PictureArea area = letterbox_area(static_cast<size_t>(s->w), static_cast<size_t>(s->h));
    for (int y = 0; y < s->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(p + y * s->pitch);
      for (int x = 0; x < s->w; ++x) {
        bool inside = static_cast<size_t>(x) >= area.x && static_cast<size_t>(x) < area.x + area.width &&
                      static_cast<size_t>(y) >= area.y && static_cast<size_t>(y) < area.y + area.height;
        lit += !inside && (row[x] & 0xFFFFFF) != 0;
      }
    }
    return lit;
  };
  // A prompt line wider than the picture reaches into both bars.
  set_prompt_lines({{std::string(400, 'W'), 0xFFFFFF}});
  platform_show_frame(frame.data(), 320, 320, 200);
  EXPECT_GT(bar_pixels_lit(), 0u);
  set_prompt_lines({});
  platform_show_frame(frame.data(), 320, 320, 200);
  EXPECT_EQ(bar_pixels_lit(), 0u);
  // A narrower window: the picture moves, the old picture's edge is cleared.
  SDL_SetWindowSize(state.window, 1700, 1080);
  // The left edge goes from 240 to 130, so columns 1570 to 1679 turn from picture into bar.
  platform_show_frame(frame.data(), 320, 320, 200);
  EXPECT_EQ(bar_pixels_lit(), 0u);
  SDL_SetWindowSize(state.window, 1024, 768);
}

// The whole path on the dummy driver: a 1920 x 1080 window shows a 320 x 200
// frame as a 1440 x 1080 picture at x 240 with black bars.
TEST(Present, WindowSurfaceShowsTheLetterboxedFrame) {
  PlatformState& state = ensure_platform();
  ASSERT_TRUE(state.window);
  SDL_SetWindowSize(state.window, 1920, 1080);
  uint32_t words[256] = {};
  words[1] = 0xFF8000;
  words[2] = 0x0080FF;
  set_palette_words(words);
  std::vector<uint8_t> frame(320 * 200, 1);
  for (size_t y = 0; y < 200; ++y) frame[y * 320 + 319] = 2;  // the last column
  platform_show_frame(frame.data(), 320, 320, 200);
  SDL_Surface* s = SDL_GetWindowSurface(state.window);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->w, 1920);
  ASSERT_EQ(s->h, 1080);
  auto pixel = [&](int x, int y) {
    Uint8 r, g, b;
    Uint32 raw = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return static_cast<uint32_t>(r << 16 | g << 8 | b);
  };
  EXPECT_EQ(pixel(0, 540), 0u);
  EXPECT_EQ(pixel(239, 540), 0u);
  EXPECT_EQ(pixel(240, 0), 0xFF8000u);
  // Source column 319 covers window columns 1676 to 1679, as (1676 - 240) x 320 / 1440 is just
  // over 319; 1675 still shows column 318.
  EXPECT_EQ(pixel(1679 - 4, 1079), 0xFF8000u);
  EXPECT_EQ(pixel(1679, 1079), 0x0080FFu);
  EXPECT_EQ(pixel(1680, 540), 0u);
  EXPECT_EQ(pixel(1919, 540), 0u);
  EXPECT_GT(LAST_FRAME_MS + 1, 0u);
  EXPECT_LE(ms_since_last_frame(), 1000u);
  SDL_SetWindowSize(state.window, 1024, 768);
}

TEST(Present, ShowFrameTakesAnySizeAndStride) {
  PlatformState& state = ensure_platform();
  std::vector<uint8_t> pixels(10 * 3, 0);
  // Only the first 4 of 10 bytes in a row hold picture; the zeros after them must not reach
  // state.frame, which is stored without gaps.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) pixels[r * 10 + c] = static_cast<uint8_t>(r * 4 + c + 1);
  platform_show_frame(pixels.data(), 10, 4, 3);
  EXPECT_EQ(state.width, 4u);
  EXPECT_EQ(state.height, 3u);
  EXPECT_EQ(state.frame, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  platform_show_frame(nullptr, 0, 0, 0);  // an empty frame shows black
  EXPECT_TRUE(state.frame.empty());
  // Sizes of zero or less are raised to 1, which leaves a 1 x 1 buffer.
  EXPECT_TRUE(resize_frame_buffer(0, -3));
  EXPECT_EQ(state.width * state.height, 1u);
  EXPECT_EQ(state.frame.size(), 1u);
  platform_set_video_mode(320, 200);
  EXPECT_EQ(state.frame.size(), 64000u);
}

TEST(Present, ClocksAndSleep) {
  uint32_t a = platform_ticks_ms();
  auto t0 = std::chrono::steady_clock::now();
  // A negative time returns promptly, like 0, and is not turned into a huge unsigned wait.
  platform_sleep_ms(-5);
  platform_sleep_ms(0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));
  platform_sleep_ms(30);
  // Allows one millisecond less than asked; the unsigned difference stays right even if the
  // counter wraps.
  EXPECT_GE(platform_ticks_ms() - a, 29u);
}
