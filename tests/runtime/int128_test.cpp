// The two-word 128-bit integer of 32-bit builds gives what the compiler's
// own type gives, operation by operation, on the edges of both words and on
// generated values.
#include "runtime/int128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#if defined(__SIZEOF_INT128__)

namespace {

using tolmar::PortableInt128;

// The built-in value with the same bits.
__int128 native(PortableInt128 v) {
  // The halves are joined as unsigned words, since a low word with its top bit set would otherwise
  // spread its sign over the high one. For -1 both words are all ones, and so is the result.
  return static_cast<__int128>((static_cast<unsigned __int128>(static_cast<uint64_t>(v >> 64)) << 64) |
                               static_cast<uint64_t>(v));
}

// The high word goes in signed and the low word unsigned: -1 becomes -1 shifted up by 64, plus
// 2^64 - 1, which is -1 again. This relies on the class's own shift and addition, so a mistake in
// those shows up in the other tests too.
PortableInt128 portable(__int128 v) {
  return (PortableInt128(static_cast<int64_t>(v >> 64)) << 64) + PortableInt128(static_cast<uint64_t>(v));
}

std::vector<__int128> operands() {
  std::vector<__int128> values = {0,         1,         -1,        2,          -2,         7,         -7,
                                  INT32_MAX, INT32_MIN, UINT32_MAX, INT64_MAX,  INT64_MIN, UINT64_MAX,
                                  -static_cast<__int128>(UINT64_MAX), static_cast<__int128>(1) << 100,
                                  -(static_cast<__int128>(1) << 100) + 12345};
  // A fixed start value gives the same sequence on each run. It must not be zero, because these
  // shifts and exclusive ors would then yield zero for ever.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto draw = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  // Products of 64-bit and 32-bit quantities, the sizes the engine multiplies.
  for (int i = 0; i < 40; ++i) {
    values.push_back(static_cast<int64_t>(draw()));
    values.push_back(static_cast<int32_t>(draw()));
    values.push_back(static_cast<__int128>(static_cast<int64_t>(draw())) * static_cast<int32_t>(draw()));
  }
  return values;
}

TEST(PortableInt128, ConvertsFromEveryIntegerWidthLikeTheBuiltInType) {
  EXPECT_EQ(native(PortableInt128(int8_t{-5})), -5);
  // An unsigned source must not be sign-extended: read as signed, the same byte would be -6.
  EXPECT_EQ(native(PortableInt128(uint8_t{250})), 250);
  EXPECT_EQ(native(PortableInt128(INT64_MIN)), static_cast<__int128>(INT64_MIN));
  EXPECT_EQ(native(PortableInt128(UINT64_MAX)), static_cast<__int128>(UINT64_MAX));
  // Narrowing keeps the low bits.
  EXPECT_EQ(static_cast<int32_t>(PortableInt128(int64_t{0x123456789})), static_cast<int32_t>(0x23456789));
  // The lowest 70 bits are zero, so the whole low word is too.
  EXPECT_EQ(static_cast<int64_t>(portable(static_cast<__int128>(-3) << 70)), 0);
}

TEST(PortableInt128, ArithmeticMatchesTheBuiltInType) {
  const std::vector<__int128> values = operands();
  for (__int128 a : values) {
    for (__int128 b : values) {
      SCOPED_TRACE(testing::Message() << static_cast<int64_t>(a >> 64) << ":" << static_cast<uint64_t>(a) << " "
                                      << static_cast<int64_t>(b >> 64) << ":" << static_cast<uint64_t>(b));
      PortableInt128 pa = portable(a), pb = portable(b);
      // Wrapping, as the engine's products with -fwrapv.
      auto wrap = [](unsigned __int128 v) { return static_cast<__int128>(v); };
      // The expected values are computed unsigned, where overflow wraps by definition. For
      // example, 2^100 times 2^100 gives 0.
      ASSERT_EQ(native(pa + pb), wrap(static_cast<unsigned __int128>(a) + static_cast<unsigned __int128>(b)));
      ASSERT_EQ(native(pa - pb), wrap(static_cast<unsigned __int128>(a) - static_cast<unsigned __int128>(b)));
      ASSERT_EQ(native(pa * pb), wrap(static_cast<unsigned __int128>(a) * static_cast<unsigned __int128>(b)));
      // Division needs no wrapping. It overflows only for the smallest value divided by -1, and no
      // operand goes much beyond 2^100 in size.
      if (b != 0) ASSERT_EQ(native(pa / pb), a / b);
      ASSERT_EQ(pa < pb, a < b);
      ASSERT_EQ(pa <= pb, a <= b);
      ASSERT_EQ(pa == pb, a == b);
    }
  }
}

TEST(PortableInt128, ShiftsMatchTheBuiltInTypeAtEveryDistance) {
  for (__int128 a : operands()) {
    // Distances 0 and 64 matter most: a two-word shift that also moves bits by 64 - n or n within
    // one word would shift that word by its full width, which is undefined.
    for (int n = 0; n < 128; ++n) {
      SCOPED_TRACE(n);
      ASSERT_EQ(native(portable(a) >> n), a >> n);
      ASSERT_EQ(native(portable(a) << n), static_cast<__int128>(static_cast<unsigned __int128>(a) << n));
    }
  }
}

}  // namespace

#endif
