#pragma once
// Keyboard and mouse state of the game: keys held by scan code, the queue of
// typed characters, the last key pressed, the launcher's text capture, mouse
// buttons, motion and wheel, the key bindings of the 64 game functions, and the
// per-tick sample of active functions with the mouse's analog amounts.
//
// Main thread only, no locks: the window handler, the gamepad poll and the test
// hooks write this state from inside the main thread's own calls, and the game
// reads it on the same thread.
//
// Scan codes are the game's own (PC set-1 codes, the extended keys at
// 0x5A..0x6C; see controls.h). Codes of 128 and above are never recorded.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "runtime/config.h"

namespace tolmar {

inline constexpr int32_t SCANCODE_COUNT = 128;
inline constexpr int32_t INPUT_FUNCTION_COUNT = 64;
inline constexpr int32_t MOUSE_BUTTON_COUNT = 3;
inline constexpr int32_t ANALOG_AXIS_COUNT = 6;

// The scan codes that the program's code names, one definition each (the
// key-name table of controls.h names them all for the configuration).
inline constexpr uint8_t SCAN_ESCAPE = 0x01;
inline constexpr uint8_t SCAN_TOP_ROW_1 = 0x02;  // '1'..'9' and '0' are 0x02..0x0B
inline constexpr uint8_t SCAN_BACKSPACE = 0x0E;
inline constexpr uint8_t SCAN_TAB = 0x0F;
inline constexpr uint8_t SCAN_Q = 0x10;
inline constexpr uint8_t SCAN_T = 0x14;
inline constexpr uint8_t SCAN_Y = 0x15;
inline constexpr uint8_t SCAN_ENTER = 0x1C;
inline constexpr uint8_t SCAN_LEFT_CTRL = 0x1D;
inline constexpr uint8_t SCAN_A = 0x1E;
inline constexpr uint8_t SCAN_H = 0x23;
inline constexpr uint8_t SCAN_LEFT_SHIFT = 0x2A;
inline constexpr uint8_t SCAN_Z = 0x2C;
inline constexpr uint8_t SCAN_C = 0x2E;
inline constexpr uint8_t SCAN_V = 0x2F;
inline constexpr uint8_t SCAN_B = 0x30;
inline constexpr uint8_t SCAN_N = 0x31;
inline constexpr uint8_t SCAN_RIGHT_SHIFT = 0x36;
inline constexpr uint8_t SCAN_LEFT_ALT = 0x38;
inline constexpr uint8_t SCAN_SPACE = 0x39;
inline constexpr uint8_t SCAN_F1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr uint8_t SCAN_F2 = 0x3C;
inline constexpr uint8_t SCAN_F3 = 0x3D;
inline constexpr uint8_t SCAN_F4 = 0x3E;
inline constexpr uint8_t SCAN_F5 = 0x3F;
inline constexpr uint8_t SCAN_F6 = 0x40;
inline constexpr uint8_t SCAN_F7 = 0x41;
inline constexpr uint8_t SCAN_F8 = 0x42;
inline constexpr uint8_t SCAN_F9 = 0x43;
inline constexpr uint8_t SCAN_F10 = 0x44;
inline constexpr uint8_t SCAN_KEYPAD_8 = 0x48;
inline constexpr uint8_t SCAN_KEYPAD_9 = 0x49;
inline constexpr uint8_t SCAN_KEYPAD_4 = 0x4B;
inline constexpr uint8_t SCAN_KEYPAD_6 = 0x4D;
inline constexpr uint8_t SCAN_KEYPAD_2 = 0x50;
inline constexpr uint8_t SCAN_F11 = 0x57;
inline constexpr uint8_t SCAN_F12 = 0x58;
inline constexpr uint8_t SCAN_PAUSE = 0x59;
inline constexpr uint8_t SCAN_UP = 0x5A;
inline constexpr uint8_t SCAN_DELETE = 0x5F;
inline constexpr uint8_t SCAN_PAGE_UP = 0x63;
inline constexpr uint8_t SCAN_PAGE_DOWN = 0x64;
inline constexpr uint8_t SCAN_RIGHT_ALT = 0x65;
inline constexpr uint8_t SCAN_RIGHT_CTRL = 0x66;
inline constexpr uint8_t SCAN_KEYPAD_ENTER = 0x68;
inline constexpr uint8_t SCAN_DOWN = 0x6A;
inline constexpr uint8_t SCAN_LEFT = 0x6B;
inline constexpr uint8_t SCAN_RIGHT = 0x6C;

// Read and written directly by the game modules.
extern uint8_t key_down[SCANCODE_COUNT];   // 1 while the key is held
extern uint8_t last_scancode;              // last key press, repeats included; users reset it to 0
extern uint8_t ctrl_held;                  // 1 while a Ctrl key is held (kept by the window)
extern uint32_t function_bits[2];          // functions active at the last sample, low word first
extern uint32_t previous_function_bits[2]; // the sample before it
extern uint64_t pad_function_bits;         // functions held on the gamepads (written by their poll)

enum class TextEventKind : uint8_t {
  Key = 0,        // a key press: scan
  Character = 1,  // a typed character: code_point
};

struct TextEvent {
  TextEventKind kind = TextEventKind::Key;
  uint8_t scan = 0;
  uint32_t code_point = 0;
  bool ctrl = false;  // a Ctrl key was held when it came
};

// Present (an event queue) only while the launcher edits text; the launcher
// empties it.
extern std::optional<std::deque<TextEvent>> TEXT_CAPTURE;

// The analog part of a sample. Axis numbers: 0 turning, 1 strafing,
// 2 looking (up and down), 3 axis3, 4 axis4, 5 moving.
struct AnalogInput {
  int32_t strafing = 0;
  int32_t axis3 = 0;
  int32_t moving = 0;
  int32_t turning = 0;
  int32_t looking = 0;
  int32_t axis4 = 0;
};
static_assert(sizeof(AnalogInput) == 24);

struct InputState {
  std::deque<uint8_t> key_chars;
  // The two scan codes bound to each game function, 0 = none.
  std::array<std::array<uint8_t, 2>, INPUT_FUNCTION_COUNT> key_bindings{};
  // Game function of the left, right and middle button: [b][0] plain,
  // [b][1] clicked (stored, never sampled); -1 = none.
  std::array<std::array<int32_t, 2>, MOUSE_BUTTON_COUNT> mouse_button_functions{
      {{-1, -1}, {-1, -1}, {-1, -1}}};
  std::array<int32_t, 2> mouse_axis_functions{0, 5};  // analog axis of mouse x, mouse y
  std::array<int32_t, 2> mouse_axis_scales{65536, 65536};  // 16.16
  std::array<double, 2> mouse_motion{0.0, 0.0};  // since the last sample
  std::array<int32_t, 2> wheel_pulses{0, 0};  // [0] toward the user, [1] away
  int32_t mouse_sensitivity = 32768;  // 32768 = 1.0
  uint32_t mouse_buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  float wheel_fraction = 0.0f;  // wheel steps carried over, in (-1, 1)
};

// The one input state, set up with the defaults above on first use.
InputState& input_state();

// The window layer's event service, `service_platform_events`(force), which
// the key-character reads and the input sample run (not forced) before they
// look. The window layer installs it when it creates its platform state;
// until then nothing is serviced, as when that state is absent.
using PlatformServiceHook = void (*)(uint8_t force);
void set_platform_service_hook(PlatformServiceHook hook);

// --- Fed by the window layer, the gamepad poll and the test hooks ---

// Key press or release. A press records the key, sets last_scancode, goes to
// the text capture, and queues 27, 8, 9 or 13 for Escape, Backspace, Tab and
// (keypad) Enter, again on each repeat. A release only clears the key.
void handle_key_event(uint8_t scan, bool pressed, bool repeat);
// A typed character: to the text capture; printable ASCII also to key_chars.
void push_text_char(uint32_t code_point);
// Every character of a UTF-8 text (a key's typed text) in order through
// push_text_char; invalid sequences become U+FFFD.
void push_text_utf8(std::string_view text);
// Wheel movement in steps, positive away from the user; whole steps become
// pulses, the rest is carried over. A delta that is not finite is dropped.
void add_wheel_delta(float steps);
void pulse_wheel(bool toward_user);
// Sets or clears bit (button mod 32) of mouse_buttons.
void set_mouse_button(uint32_t button, bool down);
// Accumulates motion for the next sample; a delta that is not finite is dropped.
void add_mouse_motion(double dx, double dy);
void release_all_keys();
void set_text_capture(bool on);

// --- Called by the game modules ---

void reset_controls();
void bind_function_key(uint32_t function, uint8_t key1, uint8_t key2);
void release_function_keys(uint32_t function);
// Whether the function was active at the last sample, and at the one before.
bool function_held(GameFunction function);
bool function_held_before(GameFunction function);
void set_mouse_button_function(int32_t function, uint32_t button, int32_t clicked);
void set_mouse_axis_function(uint32_t axis, int32_t axis_number);
void set_mouse_axis_scale(uint32_t axis, int32_t scale);
int32_t set_mouse_sensitivity(int32_t value);
int32_t get_mouse_sensitivity();
uint32_t get_mouse_buttons();
// One input sample: function_bits from keys, mouse buttons, the pad and the
// wheel pulses; the mouse motion since the last sample as analog amounts.
void sample_control_input(AnalogInput& out);

void push_key_char(uint8_t ch);
// Services events, then pops the oldest typed character (0 when none).
uint8_t get_key_char();
// Services events, then answers whether a typed character waits.
bool key_char_waiting();
void flush_key_chars();
void clear_key_state();
void inject_key_event(int32_t scan, int32_t pressed);
void set_ctrl_held(int32_t value);
int32_t ctrl_is_held();

// The runtime's blocking pair on the same queue: waits (servicing events,
// sleeping 5 ms between looks) for a typed character and pops it; and answers
// 1 when one waits.
uint8_t wait_key_char();
int32_t key_char_available();

}  // namespace tolmar
