// The OPL3 chip on the YMF262 emulator of the AdPlug library: the only file
// of this folder that includes its header. The emulator mixes its channels
// itself; the pans need each channel's own output, so this layer runs the
// emulator at the chip's rate, mixes the channels with their pans, and
// resamples to the output rate.
// The library builds the emulator as C; its header says so only to C.
extern "C" {
#include <adplug/nukedopl.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "sound/opl_chip.h"

namespace tolmar {

namespace {

constexpr uint32_t CHIP_RATE = 49716;  // the YMF262's own sample rate
constexpr size_t QUEUE_SIZE = 1024;
constexpr uint64_t WRITE_SPACING = 2;  // chip samples between two queued writes
// Beyond these an output frame costs thousands of chip samples, or the chip
// samples are mostly thrown away.
constexpr uint32_t MIN_RATE = 1000;
constexpr uint32_t MAX_RATE = 1u << 20;
constexpr int CHIP_CHANNELS = 18;
constexpr uint8_t CENTRE_PAN = 128;

struct QueuedWrite {
  uint64_t due;  // chip sample at which it applies
  uint16_t reg;
  uint8_t value;
};

int16_t clamp_sample(float value) { return static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f)); }

int16_t between(int16_t a, int16_t b, double t) {
  return static_cast<int16_t>(static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * t);
}

class EmulatedOpl3 final : public OplChip {
 public:
  EmulatedOpl3() { reset(44100); }
  EmulatedOpl3(const EmulatedOpl3&) = delete;  // the emulator points into itself
  EmulatedOpl3& operator=(const EmulatedOpl3&) = delete;

  void reset(uint32_t rate) override {
    rate = std::clamp(rate, MIN_RATE, MAX_RATE);
    OPL3_Reset(&chip_, rate);
    gains_.fill(pan_gains(CENTRE_PAN));
    head_ = count_ = 0;
    clock_ = last_due_ = 0;
    step_ = static_cast<double>(CHIP_RATE) / rate;
    phase_ = 0.0;
    previous_ = current_ = {0, 0};
  }

  void write(uint16_t reg, uint8_t value) override {
    if (count_ == QUEUE_SIZE) apply(pop());  // a full queue lets its oldest write through at once
    last_due_ = std::max(clock_, last_due_ + WRITE_SPACING);
    queue_[(head_ + count_) % QUEUE_SIZE] = {last_due_, static_cast<uint16_t>(reg & 0x1FF), value};
    ++count_;
  }

  OplFrame generate() override {
    while (phase_ >= 1.0) {
      previous_ = current_;
      current_ = chip_sample();
      phase_ -= 1.0;
    }
    OplFrame frame{between(previous_.left, current_.left, phase_), between(previous_.right, current_.right, phase_)};
    phase_ += step_;
    return frame;
  }

 private:
  QueuedWrite pop() {
    QueuedWrite w = queue_[head_];
    head_ = (head_ + 1) % QUEUE_SIZE;
    --count_;
    return w;
  }

  void apply(const QueuedWrite& w) {
    unsigned low = w.reg & 0xFF;
    if (low >= 0xD0 && low <= 0xD8) gains_[(w.reg >> 8) * 9 + (low - 0xD0)] = pan_gains(w.value);
    else OPL3_WriteReg(&chip_, w.reg, w.value);
  }

  // One sample at the chip's rate, its channels mixed with their pans; a
  // channel switched off on a side (register 0xC0) stays off there.
  OplFrame chip_sample() {
    while (count_ > 0 && queue_[head_].due <= clock_) apply(pop());
    Bit16s mixed[2];
    OPL3_Generate(&chip_, mixed);
    ++clock_;
    float left = 0.0f, right = 0.0f;
    for (int c = 0; c < CHIP_CHANNELS; ++c) {
      const opl3_channel& channel = chip_.channel[c];
      auto sum = static_cast<float>(*channel.out[0] + *channel.out[1] + *channel.out[2] + *channel.out[3]);
      if (channel.cha) left += sum * gains_[c].left;
      if (channel.chb) right += sum * gains_[c].right;
    }
    return {clamp_sample(left), clamp_sample(right)};
  }

  opl3_chip chip_{};
  std::array<PanGains, CHIP_CHANNELS> gains_{};
  std::array<QueuedWrite, QUEUE_SIZE> queue_{};
  size_t head_ = 0;
  size_t count_ = 0;
  uint64_t clock_ = 0;     // chip samples generated
  uint64_t last_due_ = 0;  // when the newest queued write applies
  double step_ = 1.0;      // chip samples per output frame
  double phase_ = 0.0;     // the output frame's place between the two chip samples
  OplFrame previous_{0, 0};
  OplFrame current_{0, 0};
};

}  // namespace

PanGains pan_gains(uint8_t pan) {
  // 128 is the exact centre, so the two halves are scaled apart.
  double x = pan <= CENTRE_PAN ? pan / 256.0 : 0.5 + (pan - CENTRE_PAN) / 254.0;
  double angle = x * std::numbers::pi / 2.0;
  return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

std::unique_ptr<OplChip> make_opl3_chip() { return std::make_unique<EmulatedOpl3>(); }

}  // namespace tolmar
