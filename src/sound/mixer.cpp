#include "sound/mixer.h"

namespace tolmar {

SoundDoneCallback SOUND_DONE_CALLBACK = nullptr;

// Seam: audio output is always off until the mixer module exists.
std::optional<std::vector<uint32_t>> take_finished_voice_values() { return std::nullopt; }

}  // namespace tolmar
