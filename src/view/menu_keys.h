#pragma once
// The scan codes the menus read, and small key helpers of their own. Main
// thread only.
#include <cstdint>

#include "platform/input.h"

namespace tolmar::menu_key {

inline constexpr uint8_t ESCAPE = 1;
inline constexpr uint8_t Q = 16;
inline constexpr uint8_t Y = 21;
inline constexpr uint8_t ENTER = 28;
inline constexpr uint8_t N = 49;
inline constexpr uint8_t SPACE = 57;
inline constexpr uint8_t KPAD8 = 72;
inline constexpr uint8_t KPAD9 = 73;
inline constexpr uint8_t KPAD4 = 75;
inline constexpr uint8_t KPAD6 = 77;
inline constexpr uint8_t KPAD2 = 80;
inline constexpr uint8_t UP = 90;
inline constexpr uint8_t PGUP = 99;
inline constexpr uint8_t PGDN = 100;
inline constexpr uint8_t KPAD_ENTER = 104;
inline constexpr uint8_t DOWN = 106;
inline constexpr uint8_t LEFT = 107;
inline constexpr uint8_t RIGHT = 108;

inline bool down(uint8_t scan) { return key_down[scan] != 0; }

template <typename... Scans>
bool any_down(Scans... scans) {
  return (down(scans) || ...);
}

template <typename... Scans>
void release(Scans... scans) {
  ((key_down[scans] = 0), ...);
}

}  // namespace tolmar::menu_key
