#pragma once
// The hash the state log writes: a 64-bit hash over 8-byte little-endian
// words, so that a large table costs an eighth of a byte-wise hash; the same
// on every machine. Each call mixes in its length as well as its bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tolmar {

class StateHasher {
 public:
  void bytes(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (; n >= 8; p += 8, n -= 8) mix(load_word(p));
    mix(load_tail(p, n) ^ (static_cast<uint64_t>(n) << 56));
  }
  template <typename T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  uint64_t result() const {
    uint64_t h = h_;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
  }

 private:
  // The bytes as a little-endian number whatever the machine.
  static uint64_t load_word(const uint8_t* p) {
    uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
  }
  static uint64_t load_tail(const uint8_t* p, size_t n) {
    uint64_t w = 0;
    for (size_t i = 0; i < n; ++i) w |= static_cast<uint64_t>(p[i]) << (8 * i);
    return w;
  }
  void mix(uint64_t w) {
    h_ ^= w * 0x9E3779B97F4A7C15ull;
    h_ = ((h_ << 29) | (h_ >> 35)) * 0xBF58476D1CE4E5B9ull;
  }
  uint64_t h_ = 0x243F6A8885A308D3ull;
};

}  // namespace tolmar
