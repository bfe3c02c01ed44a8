/*
 * Looks up which sounds belong to a cut-scene frame and starts them. The cue_ functions pass a
 * type and frame to start_cues, which adds the current episode, asks cutscene_cues for the matches
 * and plays them or stops all voices. The lookup itself changes nothing, so it can be called
 * without making a sound. No record is kept of what has played: asking twice for the same frame
 * starts its sounds twice.
 */
#include "view/cutscene_cues.h"

#include "actors/game_settings.h"
#include "actors/sound_voices.h"
#include "sound/mixer.h"

namespace tolmar {

namespace {

struct Cue {
  int16_t frame;
  int16_t sound;
};

// Lists whose key is the episode, shared by the end-of-episode types 0..3.
constexpr Cue SECOND_EPISODE_END[] = {{1, 91},   {26, 295}, {36, 296},  {54, 158}, {62, 297},
                                      {75, 298}, {81, 299}, {115, 300}, {124, 301}};
// Frame 102 appears twice and starts 158 before 69.
constexpr Cue THIRD_EPISODE_END[] = {{1, 308},   {98, 38},  {102, 158}, {102, 69},
                                     {124, 30},  {134, 29}, {158, 14}};

// Lists by type, 5..11; two cues of one frame start in the order listed.
constexpr Cue LOGO[] = {{1, 244}, {19, 14}};
constexpr Cue FIRST_OPENING[] = {{1, 363}, {7, 365}, {12, 364}, {26, 366}};
constexpr Cue SECOND_OPENING[] = {{1, 392}, {12, 21}, {18, 367}, {34, 21}};
constexpr Cue FIRST_ENDING[] = {{3, 48}, {35, 384}};
constexpr Cue THIRD_OPENING[] = {{10, 368}};
constexpr Cue SECOND_ENDING[] = {{11, 48}, {20, 384}, {39, 385}, {50, CUE_STOP_ALL}};
constexpr Cue THIRD_ENDING[] = {{1, 370}, {40, 384}, {40, 48}, {50, 393}};

struct CueList {
  const Cue* cues;
  int32_t count;
};

// The count is deduced from the array, so it follows when a cue is added or removed. The list only
// points at the table, which lives as long as the program.
template <size_t N>
constexpr CueList list_of(const Cue (&cues)[N]) {
  return {cues, static_cast<int32_t>(N)};
}

constexpr CueList NO_CUES = {nullptr, 0};

// The episode matters only for types 0..3. Type 4 and anything above 11 fall to the empty list.
CueList list_for(uint8_t type, int32_t episode) {
  switch (type) {
    case 0: case 1: case 2: case 3:
      if (episode == 1) return list_of(SECOND_EPISODE_END);
      if (episode == 2) return list_of(THIRD_EPISODE_END);
      return NO_CUES;
    case 5: return list_of(LOGO);
    case 6: return list_of(FIRST_OPENING);
    case 7: return list_of(SECOND_OPENING);
    case 8: return list_of(FIRST_ENDING);
    case 9: return list_of(THIRD_OPENING);
    case 10: return list_of(SECOND_ENDING);
    case 11: return list_of(THIRD_ENDING);
    default: return NO_CUES;
  }
}

void start_cues(uint8_t type, int32_t frame) {
  const CutsceneCues cues = cutscene_cues(type, game_settings.episode, frame);
  for (int32_t i = 0; i < cues.count; ++i) {
    if (cues.sounds[i] == CUE_STOP_ALL) {
      mixer_drop_all_voices();
    } else {
      play_global_sound(cues.sounds[i]);
    }
  }
}

}  // namespace

CutsceneCues cutscene_cues(uint8_t type, int32_t episode, int32_t frame) {
  CutsceneCues out{{0, 0}, 0};
  const CueList list = list_for(type, episode);
  // Scans the list in order and stops after two matches, the capacity of sounds. Type 11 at frame
  // 40 gives 384, then 48; a frame without cues gives count 0. A third cue on one frame would be
  // dropped.
  for (int32_t i = 0; i < list.count && out.count < 2; ++i) {
    if (list.cues[i].frame == frame) out.sounds[out.count++] = list.cues[i].sound;
  }
  return out;
}

// Type 0 stands for 0..3, which share the same lists.
void cue_episode_end_sounds(int32_t frame) { start_cues(0, frame); }

void cue_logo_sounds(int32_t frame) { start_cues(5, frame); }

void cue_intro_sounds(uint8_t type, int32_t frame) {
  // Types other than these three are ignored here, even those that have a list.
  if (type == 6 || type == 7 || type == 9) start_cues(type, frame);
}

void cue_cutscene_sounds(uint8_t type, int32_t frame) { start_cues(type, frame); }

}  // namespace tolmar
