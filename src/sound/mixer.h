#pragma once
// The mixer as the platform sees it: the values of finished voices, handed
// back to the game's sound module on the main thread.
#include <cstdint>
#include <optional>
#include <vector>

namespace tolmar {

// Set by the sound start-up; called once per finished voice, in order, on
// the main thread and outside the mixer's lock.
using SoundDoneCallback = void (*)(uint32_t done_value);
extern SoundDoneCallback SOUND_DONE_CALLBACK;

// Swaps the list of finished-voice values for an empty one under the mixer's
// lock; none while audio output is off.
std::optional<std::vector<uint32_t>> take_finished_voice_values();

}  // namespace tolmar
