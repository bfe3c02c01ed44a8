// The idle routine hands the done values of voices that ended on the audio
// thread to the game's sound callback.
#include <gtest/gtest.h>

#include <vector>

#include "platform/present.h"
#include "platform_fixture.h"
#include "sound/audio_manual.h"
#include "sound/mixer.h"

namespace tolmar {
namespace {

std::vector<uint32_t> HANDED_BACK;

TEST(PlatformIdle, HandsFinishedVoicesToTheSoundCallback) {
  ensure_platform();
  reset_audio_output_for_tests();
  auto backend = std::make_unique<ManualAudioBackend>(ManualOutputSetup{});
  ManualAudioBackend* output = backend.get();
  set_audio_backend(std::move(backend));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(init_audio_output());
  testing::internal::GetCapturedStderr();
  mixer_register_done_hook([](uint32_t value) { HANDED_BACK.push_back(value); });

  // Three 8-bit samples: a voice that ends within the first block.
  const uint8_t wave[] = {'R', 'I', 'F', 'F', 39, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                          1,   0,   1,   0,   0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0,
                          'd', 'a', 't', 'a', 3, 0, 0, 0, 128, 200, 60};
  ASSERT_EQ(mixer_add_sample_voice(wave, sizeof wave, 0, 0, 1.0f, 1.0f, 0, 9), 1);
  platform_idle();
  EXPECT_TRUE(HANDED_BACK.empty());
  output->pull(256);
  platform_idle();
  EXPECT_EQ(HANDED_BACK, std::vector<uint32_t>{9});
  platform_idle();
  EXPECT_EQ(HANDED_BACK.size(), 1u);

  mixer_register_done_hook(nullptr);
  reset_audio_output_for_tests();
}

}  // namespace
}  // namespace tolmar
