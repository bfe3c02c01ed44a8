/*
 * Collects key, mouse, wheel and gamepad input as it arrives and turns it, on request, into the
 * function bits and analog amounts of one sample. The event side only changes key_down and the
 * InputState; sample_control_input reads them later, keeps the previous bits for comparison and
 * uses up the mouse motion and wheel pulses. Typed characters go separately through the key_chars
 * queue, whose readers first run the platform service hook so that a polling loop still receives
 * events. The shared state has no lock, so calls from different threads must not overlap.
 */
#include "platform/input.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "runtime/utf8.h"

namespace tolmar {

uint8_t key_down[SCANCODE_COUNT] = {};
uint8_t last_scancode = 0;
uint8_t ctrl_held = 0;
uint32_t function_bits[2] = {};
uint32_t previous_function_bits[2] = {};
// One bit per function, merged into each sample as it stands and not cleared here; whoever fills
// it must also remove the bits of released buttons.
uint64_t pad_function_bits = 0;
// Its presence is the switch for text capture. While it holds a queue, key presses and characters
// are recorded there as well as in key_chars.
std::optional<std::deque<TextEvent>> TEXT_CAPTURE;

namespace {

PlatformServiceHook platform_service_hook = nullptr;

void run_platform_service(uint8_t force) {
  if (platform_service_hook) platform_service_hook(force);
}

std::optional<InputState>& input_state_slot() {
  static std::optional<InputState> state;
  return state;
}

void clear_key_down() {
  for (uint8_t& down : key_down) down = 0;
}

// The control characters that keys queue for the game's line editors.
uint8_t control_char_for_scan(uint8_t scan) {
  switch (scan) {
    case 1: return 27;    // Escape
    case 14: return 8;    // Backspace
    case 15: return 9;    // Tab
    case 28: return 13;   // Enter
    case 104: return 13;  // keypad Enter
    default: return 0;
  }
}

bool scan_held(uint8_t scan) {
  return scan != 0 && scan < SCANCODE_COUNT && key_down[scan] != 0;
}

void set_function(uint64_t& set, int32_t function) {
  // Rejects -1, the mark of a mouse button without a function; shifting by a negative count would
  // be undefined.
  if (function >= 0 && function < INPUT_FUNCTION_COUNT) set |= uint64_t{1} << function;
}

// Steps beyond a whole one are dropped; fmod leaves exactly what repeated
// subtraction of 1 would, in bounded time for any finite value.
float carry_wheel_fraction(InputState& state, float f) {
  if (f >= 1.0f) {
    // A pulse of 2 keeps the weapon function on for two samples. With 0.4 left over, 2.3 more
    // steps make 2.7: one pulse, and 0.7 is carried on.
    state.wheel_pulses[1] = 2;
    f = std::fmod(f, 1.0f);
  }
  if (f <= -1.0f) {
    state.wheel_pulses[0] = 2;
    f = std::fmod(f, 1.0f);
  }
  return f;
}

int32_t saturate_to_i32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t* analog_field(AnalogInput& out, int32_t axis) {
  switch (axis) {
    case 0: return &out.turning;
    case 1: return &out.strafing;
    case 2: return &out.looking;
    case 3: return &out.axis3;
    case 4: return &out.axis4;
    case 5: return &out.moving;
    default: return nullptr;
  }
}

uint64_t sample_function_set(InputState& state) {
  uint64_t set = 0;
  for (int32_t f = 0; f < INPUT_FUNCTION_COUNT; ++f) {
    const auto& keys = state.key_bindings[f];
    if (scan_held(keys[0]) || scan_held(keys[1])) set_function(set, f);
  }
  for (int32_t b = 0; b < MOUSE_BUTTON_COUNT; ++b) {
    if (state.mouse_buttons & (1u << b)) set_function(set, state.mouse_button_functions[b][0]);
  }
  set |= pad_function_bits;
  if (state.wheel_pulses[0] > 0) {
    --state.wheel_pulses[0];
    set_function(set, function_number(GameFunction::NEXT_WEAPON));
  }
  if (state.wheel_pulses[1] > 0) {
    --state.wheel_pulses[1];
    set_function(set, function_number(GameFunction::PREVIOUS_WEAPON));
  }
  return set;
}

void sample_analog(InputState& state, AnalogInput& out) {
  out = AnalogInput{};
  // Sensitivity 32768 and axis scale 65536 each count as a factor of 1. With these, a motion of 10
  // on both axes gives 640 for x and 930 for y.
  const double s = state.mouse_sensitivity * 0x1p-15;
  const double x = ((state.mouse_axis_scales[0] * 0x1p-16) * (state.mouse_motion[0] * s)) * 64;
  const double y = ((state.mouse_axis_scales[1] * 0x1p-16) * (s * state.mouse_motion[1])) * 93;
  if (int32_t* field = analog_field(out, state.mouse_axis_functions[0])) *field = saturate_to_i32(x);
  if (int32_t* field = analog_field(out, state.mouse_axis_functions[1])) {
    // Both axes may drive one field; their sum wraps like the game's integers.
    *field = static_cast<int32_t>(static_cast<uint32_t>(*field) +
                                  static_cast<uint32_t>(saturate_to_i32(y)));
  }
  // Cleared even when an axis drives no field, so old motion cannot burst out once the axis is
  // assigned.
  state.mouse_motion = {0.0, 0.0};
}

// The window keeps ctrl_held; keys pressed by the test hooks only reach
// the key state.
bool ctrl_down_now() { return ctrl_held || key_down[SCAN_LEFT_CTRL] || key_down[SCAN_RIGHT_CTRL]; }

}  // namespace

InputState& input_state() {
  auto& slot = input_state_slot();
  if (!slot) slot.emplace();
  return *slot;
}

void set_platform_service_hook(PlatformServiceHook hook) { platform_service_hook = hook; }

void handle_key_event(uint8_t scan, bool pressed, bool repeat) {
  if (scan >= SCANCODE_COUNT) return;
  InputState& state = input_state();
  if (!pressed) {
    key_down[scan] = 0;
    return;
  }
  if (TEXT_CAPTURE) TEXT_CAPTURE->push_back({TextEventKind::Key, scan, 0, ctrl_down_now()});
  // A repeat must not set the key again: after release_all_keys or release_function_keys, a key
  // still physically held would otherwise come back by itself. Repeats still queue their control
  // character, so a held Backspace goes on erasing.
  if (!repeat) key_down[scan] = 1;
  last_scancode = scan;
  if (uint8_t ch = control_char_for_scan(scan)) state.key_chars.push_back(ch);
}

void push_text_char(uint32_t code_point) {
  InputState& state = input_state();
  if (TEXT_CAPTURE) TEXT_CAPTURE->push_back({TextEventKind::Character, 0, code_point, ctrl_down_now()});
  // The game's queue takes printable ASCII only; a code point such as 233 reaches the capture
  // alone. Control characters are queued by handle_key_event.
  if (code_point >= 32 && code_point <= 126) state.key_chars.push_back(static_cast<uint8_t>(code_point));
}

void push_text_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    Utf8Char ch = utf8_char(text, i);
    push_text_char(ch.code);
    i += ch.length;
  }
}

void add_wheel_delta(float steps) {
  // A NaN or infinity would turn the carried fraction into NaN for good, and the wheel would stop
  // giving pulses.
  if (!std::isfinite(steps)) return;
  InputState& state = input_state();
  state.wheel_fraction = carry_wheel_fraction(state, state.wheel_fraction + steps);
}

void pulse_wheel(bool toward_user) { input_state().wheel_pulses[toward_user ? 0 : 1] = 2; }

void set_mouse_button(uint32_t button, bool down) {
  uint32_t bit = 1u << (button % 32);
  InputState& state = input_state();
  state.mouse_buttons = down ? (state.mouse_buttons | bit) : (state.mouse_buttons & ~bit);
}

void add_mouse_motion(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  InputState& state = input_state();
  state.mouse_motion[0] += dx;
  state.mouse_motion[1] += dy;
}

void release_all_keys() {
  clear_key_down();
  input_state().mouse_buttons = 0;
}

void set_text_capture(bool on) {
  InputState& state = input_state();
  if (on) {
    TEXT_CAPTURE.emplace();
  } else {
    TEXT_CAPTURE.reset();
  }
  // Cleared in both directions, so that a key held during the switch, or a character still queued,
  // does not carry over from the game into text entry or back.
  clear_key_down();
  last_scancode = 0;
  state.key_chars.clear();
}

void reset_controls() {
  InputState& state = input_state();
  // Key 0 and function -1 mean unbound. Mouse axes, scales and sensitivity keep their values.
  state.key_bindings = {};
  for (auto& functions : state.mouse_button_functions) functions = {-1, -1};
}

void bind_function_key(uint32_t function, uint8_t key1, uint8_t key2) {
  InputState& state = input_state();
  if (function >= INPUT_FUNCTION_COUNT) return;
  state.key_bindings[function] = {key1, key2};
}

void release_function_keys(uint32_t function) {
  InputState& state = input_state();
  if (function >= INPUT_FUNCTION_COUNT) return;
  for (uint8_t scan : state.key_bindings[function]) {
    if (scan != 0 && scan < SCANCODE_COUNT) key_down[scan] = 0;
  }
  // Clearing the sampled bit makes function_held false at once rather than from the next sample.
  // As repeats do not set key_down, a released key must be pressed anew; another function bound to
  // the same key goes off too.
  function_bits[function / 32] &= ~(1u << (function % 32));
}

namespace {

bool function_bit(const uint32_t (&bits)[2], GameFunction function) {
  const int32_t n = function_number(function);
  // The upper part of the number picks the word and the low five bits the position: function 37 is
  // bit 5 of word 1.
  return n >= 0 && n < INPUT_FUNCTION_COUNT && ((bits[n >> 5] >> (n & 31)) & 1) != 0;
}

}  // namespace

bool function_held(GameFunction function) { return function_bit(function_bits, function); }
bool function_held_before(GameFunction function) { return function_bit(previous_function_bits, function); }

void set_mouse_button_function(int32_t function, uint32_t button, int32_t clicked) {
  InputState& state = input_state();
  if (button >= MOUSE_BUTTON_COUNT) return;
  state.mouse_button_functions[button][clicked != 0 ? 1 : 0] = function;
}

void set_mouse_axis_function(uint32_t axis, int32_t axis_number) {
  InputState& state = input_state();
  if (axis > 1) return;
  state.mouse_axis_functions[axis] = axis_number;
}

void set_mouse_axis_scale(uint32_t axis, int32_t scale) {
  InputState& state = input_state();
  if (axis > 1) return;
  state.mouse_axis_scales[axis] = scale;
}

int32_t set_mouse_sensitivity(int32_t value) {
  InputState& state = input_state();
  state.mouse_sensitivity = value < 1 ? 1 : value;
  return state.mouse_sensitivity;
}

int32_t get_mouse_sensitivity() { return input_state().mouse_sensitivity; }

uint32_t get_mouse_buttons() { return input_state().mouse_buttons; }

void sample_control_input(AnalogInput& out) {
  InputState& state = input_state();
  // Events are serviced first so that they count in this sample. The old bits are then saved
  // before being overwritten, which lets function_held and function_held_before together show a
  // function that has just started.
  run_platform_service(0);
  previous_function_bits[0] = function_bits[0];
  previous_function_bits[1] = function_bits[1];
  uint64_t set = sample_function_set(state);
  function_bits[0] = static_cast<uint32_t>(set);
  function_bits[1] = static_cast<uint32_t>(set >> 32);
  sample_analog(state, out);
}

void push_key_char(uint8_t ch) { input_state().key_chars.push_back(ch); }

uint8_t get_key_char() {
  input_state();
  run_platform_service(0);
  auto& chars = input_state().key_chars;
  if (chars.empty()) return 0;
  uint8_t ch = chars.front();
  chars.pop_front();
  return ch;
}

bool key_char_waiting() {
  input_state();
  run_platform_service(0);
  return !input_state().key_chars.empty();
}

void flush_key_chars() { input_state().key_chars.clear(); }

void clear_key_state() {
  input_state();
  last_scancode = 0;
  clear_key_down();
}

void inject_key_event(int32_t scan, int32_t pressed) {
  handle_key_event(static_cast<uint8_t>(scan), pressed != 0, false);
}

void set_ctrl_held(int32_t value) { ctrl_held = static_cast<uint8_t>(value); }

int32_t ctrl_is_held() { return ctrl_held != 0 ? 1 : 0; }

uint8_t wait_key_char() {
  input_state();
  for (;;) {
    // Without a hook that brings in events, nothing in this loop could fill the queue and it would
    // not end. The short sleep keeps the wait from using a whole processor core.
    run_platform_service(0);
    if (!input_state().key_chars.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return get_key_char();
}

int32_t key_char_available() { return key_char_waiting() ? 1 : 0; }

}  // namespace tolmar
