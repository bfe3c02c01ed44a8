// The OPL3 chip layer over the emulator: the per-channel pan registers of
// both register sets, and a plain sine voice at the pitch its registers ask.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/opl_chip.h"

namespace tolmar {
namespace {

// Pan 128 must give equal gains although the midpoint of 0 to 255 is 127.5. The loop then checks
// that the squares sum to 1 at each step and that the left gain falls strictly, so no two pan
// values sound alike.
TEST(PanGains, ConstantPowerFromLeftToRight) {
  EXPECT_FLOAT_EQ(pan_gains(0).left, 1.0f);
  EXPECT_NEAR(pan_gains(0).right, 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(pan_gains(128).left, pan_gains(128).right);
  EXPECT_NEAR(pan_gains(255).left, 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(pan_gains(255).right, 1.0f);
  for (int pan = 0; pan < 256; ++pan) {
    PanGains g = pan_gains(static_cast<uint8_t>(pan));
    EXPECT_NEAR(g.left * g.left + g.right * g.right, 1.0f, 1e-5) << pan;
    if (pan > 0) {
      EXPECT_LT(g.left, pan_gains(static_cast<uint8_t>(pan - 1)).left) << pan;
    }
  }
}

struct Sound {
  std::vector<float> left, right;
};

// One sustained sine note (modulator silent) on the channel of the
// register set (base 0 or 0x100), at the block and frequency number.
Sound sine_note(uint16_t base, uint8_t channel, uint8_t pan, uint16_t fnum, uint8_t block, size_t frames) {
  std::unique_ptr<OplChip> chip = make_opl3_chip();
  chip->reset(44100);
  // This switches the chip to OPL3 mode, and it comes first because the side bits of the 0xC0
  // registers count only in that mode.
  chip->write(0x105, 0x01);
  // Operator offsets skip 6, 7, 14 and 15, and a carrier sits three above its modulator. Channel 8
  // of set 0x100 gets m = 0x112 and k = 0x115.
  const uint8_t slot_offsets[9][2] = {{0, 3}, {1, 4}, {2, 5}, {8, 11}, {9, 12}, {10, 13}, {16, 19}, {17, 20}, {18, 21}};
  uint16_t m = base + slot_offsets[channel][0], k = base + slot_offsets[channel][1];
  chip->write(m + 0x20, 0x21);
  chip->write(k + 0x20, 0x21);
  chip->write(m + 0x40, 0x3F);
  chip->write(k + 0x40, 0x00);
  chip->write(m + 0x60, 0xF0);
  chip->write(k + 0x60, 0xF0);
  chip->write(m + 0x80, 0x0F);
  chip->write(k + 0x80, 0x0F);
  // Both output sides are enabled here, so the pan register alone decides the balance.
  chip->write(base + 0xC0 + channel, 0x30);
  chip->write(base + 0xD0 + channel, pan);
  chip->write(base + 0xA0 + channel, fnum & 0xFF);
  // Key-on goes last, so the note starts with every other register in place. Block 4 and number
  // 577 (0x241) give 0x41 in the low register and 0x20 | 0x10 | 0x02 = 0x32 here.
  chip->write(base + 0xB0 + channel, static_cast<uint8_t>(0x20 | block << 2 | fnum >> 8));
  Sound s;
  for (size_t i = 0; i < frames; ++i) {
    OplFrame f = chip->generate();
    s.left.push_back(f.left);
    s.right.push_back(f.right);
  }
  return s;
}

float peak(const std::vector<float>& v, size_t from) {
  float p = 0;
  for (size_t i = from; i < v.size(); ++i) p = std::max(p, std::fabs(v[i]));
  return p;
}

double rising_crossings_per_second(const std::vector<float>& v, size_t from, double rate) {
  std::vector<size_t> at;
  for (size_t i = from + 1; i < v.size(); ++i)
    if (v[i - 1] < 0 && v[i] >= 0) at.push_back(i);
  if (at.size() < 2) return 0;
  // N crossings enclose N - 1 periods: crossings at 100, 200 and 300 at 44100 Hz give 2 * 44100 /
  // 200 = 441. Fewer than two have no span to divide by, hence the early return.
  return (at.size() - 1) * rate / double(at.back() - at.front());
}

TEST(OplChip, PanRegistersOfBothSets) {
  for (uint16_t base : {0x000, 0x100}) {
    Sound left = sine_note(base, 8, 0, 577, 4, 4000);
    Sound right = sine_note(base, 8, 255, 577, 4, 4000);
    Sound centre = sine_note(base, 8, 128, 577, 4, 4000);
    float full = peak(left.left, 1000);
    EXPECT_GT(full, 1000.0f) << base;
    // The far side is checked from the first frame and must be exactly zero, so even the attack
    // may not leak across.
    EXPECT_EQ(peak(left.right, 0), 0.0f) << base;
    EXPECT_EQ(peak(right.left, 0), 0.0f) << base;
    EXPECT_NEAR(peak(right.right, 1000), full, full * 0.01f) << base;
    EXPECT_NEAR(peak(centre.left, 1000), full * 0.7071f, full * 0.01f) << base;
    EXPECT_NEAR(peak(centre.right, 1000), full * 0.7071f, full * 0.01f) << base;
  }
}

// Block 4, number 577: 577 * 49716 / 2^16 = 437.7 Hz.
TEST(OplChip, PitchOfTheFrequencyRegisters) {
  Sound a = sine_note(0x100, 3, 128, 577, 4, 44100);
  EXPECT_NEAR(rising_crossings_per_second(a.left, 2000, 44100), 437.7, 0.5);
  // Each block down halves the pitch, so block 2 divides by 2^18: about 65.05 Hz.
  Sound low = sine_note(0, 0, 128, 343, 2, 44100);
  EXPECT_NEAR(rising_crossings_per_second(low.left, 2000, 44100), 343 * 49716.0 / (1 << 18), 0.5);
}

TEST(OplChip, ResetSilences) {
  std::unique_ptr<OplChip> chip = make_opl3_chip();
  chip->reset(22050);
  for (int i = 0; i < 1000; ++i) {
    OplFrame f = chip->generate();
    ASSERT_EQ(f.left, 0);
    ASSERT_EQ(f.right, 0);
  }
}

}  // namespace
}  // namespace tolmar
