#pragma once
// Audio switched on over the hand-pulled output twin, with the done values
// that reach the game's callback recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sound/audio_manual.h"
#include "sound/audio_output.h"
#include "sound/mixer.h"
#include "sound/mixer_state.h"
#include "sound/soundfont.h"
#include "sound_files.h"

namespace tolmar {

inline std::vector<uint32_t> DONE_VALUES;
inline void record_done(uint32_t value) { DONE_VALUES.push_back(value); }

// Installs a fresh twin with the given devices; audio is off until started.
inline ManualAudioBackend* install_manual_output(ManualOutputSetup setup = {}) {
  reset_audio_output_for_tests();
  auto backend = std::make_unique<ManualAudioBackend>(std::move(setup));
  ManualAudioBackend* raw = backend.get();
  set_audio_backend(std::move(backend));
  return raw;
}

class AudioOff : public testing::Test {
 protected:
  // No SoundFont unless a test lays one out: the search sees no places.
  void SetUp() override {
    set_soundfont_places_for_tests(std::vector<std::string>{});
    output = install_manual_output();
    DONE_VALUES.clear();
    mixer_register_done_hook(record_done);
  }
  void TearDown() override {
    reset_audio_output_for_tests();
    set_soundfont_places_for_tests(std::nullopt);
    mixer_register_done_hook(nullptr);
  }
  ManualAudioBackend* output = nullptr;
};

class AudioOn : public AudioOff {
 protected:
  void SetUp() override {
    AudioOff::SetUp();
    testing::internal::CaptureStderr();
    bool on = init_audio_output();
    start_log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(on);
  }
  AudioMixer& mixer() { return *active_mixer(); }
  std::string start_log;
};

// An 8-bit mono WAVE of the given bytes at a rate.
inline soundtest::Bytes tone(uint32_t rate, const soundtest::Bytes& samples) {
  return soundtest::wav_file(1, rate, 8, samples);
}

inline int32_t start(const soundtest::Bytes& file, int32_t priority = 0, int32_t done = 0, int32_t loop = 0) {
  return mixer_add_sample_voice(file.data(), file.size(), loop, 0, 1.0f, 1.0f, priority, done);
}

}  // namespace tolmar
