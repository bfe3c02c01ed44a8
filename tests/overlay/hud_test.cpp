#include "overlay/hud.h"

#include <gtest/gtest.h>

#include <set>

#include "overlay/font8x8.h"
#include "picture_fixture.h"

using namespace tolmar;

TEST(Font8x8, EveryPrintableCharacterHasItsOwnGlyph) {
  std::set<Glyph8x8> seen;
  for (uint32_t c = 32; c <= 126; ++c) {
    auto glyph = font8x8_glyph(c);
    ASSERT_TRUE(glyph) << c;
    bool blank = *glyph == Glyph8x8{};
    EXPECT_EQ(blank, c == ' ') << c;
    EXPECT_TRUE(seen.insert(*glyph).second) << "glyph of " << static_cast<char>(c) << " repeats another";
  }
  for (uint32_t c : {0u, 31u, 127u, 233u, 0x1F600u}) EXPECT_FALSE(font8x8_glyph(c)) << c;
  // Bit 0 is the leftmost column: '/' climbs to the right.
  EXPECT_EQ((*font8x8_glyph('/'))[0], 0x40);
  EXPECT_EQ((*font8x8_glyph('/'))[6], 0x03);
}

TEST(Hud, TextBitsScaleAdvanceAndClip) {
  TestPicture pic(40, 20, 0);
  // '|' sets columns 3 and 4 of rows 0..6; at scale 2 that is x 6..9, y 0..13.
  draw_text_8x8(pic.view(), 0, 0, "|", 0xFF, 2);
  Box b = pic.bounds_of(0xFF);
  EXPECT_EQ(b.x0, 6u);
  EXPECT_EQ(b.x1, 9u);
  EXPECT_EQ(b.y0, 0u);
  EXPECT_EQ(b.y1, 13u);

  // A character outside ASCII draws nothing but still advances 8 x scale.
  TestPicture adv(40, 10, 0);
  draw_text_8x8(adv.view(), 0, 0, "\xC3\xA9|", 0xFF, 1);
  EXPECT_EQ(adv.bounds_of(0xFF).x0, 8u + 3u);

  // Clipped at the right edge: nothing wraps onto the next row.
  TestPicture clip(10, 10, 0);
  draw_text_8x8(clip.view(), 6, 0, "||", 0xFF, 1);
  EXPECT_EQ(clip.bounds_of(0xFF).x1, 9u);
  EXPECT_EQ(clip.at(0, 1), 0u);

  TestPicture none(10, 10, 0);
  draw_text_8x8(none.view(), 0, 0, "|", 0xFF, 0);
  EXPECT_TRUE(none.bounds_of(0xFF).empty());
}

namespace {

size_t SOURCE_CALLS = 0;
size_t SOURCE_LINE_COUNT = 20;

std::vector<KeySheetLine> numbered_lines() {
  ++SOURCE_CALLS;
  std::vector<KeySheetLine> lines;
  for (size_t i = 0; i < SOURCE_LINE_COUNT; ++i) lines.push_back({"ACTION " + std::to_string(i), "KEY"});
  return lines;
}

// Shows the sheet with `count` lines and captures what toggling logged.
std::string show_sheet(size_t count) {
  SOURCE_LINE_COUNT = count;
  set_key_sheet_source(&numbered_lines);
  testing::internal::CaptureStderr();
  if (key_sheet_visible()) toggle_key_sheet();
  toggle_key_sheet();
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(Hud, KeySheetTogglesRebuildsAndLogs) {
  std::string log = show_sheet(3);
  EXPECT_TRUE(key_sheet_visible());
  EXPECT_NE(log.find("] key sheet: on\n"), std::string::npos) << log;
  size_t calls = SOURCE_CALLS;
  testing::internal::CaptureStderr();
  toggle_key_sheet();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("] key sheet: off\n"), std::string::npos);
  EXPECT_FALSE(key_sheet_visible());
  EXPECT_EQ(SOURCE_CALLS, calls);  // hiding builds nothing
  toggle_key_sheet();
  EXPECT_EQ(SOURCE_CALLS, calls + 1);  // each showing builds afresh
  toggle_key_sheet();
}

TEST(Hud, KeySheetLayout) {
  struct Case {
    size_t lines, area_w, area_h, scale, left, top;
  } cases[] = {
      {20, 1280, 720, 2, 32, (720 - 346) / 2},  // 608 x 3 > 1280
      {20, 1920, 1080, 3, (1920 - 1824) / 2, (1080 - 519) / 2},
      {20, 500, 400, 1, 0, (400 - 173) / 2},  // narrower than the sheet: left-aligned
      {40, 700, 100, 1, 46, 0},               // taller than the area: at its top
  };
  for (const Case& c : cases) {
    show_sheet(c.lines);
    size_t x0 = 7, y0 = 5;  // the area sits inside a larger picture
    TestPicture pic(c.area_w + 20, c.area_h + 20, 0xFFFFFF);
    draw_key_sheet(pic.view(), {x0, y0, c.area_w, c.area_h});
    size_t e = c.lines - c.lines / 2;
    size_t w = 608 * c.scale, h = (e + 5) * 11 * c.scale + 8 * c.scale;
    Box dark = pic.bounds_of(0x0F0F0F);
    EXPECT_EQ(dark.x0, x0 + c.left) << c.area_w;
    EXPECT_EQ(dark.y0, y0 + c.top) << c.area_w;
    EXPECT_EQ(dark.x1, std::min(pic.width, x0 + c.left + w) - 1) << c.area_w;
    EXPECT_EQ(dark.y1, std::min(pic.height, y0 + c.top + h) - 1) << c.area_w;
    // The header's first glyph row sits 4 x scale below the top.
    EXPECT_EQ(pic.bounds_of(HUD_TITLE_YELLOW).y0, y0 + c.top + 4 * c.scale) << c.area_w;
  }
  toggle_key_sheet();
}

TEST(Hud, KeySheetFillsTwoColumnsFirstColumnFirst) {
  show_sheet(9);
  TestPicture pic(640, 480, 0);
  draw_key_sheet(pic.view(), {0, 0, 640, 480});
  // Labels are grey; split the grey pixels into the two columns.
  size_t left = (640 - 608) / 2, top = (480 - ((5 + 5) * 11 + 8)) / 2;
  size_t split = left + (296 + 16);
  std::set<size_t> rows_first, rows_second;
  for (size_t y = top + 4 + 2 * 11; y < top + 4 + 7 * 11; ++y)
    for (size_t x = 0; x < 640; ++x)
      if (pic.at(x, y) == HUD_DIM_GREY) ((x < split) ? rows_first : rows_second).insert((y - top - 4) / 11 - 2);
  EXPECT_EQ(rows_first, (std::set<size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(rows_second, (std::set<size_t>{0, 1, 2, 3}));
  toggle_key_sheet();
}

TEST(Hud, PromptLinesScaleAndPitch) {
  std::string longest(40, 'M');
  set_prompt_lines({{longest, 0x112233}, {"OK", 0x445566}});
  TestPicture pic(800, 600, 0);
  draw_prompt_lines(pic.view(), {0, 0, 800, 600});
  // g = 336, scale 2, pitch 28: two lines 56 high, centred.
  size_t top = (600 - 56) / 2;
  Box first = pic.bounds_of(0x112233), second = pic.bounds_of(0x445566);
  EXPECT_EQ(first.y0, top);
  EXPECT_EQ(second.y0, top + 28);
  EXPECT_EQ(first.x0, (800 - 40 * 16) / 2);
  EXPECT_EQ(second.x0, (800 - 2 * 16) / 2);
  set_prompt_lines({});
  TestPicture empty(800, 600, 0);
  draw_prompt_lines(empty.view(), {0, 0, 800, 600});
  EXPECT_TRUE(empty.bounds([](uint32_t p) { return p != 0; }).empty());
}
