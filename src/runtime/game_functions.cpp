/*
 * Translates between configuration names and numbers by linear search: a function's number is its
 * index in GAME_FUNCTION_NAMES, while an axis carries its number in its table row. A failed lookup
 * gives -1, or null when a number has no name.
 */
#include "game_functions.h"

#include <string>

#include "text_scan.h"

namespace tolmar {

namespace {

// NUL-terminated copies, so the names can be handed out as C texts.
const std::array<std::string, GAME_FUNCTION_COUNT>& terminated_function_names() {
  // Built once on the first call and kept until the program ends, so the pointers handed out by
  // c_str() stay valid.
  static const auto names = [] {
    std::array<std::string, GAME_FUNCTION_COUNT> out;
    for (size_t i = 0; i < out.size(); ++i) out[i] = std::string(GAME_FUNCTION_NAMES[i]);
    return out;
  }();
  return names;
}

}  // namespace

int32_t game_function_by_name(const char* name) {
  if (name == nullptr || *name == '\0') return -1;
  for (size_t i = 0; i < GAME_FUNCTION_NAMES.size(); ++i)
    if (names_match(GAME_FUNCTION_NAMES[i], name)) return static_cast<int32_t>(i);
  return -1;
}

const char* game_function_name(int32_t function) {
  if (function < 0 || function >= GAME_FUNCTION_COUNT) return nullptr;
  return terminated_function_names()[static_cast<size_t>(function)].c_str();
}

int32_t analog_axis_by_name(const char* name) {
  if (name == nullptr || *name == '\0') return -1;
  for (const AnalogAxisName& axis : ANALOG_AXIS_NAMES)
    if (names_match(axis.name, name)) return axis.axis;
  return -1;
}

}  // namespace tolmar
