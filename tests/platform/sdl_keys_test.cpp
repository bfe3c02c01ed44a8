/*
 * Follows a key from SDL's scancode to the physical key and on to the game's scan code, then feeds
 * keys, buttons and wheel turns into the input state. One test walks SDL's entire range to find
 * unreachable or doubly reached keys, and another pins chosen pairs. The feeding test is a single
 * sequence whose expectations build on the earlier calls, starting from the reset its fixture
 * makes.
 */
#include "platform/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "input_reset.h"
#include "platform/input.h"

namespace tolmar {
namespace {

TEST(SdlKeysTest, EveryTableKeyIsReachableFromSdl) {
  // Counting hits rather than noting them catches two SDL codes landing on one key by mistake.
  // Looking up a key that was never reached yields 0, so it fails the comparison below.
  std::map<PhysicalKey, int> reached;
  for (int sdl = 0; sdl < SDL_NUM_SCANCODES; ++sdl) {
    if (auto key = physical_key_from_sdl(sdl)) ++reached[*key];
  }
  for (int i = 0; i < KEY_NAME_COUNT; ++i) {
    auto key = static_cast<PhysicalKey>(i);
    int want = key == PhysicalKey::Backslash ? 2 : 1;  // the ISO key left of Enter too
    EXPECT_EQ(reached[key], want) << KEY_NAME_TABLE[i].label;
  }
  EXPECT_EQ(reached[PhysicalKey::MetaLeft], 1);
  EXPECT_EQ(reached[PhysicalKey::MetaRight], 1);
}

TEST(SdlKeysTest, SdlScancodesGiveTheGamesScanCodes) {
  struct Case {
    SDL_Scancode sdl;
    int scan;  // -1: a named key without a scan code
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},       {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_0, 11},
      {SDL_SCANCODE_BACKSPACE, 14},   {SDL_SCANCODE_RETURN, 28},    {SDL_SCANCODE_LCTRL, 29},
      {SDL_SCANCODE_A, 30},           {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41},
      {SDL_SCANCODE_BACKSLASH, 43},   {SDL_SCANCODE_NONUSHASH, 43}, {SDL_SCANCODE_SLASH, 53},
      {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_CAPSLOCK, 58},  {SDL_SCANCODE_F10, 68},
      {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_KP_MINUS, 74}, {SDL_SCANCODE_KP_PERIOD, 83},
      {SDL_SCANCODE_F11, 87},         {SDL_SCANCODE_PAUSE, 89},     {SDL_SCANCODE_UP, 90},
      {SDL_SCANCODE_INSERT, 94},      {SDL_SCANCODE_PAGEDOWN, 100}, {SDL_SCANCODE_RALT, 101},
      {SDL_SCANCODE_RCTRL, 102},      {SDL_SCANCODE_KP_DIVIDE, 103}, {SDL_SCANCODE_KP_ENTER, 104},
      {SDL_SCANCODE_PRINTSCREEN, 105}, {SDL_SCANCODE_RIGHT, 108},   {SDL_SCANCODE_LGUI, -1},
      {SDL_SCANCODE_F13, -1},         {SDL_SCANCODE_NONUSBACKSLASH, -1}, {SDL_SCANCODE_MENU, -1},
  };
  // Finding a key and finding its scan code are separate steps: F13 passes the first and has
  // nothing for the second. Both SDL codes for the backslash key end at 43.
  for (const Case& c : cases) {
    auto key = physical_key_from_sdl(c.sdl);
    ASSERT_TRUE(key) << SDL_GetScancodeName(c.sdl);
    auto scan = scancode_for_physical_key(*key);
    if (c.scan < 0) {
      EXPECT_FALSE(scan) << SDL_GetScancodeName(c.sdl);
    } else {
      ASSERT_TRUE(scan) << SDL_GetScancodeName(c.sdl);
      EXPECT_EQ(*scan, c.scan) << SDL_GetScancodeName(c.sdl);
    }
  }
  EXPECT_EQ(physical_key_from_sdl(SDL_SCANCODE_LGUI), PhysicalKey::MetaLeft);
  EXPECT_EQ(physical_key_from_sdl(SDL_SCANCODE_RGUI), PhysicalKey::MetaRight);
  // The count itself is one past the last valid scancode, so it must be refused like the negative
  // and the far too large values.
  for (int unnamed : {int{SDL_SCANCODE_UNKNOWN}, -1, int{SDL_NUM_SCANCODES}, 100000}) {
    EXPECT_FALSE(physical_key_from_sdl(unnamed)) << unnamed;
  }
}

class SdlFeedTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_input_for_test(); }
};

TEST_F(SdlFeedTest, KeysButtonsAndWheelReachTheInputState) {
  EXPECT_TRUE(feed_key_to_input(*physical_key_from_sdl(SDL_SCANCODE_KP_ENTER), true, false));
  EXPECT_EQ(key_down[104], 1);
  EXPECT_EQ(input_state().key_chars.back(), 13);
  // Keys without a scan code are reported as not handled and must leave the input state alone, so
  // the last scan code is still keypad Enter's 104.
  EXPECT_FALSE(feed_key_to_input(PhysicalKey::Other, true, false));
  EXPECT_FALSE(feed_key_to_input(PhysicalKey::MetaLeft, true, false));
  EXPECT_EQ(last_scancode, 104);

  EXPECT_TRUE(feed_mouse_button_to_input(SDL_BUTTON_LEFT, true));
  EXPECT_TRUE(feed_mouse_button_to_input(SDL_BUTTON_MIDDLE, true));
  EXPECT_FALSE(feed_mouse_button_to_input(SDL_BUTTON_X1, true));
  // Left is bit 1, right is 2 and middle is 4, which differs from SDL's numbering, where middle
  // comes before right. Left and middle give 5; adding right and releasing left gives 6. The extra
  // button is refused and sets no bit.
  EXPECT_EQ(get_mouse_buttons(), 5u);
  EXPECT_TRUE(feed_mouse_button_to_input(SDL_BUTTON_RIGHT, true));
  EXPECT_TRUE(feed_mouse_button_to_input(SDL_BUTTON_LEFT, false));
  EXPECT_EQ(get_mouse_buttons(), 6u);

  // One notch adds two pulses, here to the second counter. The flipped direction reverses the
  // sign, so the same value then goes to the first counter.
  feed_wheel_to_input(1.0f, SDL_MOUSEWHEEL_NORMAL);  // away from the user
  EXPECT_EQ(input_state().wheel_pulses, (std::array<int32_t, 2>{0, 2}));
  feed_wheel_to_input(1.0f, SDL_MOUSEWHEEL_FLIPPED);  // natural scrolling: toward the user
  EXPECT_EQ(input_state().wheel_pulses, (std::array<int32_t, 2>{2, 2}));
  // Neither a huge value nor a NaN may stay in the carried fraction, because a NaN there would
  // spoil every later sum.
  feed_wheel_to_input(1e30f, SDL_MOUSEWHEEL_NORMAL);
  feed_wheel_to_input(std::numeric_limits<float>::quiet_NaN(), SDL_MOUSEWHEEL_NORMAL);
  EXPECT_EQ(input_state().wheel_fraction, 0.0f);
}

}  // namespace
}  // namespace tolmar
