#pragma once
// Little-endian fields of files and datagrams, read from a byte buffer.
#include <cstdint>

namespace tolmar {

inline uint16_t read_u16le(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t read_u32le(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline int16_t read_le16(const uint8_t* p) { return static_cast<int16_t>(read_u16le(p)); }
inline int32_t read_le32(const uint8_t* p) { return static_cast<int32_t>(read_u32le(p)); }

}  // namespace tolmar
