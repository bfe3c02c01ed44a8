// The controls of the setup file: the two keys of every game function from
// [KeyDefinitions], and the button and axis mappings of the mouse, the
// joystick and the gamepad from [Controls]. A name that matches nothing,
// and a key that is missing, leave the control as it was.
#include <cstring>
#include <string>

#include "game/setup.h"
#include "game/setup_internal.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "runtime/game_functions.h"
#include "runtime/script.h"

namespace tolmar {

namespace {

constexpr char KEY_DEFINITIONS[] = "KeyDefinitions";
constexpr int32_t NAME_BUFFER_SIZE = 80;
// Only the mouse's three buttons have a place to go; the joystick's further
// buttons and its third and fourth axes are not used by this game, and the
// digital axes of every device are not either.
constexpr int32_t MAPPED_BUTTONS = MOUSE_BUTTON_COUNT;
constexpr int32_t MAPPED_AXES = 2;

struct NameBuffer {
  char text[NAME_BUFFER_SIZE] = {};
};

NameBuffer read_name(int32_t handle, const std::string& key) {
  NameBuffer name;
  ini_read_text(handle, CONTROLS_SECTION, key.c_str(), name.text, NAME_BUFFER_SIZE);
  return name;
}

uint8_t scancode_of_word(const char* word) { return word[0] == '\0' ? 0 : scancode_by_key_label(word); }

// `device` is "Mouse" or "Joystick": buttons 0..2 share one table.
void load_button_mappings(int32_t handle, const std::string& device) {
  for (int32_t button = 0; button < MAPPED_BUTTONS; ++button) {
    std::string number = std::to_string(button);
    int32_t plain = game_function_by_name(read_name(handle, device + "Button" + number).text);
    if (plain >= 0) set_mouse_button_function(plain, static_cast<uint32_t>(button), 0);
    int32_t clicked = game_function_by_name(read_name(handle, device + "ButtonClicked" + number).text);
    if (clicked >= 0) set_mouse_button_function(clicked, static_cast<uint32_t>(button), 1);
  }
}

// The mouse's two axes, also driven by the joystick's first two.
void load_axis_mappings(int32_t handle, const std::string& device) {
  for (int32_t axis = 0; axis < MAPPED_AXES; ++axis) {
    std::string number = std::to_string(axis);
    int32_t analog = analog_axis_by_name(read_name(handle, device + "AnalogAxes" + number).text);
    if (analog >= 0) set_mouse_axis_function(static_cast<uint32_t>(axis), analog);
    int32_t scale = 0;
    if (ini_read_int(handle, CONTROLS_SECTION, (device + "AnalogScale" + number).c_str(), &scale) == 0)
      set_mouse_axis_scale(static_cast<uint32_t>(axis), scale);
  }
}

void load_joystick_port(int32_t handle) {
  int32_t port = 0;
  if (ini_read_int(handle, CONTROLS_SECTION, "JoystickPort", &port) == 0) joystick_port = static_cast<uint8_t>(port);
}

}  // namespace

void load_key_bindings_from_setup() {
  int32_t handle = setup_script_handle;
  int32_t count = ini_count_entries(handle, KEY_DEFINITIONS);
  for (int32_t i = 0; i < count; ++i) {
    const char* key = ini_entry_key_at(handle, KEY_DEFINITIONS, i);
    int32_t function = game_function_by_name(key);
    if (function < 0) continue;
    NameBuffer first, second;
    ini_read_two_texts(handle, KEY_DEFINITIONS, key, first.text, NAME_BUFFER_SIZE, second.text, NAME_BUFFER_SIZE);
    bind_function_key(static_cast<uint32_t>(function), scancode_of_word(first.text), scancode_of_word(second.text));
  }
}

void load_mouse_mappings(int32_t handle) {
  load_button_mappings(handle, "Mouse");
  load_axis_mappings(handle, "Mouse");
  int32_t sensitivity = 0;
  if (ini_read_int(handle, CONTROLS_SECTION, "MouseSensitivity", &sensitivity) == 0) set_mouse_sensitivity(sensitivity);
}

void load_joystick_mappings(int32_t handle) {
  load_button_mappings(handle, "Joystick");
  load_axis_mappings(handle, "Joystick");
  load_joystick_port(handle);
  ini_read_int(handle, CONTROLS_SECTION, "EnableRudder", &enable_rudder);
}

void load_gamepad_mappings(int32_t handle) {
  load_button_mappings(handle, "Joystick");
  load_joystick_port(handle);
}

}  // namespace tolmar
