#pragma once
// The sounds a cut-scene starts after each of its frames, by cut-scene type
// (the end-of-episode types 0..3 by the episode being played). Main thread.
#include <cstdint>

namespace tolmar {

// In a cue list: every sound stopped instead of one started.
inline constexpr int16_t CUE_STOP_ALL = -1;

struct CutsceneCues {
  int16_t sounds[2];  // in the order they start
  int32_t count;
};

// What frame `frame` (from 1) of a cut-scene of the type cues in the episode
// (counted from 0).
CutsceneCues cutscene_cues(uint8_t type, int32_t episode, int32_t frame);

// Starts the cues of the frame at a fixed volume: the episode-keyed list of
// types 0..3 (by the game's episode), the logo's, the fourth episode's
// openings (types 6, 7, 9); and the list of any type.
void cue_episode_end_sounds(int32_t frame);
void cue_logo_sounds(int32_t frame);
void cue_intro_sounds(uint8_t type, int32_t frame);
void cue_cutscene_sounds(uint8_t type, int32_t frame);

}  // namespace tolmar
