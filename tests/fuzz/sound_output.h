#pragma once
// Audio switched on over the hand-pulled output twin, with no SoundFont
// searched for, once per process: the sound targets' output.
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sound/audio_manual.h"
#include "sound/audio_output.h"
#include "sound/soundfont.h"

namespace tolmar::fuzz {

inline ManualAudioBackend& manual_output() {
  static ManualAudioBackend* backend = [] {
    set_soundfont_places_for_tests(std::vector<std::string>{});
    auto made = std::make_unique<ManualAudioBackend>(ManualOutputSetup{});
    ManualAudioBackend* raw = made.get();
    set_audio_backend(std::move(made));
    if (!init_audio_output()) broken("audio does not start on the manual output", __FILE__, __LINE__);
    return raw;
  }();
  return *backend;
}

}  // namespace tolmar::fuzz
