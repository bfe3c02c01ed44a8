#pragma once
// The names by which the configuration text refers to the game functions
// (the [KeyDefinitions] keys and the button mappings) and to the analog
// axes of the mouse and joystick mappings.
#include <array>
#include <cstdint>
#include <string_view>

#include "config.h"

namespace tolmar {

struct AnalogAxisName {
  std::string_view name;
  int32_t axis;
};

// Axis numbers as the input sample uses them (0 turning, 1 strafing,
// 2 looking, 5 moving).
inline constexpr std::array<AnalogAxisName, 4> ANALOG_AXIS_NAMES = {{
    {"analog_turning", 0},
    {"analog_strafing", 1},
    {"analog_lookingupanddown", 2},
    {"analog_moving", 5},
}};

// Whole names compared with the ASCII letters folded; the empty name and a
// null pointer match nothing.
int32_t game_function_by_name(const char* name);
// The name of function 0..51; null for any other number.
const char* game_function_name(int32_t function);
int32_t analog_axis_by_name(const char* name);

}  // namespace tolmar
