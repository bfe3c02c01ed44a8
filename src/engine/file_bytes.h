#pragma once
// Little-endian fields of the engine's data files, read from a byte buffer.
#include <cstdint>

namespace tolmar {

inline int16_t read_le16(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8); }

inline int32_t read_le32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace tolmar
