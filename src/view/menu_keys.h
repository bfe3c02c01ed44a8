#pragma once
// Small key helpers of the menus, over the scan codes of platform/input.h.
// Main thread only.
#include <cstdint>

#include "platform/input.h"

namespace tolmar::menu_key {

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
