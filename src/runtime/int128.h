#pragma once
// 128-bit signed integers for the products and quotients that overflow 64
// bits. Int128 is the compiler's own type where it has one; elsewhere (32-bit
// processors) PortableInt128, two 64-bit words with the same results:
// wrapping sums and products, truncating division, arithmetic right shifts,
// conversions that keep the low bits.
#include <concepts>
#include <cstdint>

namespace tolmar {

class PortableInt128 {
 public:
  constexpr PortableInt128() = default;
  // Sign-extends a signed value, zero-extends an unsigned one.
  template <std::integral T>
  constexpr PortableInt128(T v)  // NOLINT: converts like the built-in type
      : hi_(std::signed_integral<T> && v < 0 ? ~uint64_t{0} : 0), lo_(static_cast<uint64_t>(v)) {}

  // The low bits, as a cast of the built-in type keeps them.
  template <std::integral T>
  constexpr explicit operator T() const {
    return static_cast<T>(lo_);
  }

  friend constexpr PortableInt128 operator+(PortableInt128 a, PortableInt128 b) {
    uint64_t lo = a.lo_ + b.lo_;
    return from_words(a.hi_ + b.hi_ + (lo < a.lo_ ? 1 : 0), lo);
  }
  friend constexpr PortableInt128 operator-(PortableInt128 a) { return from_words(~a.hi_, ~a.lo_) + 1; }
  friend constexpr PortableInt128 operator-(PortableInt128 a, PortableInt128 b) { return a + -b; }
  // The low 128 bits of the product, the same for signed and unsigned words.
  friend constexpr PortableInt128 operator*(PortableInt128 a, PortableInt128 b) {
    PortableInt128 low = multiply_words(a.lo_, b.lo_);
    return from_words(low.hi_ + a.hi_ * b.lo_ + a.lo_ * b.hi_, low.lo_);
  }
  // Rounds toward zero; the divisor is never zero.
  friend constexpr PortableInt128 operator/(PortableInt128 a, PortableInt128 b) {
    bool negative = a.negative() != b.negative();
    PortableInt128 q = divide_magnitudes(a.negative() ? -a : a, b.negative() ? -b : b);
    return negative ? -q : q;
  }
  friend constexpr PortableInt128 operator<<(PortableInt128 a, int32_t n) {
    if (n == 0) return a;
    if (n >= 64) return from_words(a.lo_ << (n - 64), 0);
    return from_words((a.hi_ << n) | (a.lo_ >> (64 - n)), a.lo_ << n);
  }
  // Arithmetic: the sign fills the top.
  friend constexpr PortableInt128 operator>>(PortableInt128 a, int32_t n) {
    if (n == 0) return a;
    uint64_t fill = a.negative() ? ~uint64_t{0} : 0;
    if (n >= 64) return from_words(fill, n == 64 ? a.hi_ : (a.hi_ >> (n - 64)) | (fill << (128 - n)));
    return from_words((a.hi_ >> n) | (fill << (64 - n)), (a.lo_ >> n) | (a.hi_ << (64 - n)));
  }

  friend constexpr bool operator==(PortableInt128 a, PortableInt128 b) = default;
  friend constexpr bool operator<(PortableInt128 a, PortableInt128 b) {
    if (a.hi_ != b.hi_) return static_cast<int64_t>(a.hi_) < static_cast<int64_t>(b.hi_);
    return a.lo_ < b.lo_;
  }
  friend constexpr bool operator>(PortableInt128 a, PortableInt128 b) { return b < a; }
  friend constexpr bool operator<=(PortableInt128 a, PortableInt128 b) { return !(b < a); }
  friend constexpr bool operator>=(PortableInt128 a, PortableInt128 b) { return !(a < b); }

 private:
  static constexpr PortableInt128 from_words(uint64_t hi, uint64_t lo) {
    PortableInt128 v;
    v.hi_ = hi;
    v.lo_ = lo;
    return v;
  }
  constexpr bool negative() const { return (hi_ >> 63) != 0; }
  // The full product of two words, by 32-bit halves.
  static constexpr PortableInt128 multiply_words(uint64_t a, uint64_t b) {
    uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return from_words(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu));
  }
  // Both read as unsigned 128-bit numbers: a bit at a time, as on paper.
  static constexpr PortableInt128 divide_magnitudes(PortableInt128 n, PortableInt128 d) {
    PortableInt128 q, r;
    for (int32_t bit = 127; bit >= 0; --bit) {
      r = from_words((r.hi_ << 1) | (r.lo_ >> 63), (r.lo_ << 1) | (n.word_bit(bit)));
      if (!unsigned_less(r, d)) {
        r = r - d;
        if (bit >= 64) q.hi_ |= uint64_t{1} << (bit - 64);
        else q.lo_ |= uint64_t{1} << bit;
      }
    }
    return q;
  }
  constexpr uint64_t word_bit(int32_t bit) const { return bit >= 64 ? (hi_ >> (bit - 64)) & 1 : (lo_ >> bit) & 1; }
  static constexpr bool unsigned_less(PortableInt128 a, PortableInt128 b) {
    return a.hi_ != b.hi_ ? a.hi_ < b.hi_ : a.lo_ < b.lo_;
  }

  uint64_t hi_ = 0;
  uint64_t lo_ = 0;
};

#if defined(__SIZEOF_INT128__)
using Int128 = __int128;
#else
using Int128 = PortableInt128;
#endif

}  // namespace tolmar
