/*
 * Exercises the input layer without a window: key, text, wheel and mouse events go in through its
 * functions, and the tests read back the process-wide state they change. Events land in key_down,
 * last_scancode, the character queue and the InputState. sample_control_input then folds bindings,
 * buttons, pad bits and wheel pulses into function_bits and turns the gathered motion into analog
 * amounts. Since that state outlives a test, each test starts from a reset. The last two tests
 * hook in a fake service to show that the key readers run it before they look at the queue.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "input_reset.h"

namespace tolmar {
namespace {

// The wheel's functions, by number as the sample's bits hold them.
constexpr int NEXT_WEAPON = function_number(GameFunction::NEXT_WEAPON);
constexpr int PREVIOUS_WEAPON = function_number(GameFunction::PREVIOUS_WEAPON);

class InputTest : public ::testing::Test {
 protected:
  // The table tests for the wheel and the mouse call this again for each case, so it has to wipe
  // fractions, pulses, bindings and settings as well as keys.
  void SetUp() override { reset_input_for_test(); }
  // Takes the fake service out again, so that no later test in the process runs it.
  void TearDown() override { set_platform_service_hook(nullptr); }

  // Function n is bit n % 32 of word n / 32, so function 40 is bit 8 of function_bits[1]. The high
  // word is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  static uint64_t bits() { return function_bits[0] | (uint64_t{function_bits[1]} << 32); }
  static uint64_t previous_bits() {
    return previous_function_bits[0] | (uint64_t{previous_function_bits[1]} << 32);
  }
  // f must lie in 0 to 63. The 1 is widened first so that functions from 32 up reach the high
  // half.
  static uint64_t bit(int f) { return uint64_t{1} << f; }
  // Copies the queue without draining it or running the service hook, unlike get_key_char, so a
  // test can look as often as it likes.
  static std::vector<uint8_t> chars() {
    const auto& q = input_state().key_chars;
    return {q.begin(), q.end()};
  }
  // Not a plain read: each call moves the current bits to the previous set, uses up one sample of
  // each wheel pulse and consumes the gathered mouse motion.
  static uint64_t sample() {
    AnalogInput analog;
    sample_control_input(analog);
    return bits();
  }
  static AnalogInput sample_analog() {
    AnalogInput analog;
    analog.axis3 = 77;  // every field is set by the sample
    sample_control_input(analog);
    return analog;
  }
};

TEST_F(InputTest, ControlCharactersComeFromKeyPressesOnly) {
  struct Case {
    uint8_t scan;
    std::vector<uint8_t> queued;
  };
  // Escape, Backspace, Tab and both Enter keys queue their ASCII control codes from the key press
  // itself. A, Space and Up queue nothing here; printable characters come in separately through
  // push_text_char.
  const Case cases[] = {
      {1, {27}}, {14, {8}}, {15, {9}}, {28, {13}}, {104, {13}}, {30, {}}, {57, {}}, {90, {}},
  };
  for (const Case& c : cases) {
    // The queue keeps its characters from case to case, so it is emptied before each one.
    input_state().key_chars.clear();
    handle_key_event(c.scan, true, false);
    EXPECT_EQ(chars(), c.queued) << int(c.scan);
    EXPECT_EQ(last_scancode, c.scan);
    EXPECT_EQ(key_down[c.scan], 1);
    handle_key_event(c.scan, false, false);
    EXPECT_EQ(chars(), c.queued) << "a release queues nothing";
    EXPECT_EQ(key_down[c.scan], 0);
  }
}

TEST_F(InputTest, HeldBackspaceRepeatsItsCharacterAndKeepsTheKeyDown) {
  handle_key_event(14, true, false);
  // Cleared so that the check below proves that a repeat writes the scan code again, not just the
  // first press.
  last_scancode = 0;  // a reader used it
  handle_key_event(14, true, true);
  handle_key_event(14, true, true);
  EXPECT_EQ(key_down[14], 1);
  EXPECT_EQ(last_scancode, 14);
  EXPECT_EQ(chars(), (std::vector<uint8_t>{8, 8, 8}));

  // A repeat never sets a key that is up (its release came first).
  handle_key_event(14, false, false);
  // The late repeat still queues its character, the fourth after one press and two repeats, but
  // the key stays up. Otherwise a repeat arriving after the release would leave the key stuck
  // down.
  handle_key_event(14, true, true);
  EXPECT_EQ(key_down[14], 0);
  EXPECT_EQ(chars().size(), 4u);

  // A release leaves the last scan code alone.
  handle_key_event(30, true, false);
  handle_key_event(14, false, false);
  EXPECT_EQ(last_scancode, 30);
}

TEST_F(InputTest, TypedCharactersReachTheQueueOnlyWhenPrintableAscii) {
  // The accepted range is 32 to 126. 31 and 127 lie just outside it, and 233 is dropped although
  // it would fit in a byte.
  for (uint32_t ch : {32u, 97u, 126u, 31u, 127u, 233u, 0x1F600u}) push_text_char(ch);
  EXPECT_EQ(chars(), (std::vector<uint8_t>{' ', 'a', '~'}));
}

TEST_F(InputTest, TypedTextIsDecodedCharacterByCharacter) {
  set_text_capture(true);
  // The bytes are a, the pair C3 A9 (U+00E9), a lone FF, the four bytes of U+1F600, the first two
  // bytes of a three-byte sequence, and b. The literal is split before b because b is a hex digit
  // and would be read as part of the \x82 escape.
  push_text_utf8("a\xC3\xA9\xFF\xF0\x9F\x98\x80\xE2\x82" "b");
  std::vector<uint32_t> code_points;
  // The capture list is read rather than key_chars because it keeps every decoded code point,
  // while the queue takes only printable ASCII.
  for (const TextEvent& e : *TEXT_CAPTURE) {
    EXPECT_EQ(e.kind, TextEventKind::Character);
    code_points.push_back(e.code_point);
  }
  // Each byte of an invalid or cut-short sequence is one replacement character.
  EXPECT_EQ(code_points, (std::vector<uint32_t>{'a', 0xE9, 0xFFFD, 0x1F600, 0xFFFD, 0xFFFD, 'b'}));
  EXPECT_EQ(chars(), (std::vector<uint8_t>{'a', 'b'}));
}

TEST_F(InputTest, TextCaptureRecordsKeysAndCharactersInOrder) {
  handle_key_event(30, true, false);
  push_key_char('x');
  set_text_capture(true);
  EXPECT_EQ(key_down[30], 0) << "capture on releases every key";
  EXPECT_EQ(last_scancode, 0);
  EXPECT_TRUE(chars().empty());
  ASSERT_TRUE(TEXT_CAPTURE);
  EXPECT_TRUE(TEXT_CAPTURE->empty());

  handle_key_event(28, true, false);
  handle_key_event(28, true, true);
  handle_key_event(28, false, false);
  push_text_char(233);  // é
  push_text_char('q');
  // The four are the Enter press, its repeat, é and q.
  ASSERT_EQ(TEXT_CAPTURE->size(), 4u);
  const TextEvent& enter = (*TEXT_CAPTURE)[0];
  EXPECT_EQ(enter.kind, TextEventKind::Key);
  EXPECT_EQ(enter.scan, 28);
  EXPECT_EQ((*TEXT_CAPTURE)[1].kind, TextEventKind::Key) << "repeats are captured";
  EXPECT_EQ((*TEXT_CAPTURE)[2].kind, TextEventKind::Character) << "releases are not";
  EXPECT_EQ((*TEXT_CAPTURE)[2].code_point, 233u);
  EXPECT_EQ((*TEXT_CAPTURE)[3].code_point, uint32_t{'q'});
  // Capture does not replace the queue: the press and the repeat of Enter each add a 13 there too.
  EXPECT_EQ(chars(), (std::vector<uint8_t>{13, 13, 'q'})) << "é never reaches key_chars";

  handle_key_event(30, true, false);
  // Ending capture drops the event list and clears the keys, the last scan code and the queued
  // characters, just as starting it does. A key held across the switch therefore does not act in
  // the new mode.
  set_text_capture(false);
  EXPECT_FALSE(TEXT_CAPTURE);
  EXPECT_EQ(key_down[30], 0);
  EXPECT_EQ(last_scancode, 0);
  EXPECT_TRUE(chars().empty());
}

TEST_F(InputTest, ScanCodesOf128AndAboveAreDropped) {
  // With capture on, a code that slipped through would show up as an event as well as in
  // last_scancode.
  set_text_capture(true);
  handle_key_event(200, true, false);
  handle_key_event(0xFF, true, false);
  handle_key_event(0xFF, false, false);
  inject_key_event(0xFF, 1);
  // The low byte of -1 is 0xFF, so this is dropped like the call before it.
  inject_key_event(-1, 1);
  EXPECT_EQ(last_scancode, 0);
  EXPECT_TRUE(TEXT_CAPTURE->empty());
  set_text_capture(false);

  // A binding to such a code is never held, and releasing it writes nothing.
  bind_function_key(3, 0xFF, 200);
  EXPECT_EQ(sample(), 0u);
  // The bit is set by hand because no sample can set it for these codes; the release must still
  // clear it.
  function_bits[0] = bit(3);
  release_function_keys(3);
  EXPECT_EQ(bits(), 0u);

  // inject_key_event takes the low byte: 0x11C is Enter.
  inject_key_event(0x11C, 1);
  EXPECT_EQ(key_down[28], 1);
  EXPECT_EQ(last_scancode, 28);
  inject_key_event(28, 0);
  EXPECT_EQ(key_down[28], 0);
}

TEST_F(InputTest, SampleCombinesKeysButtonsPadAndKeepsThePreviousSet) {
  bind_function_key(0, 17, 90);   // W / Up
  bind_function_key(63, 0, 30);   // only the second key
  bind_function_key(7, 0, 0);     // unbound: scan code 0 never counts
  bind_function_key(64, 31, 31);  // ignored
  // Marks code 0 as down, so function 7 would show up in the sample if an empty binding slot were
  // looked up.
  key_down[0] = 1;
  set_mouse_button_function(5, 0, 0);  // left: Fire
  set_mouse_button_function(9, 1, 1);  // right clicked: stored, never sampled
  set_mouse_button_function(6, 2, 0);  // middle: Open
  set_mouse_button_function(1, 3, 0);  // no such button

  handle_key_event(90, true, false);
  handle_key_event(30, true, false);
  handle_key_event(31, true, false);
  // Function 0 comes from its second key alone. Key 31 is down too, but its only binding was to
  // function 64, past the last one, 63.
  EXPECT_EQ(sample(), bit(0) | bit(63));

  set_mouse_button(0, true);
  set_mouse_button(1, true);
  // Function 0 now comes from both the key and the pad. The sources are ORed, so it is still one
  // bit, and function 40 tests the high word.
  pad_function_bits = bit(40) | bit(0);
  EXPECT_EQ(sample(), bit(0) | bit(63) | bit(5) | bit(40));
  EXPECT_EQ(previous_bits(), bit(0) | bit(63));

  handle_key_event(90, false, false);
  handle_key_event(30, false, false);
  set_mouse_button(0, false);
  set_mouse_button(2, true);
  pad_function_bits = 0;
  // The right button is still down here, yet function 9 stays out because it was stored only in
  // the clicked slot.
  EXPECT_EQ(sample(), bit(6));
  EXPECT_EQ(previous_bits(), bit(0) | bit(63) | bit(5) | bit(40));
}

TEST_F(InputTest, ReleasingAFunctionClearsItsKeysAndItsBit) {
  bind_function_key(33, 36, 0);
  handle_key_event(36, true, false);
  handle_key_event(37, true, false);
  EXPECT_EQ(sample(), bit(33));  // 37 is bound to nothing
  // Key 36 now serves both functions, and 37 serves 34 alone.
  bind_function_key(34, 37, 36);
  EXPECT_EQ(sample(), bit(33) | bit(34));
  release_function_keys(33);
  EXPECT_EQ(key_down[36], 0);
  EXPECT_EQ(key_down[37], 1);
  // Releasing 33 lifts the shared key 36, but clears only the bit of 33. Function 34 keeps its bit
  // until the next sample, which would set it again through key 37.
  EXPECT_EQ(bits(), bit(34));
  release_function_keys(99);  // ignored
  EXPECT_EQ(bits(), bit(34));
}

TEST_F(InputTest, WheelPulsesSelectWeaponsForTwoSamplesEach) {
  struct Case {
    std::vector<float> deltas;
    int function;  // -1: none
    float fraction;
  };
  // Deltas add up, whole steps become a pulse and the signed rest stays in wheel_fraction. For
  // example -0.25 and -2.5 make -2.75: a pulse for the next weapon, with -0.75 left over. Deltas
  // that are NaN or infinite are dropped without disturbing the fraction already gathered.
  const Case cases[] = {
      {{0.5f, 0.5f}, PREVIOUS_WEAPON, 0.0f},  // two halves make one step away
      {{0.5f}, -1, 0.5f},
      {{2.0f}, PREVIOUS_WEAPON, 0.0f},  // two steps at once: still two samples
      {{0.75f, 0.75f}, PREVIOUS_WEAPON, 0.5f},
      {{-1.0f}, NEXT_WEAPON, 0.0f},
      {{-0.25f, -2.5f}, NEXT_WEAPON, -0.75f},
      {{1.0f / 20 * 21}, PREVIOUS_WEAPON, 0.05f},  // 21 pixels of a pixel wheel
      {{1e30f}, PREVIOUS_WEAPON, 0.0f},
      {{-1e30f}, NEXT_WEAPON, 0.0f},
      {{0.25f, std::numeric_limits<float>::quiet_NaN()}, -1, 0.25f},
      {{0.25f, std::numeric_limits<float>::infinity()}, -1, 0.25f},
      {{-std::numeric_limits<float>::infinity()}, -1, 0.0f},
      {{std::numeric_limits<float>::max()}, PREVIOUS_WEAPON, 0.0f},
  };
  for (const Case& c : cases) {
    SetUp();
    for (float d : c.deltas) add_wheel_delta(d);
    EXPECT_NEAR(input_state().wheel_fraction, c.fraction, 1e-6) << c.deltas[0];
    uint64_t want = c.function < 0 ? 0 : bit(c.function);
    EXPECT_EQ(sample(), want) << c.deltas[0];
    // The pulse lasts for exactly two samples, so the bit shows again here and is gone in the
    // third.
    EXPECT_EQ(sample(), want) << c.deltas[0];
    EXPECT_EQ(sample(), 0u) << c.deltas[0];
  }
}

TEST_F(InputTest, WheelPulsesAreSetNotCounted) {
  pulse_wheel(true);
  pulse_wheel(true);
  pulse_wheel(false);
  // Each pulse is worth two samples, however often it was set; after this sample each has one
  // left.
  EXPECT_EQ(sample(), bit(NEXT_WEAPON) | bit(PREVIOUS_WEAPON));
  add_wheel_delta(-1.0f);  // resets toward-user to 2
  // This uses up the pulse away from the user. The one toward the user went from 1 back to 2 and
  // has one sample more.
  EXPECT_EQ(sample(), bit(NEXT_WEAPON) | bit(PREVIOUS_WEAPON));
  EXPECT_EQ(sample(), bit(NEXT_WEAPON));
  EXPECT_EQ(sample(), 0u);
}

TEST_F(InputTest, MouseMotionGivesAnalogAmounts) {
  struct Case {
    const char* name;
    int32_t sensitivity, scale_x, scale_y, axis_x, axis_y;
    double dx, dy;
    AnalogInput want;
  };
  // Takes the amounts in the field order of AnalogInput, which is not the order of the axis
  // function numbers: there 0 is turning, 1 strafing, 2 looking, 3 axis3, 4 axis4 and 5 moving.
  auto analog = [](int32_t strafing, int32_t axis3, int32_t moving, int32_t turning,
                   int32_t looking, int32_t axis4) {
    return AnalogInput{strafing, axis3, moving, turning, looking, axis4};
  };
  // With the default settings one unit of motion gives 64 on x and 93 on y, in proportion to
  // sensitivity and axis scale: 4 units at half scale on x give 128. Each axis is cut to an int32
  // by itself, and only then are axes on the same function added. So 1e300 becomes INT32_MAX, and
  // adding 93 wraps to INT32_MIN + 92.
  const Case cases[] = {
      {"defaults", 32768, 65536, 65536, 0, 5, 1, 1, analog(0, 0, 93, 64, 0, 0)},
      {"negative", 32768, 65536, 65536, 0, 5, -3, -2, analog(0, 0, -186, -192, 0, 0)},
      {"truncated toward zero", 32768, 65536, 65536, 0, 5, 0.5, -0.5, analog(0, 0, -46, 32, 0, 0)},
      {"both axes on turning", 32768, 65536, 65536, 0, 0, 1, 1, analog(0, 0, 0, 157, 0, 0)},
      {"double sensitivity", 65536, 65536, 65536, 0, 5, 1, 1, analog(0, 0, 186, 128, 0, 0)},
      {"half scale on x", 32768, 32768, 65536, 1, 2, 4, 1, analog(128, 0, 0, 0, 93, 0)},
      {"axes 3 and 4", 32768, 65536, 65536, 3, 4, 1, 2, analog(0, 64, 0, 0, 0, 186)},
      {"axis out of range drops", 32768, 65536, 65536, 6, -1, 5, 5, analog(0, 0, 0, 0, 0, 0)},
      {"saturates", 32768, 65536, 65536, 0, 5, 1e300, -1e300,
       analog(0, 0, INT32_MIN, INT32_MAX, 0, 0)},
      {"sum wraps", 32768, 65536, 65536, 0, 0, 1e300, 1,
       analog(0, 0, 0, INT32_MIN + 92, 0, 0)},
  };
  for (const Case& c : cases) {
    SetUp();
    set_mouse_sensitivity(c.sensitivity);
    set_mouse_axis_scale(0, c.scale_x);
    set_mouse_axis_scale(1, c.scale_y);
    set_mouse_axis_function(0, c.axis_x);
    set_mouse_axis_function(1, c.axis_y);
    add_mouse_motion(c.dx, c.dy);
    AnalogInput got = sample_analog();
    EXPECT_EQ(got.strafing, c.want.strafing) << c.name;
    EXPECT_EQ(got.axis3, c.want.axis3) << c.name;
    EXPECT_EQ(got.moving, c.want.moving) << c.name;
    EXPECT_EQ(got.turning, c.want.turning) << c.name;
    EXPECT_EQ(got.looking, c.want.looking) << c.name;
    EXPECT_EQ(got.axis4, c.want.axis4) << c.name;
    AnalogInput after = sample_analog();
    EXPECT_EQ(after.turning, 0) << c.name << ": motion is used once";
    EXPECT_EQ(after.moving, 0) << c.name;
  }
}

TEST_F(InputTest, MotionAccumulatesAndDropsDeltasThatAreNotFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  add_mouse_motion(2, 1);
  add_mouse_motion(nan, 5);
  add_mouse_motion(3, inf);
  add_mouse_motion(-inf, -inf);
  add_mouse_motion(1, 1);
  AnalogInput got = sample_analog();
  // Only (2, 1) and (1, 1) count, giving 3 and 2. A pair with one bad delta is dropped whole: the
  // 5 beside the NaN and the 3 beside the infinity are lost too.
  EXPECT_EQ(got.turning, 3 * 64);
  EXPECT_EQ(got.moving, 2 * 93);

  // Finite deltas may still sum to infinity; times a zero scale that is NaN,
  // which gives 0.
  set_mouse_axis_scale(0, 0);
  add_mouse_motion(1e308, 1e308);
  add_mouse_motion(1e308, 1e308);
  got = sample_analog();
  EXPECT_EQ(got.turning, 0);
  // The y axis keeps its nonzero scale, so its infinite sum saturates instead of giving 0.
  EXPECT_EQ(got.moving, INT32_MAX);
}

TEST_F(InputTest, SettingsAndTheirLimits) {
  set_mouse_axis_function(0, 1);
  set_mouse_axis_function(1, 2);
  set_mouse_axis_function(2, 4);  // ignored
  set_mouse_axis_scale(1, 1000);
  set_mouse_axis_scale(7, 1);  // ignored
  set_mouse_sensitivity(5000);
  set_mouse_button_function(5, 0, 0);
  bind_function_key(2, 10, 11);
  add_mouse_motion(4, 4);
  set_mouse_button(2, true);
  // Clears only the key bindings and button functions. Axis settings, sensitivity, gathered motion
  // and held buttons must come through unchanged, as the checks below show.
  reset_controls();
  const InputState& s = input_state();
  EXPECT_EQ(s.mouse_axis_functions, (std::array<int32_t, 2>{1, 2}));
  EXPECT_EQ(s.mouse_axis_scales, (std::array<int32_t, 2>{65536, 1000}));
  EXPECT_EQ(get_mouse_sensitivity(), 5000);
  EXPECT_EQ(s.mouse_motion[0], 4.0);
  EXPECT_EQ(get_mouse_buttons(), 4u);
  EXPECT_EQ(s.key_bindings[2], (std::array<uint8_t, 2>{0, 0}));
  // -1 marks a button slot without a function, since 0 is a valid function number; unbound keys
  // use scan code 0 instead.
  for (const auto& b : s.mouse_button_functions) EXPECT_EQ(b, (std::array<int32_t, 2>{-1, -1}));

  // The setter returns the value it stored, which is never below 1.
  EXPECT_EQ(set_mouse_sensitivity(0), 1);
  EXPECT_EQ(set_mouse_sensitivity(-40), 1);
  EXPECT_EQ(get_mouse_sensitivity(), 1);

  set_mouse_button(33, true);  // bit 33 mod 32 = 1
  // Button 2 is still held from above, so the mask is 4 + 2.
  EXPECT_EQ(get_mouse_buttons(), 6u);
  set_mouse_button(2, false);
  EXPECT_EQ(get_mouse_buttons(), 2u);

  handle_key_event(57, true, false);
  release_all_keys();
  EXPECT_EQ(key_down[57], 0);
  EXPECT_EQ(get_mouse_buttons(), 0u);
  EXPECT_EQ(last_scancode, 57) << "release_all_keys keeps the last scan code";

  clear_key_state();
  EXPECT_EQ(last_scancode, 0);

  // Only the low byte counts, and any nonzero value in it is stored as 1.
  set_ctrl_held(5);
  EXPECT_EQ(ctrl_is_held(), 1);
  set_ctrl_held(256);  // low byte 0
  EXPECT_EQ(ctrl_is_held(), 0);
}

// The window layer's service, faked: it types a character on its n-th call.
int service_calls = 0;
// The count is raised before it is compared, so 1 means the first call and 0 would match none.
int service_calls_until_key = 0;
// Stays 0 in both tests: the key readers ask for an unforced service, which leaves the decision to
// pump to the window layer.
int service_forced_calls = 0;
void fake_service(uint8_t force) {
  ++service_calls;
  if (force) ++service_forced_calls;
  if (service_calls == service_calls_until_key) handle_key_event(28, true, false);
}

TEST_F(InputTest, KeyCharacterReadsServiceEventsFirst) {
  service_calls = service_forced_calls = 0;
  service_calls_until_key = 1;
  set_platform_service_hook(fake_service);
  EXPECT_TRUE(key_char_waiting()) << "the character typed during the service counts";
  EXPECT_EQ(get_key_char(), 13);
  EXPECT_EQ(get_key_char(), 0) << "empty queue";
  EXPECT_FALSE(key_char_waiting());
  EXPECT_EQ(key_char_available(), 0);
  push_key_char('z');
  push_key_char('y');
  EXPECT_EQ(key_char_available(), 1);
  flush_key_chars();
  EXPECT_EQ(key_char_available(), 0);
  AnalogInput analog;
  sample_control_input(analog);
  // The seven reads of the queue run the service once each, which leaves one call for the flush
  // and the sample together.
  EXPECT_EQ(service_calls, 8);
  EXPECT_EQ(service_forced_calls, 0);
}

TEST_F(InputTest, WaitKeyCharWaitsThroughTheServiceForAKey) {
  service_calls = service_forced_calls = 0;
  // The first three looks find the queue empty; the fourth call types Enter and ends the wait.
  service_calls_until_key = 4;
  set_platform_service_hook(fake_service);
  EXPECT_EQ(wait_key_char(), 13);
  EXPECT_EQ(service_calls, 5) << "four looks, then one more service before the pop";
  EXPECT_EQ(service_forced_calls, 0);

  // Characters already queued come out in the order they went in, one for each call.
  push_key_char('a');
  push_key_char('b');
  EXPECT_EQ(wait_key_char(), 'a');
  EXPECT_EQ(wait_key_char(), 'b');
}

}  // namespace
}  // namespace tolmar
