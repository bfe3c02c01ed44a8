#pragma once
// The sample game's cut-scenes, one for every cut-scene the game plays: the
// logo is a picture of the game's name coming down over a harbour at night,
// the others short original animations of shapes over bands.
#include <cstdint>
#include <vector>

#include "anm_writer.h"

namespace sampledata {

struct SampleCutscene {
  const char* name;  // as the game asks for it
  uint8_t type;      // the cut-scene type it is played as
  int32_t frames;
};

const std::vector<SampleCutscene>& sample_cutscenes();
// The pictures and palette the generator draws for the cut-scene.
AnmMovie sample_cutscene_movie(const SampleCutscene& scene);

}  // namespace sampledata
