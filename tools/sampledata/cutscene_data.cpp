/*
 * Encodes each sample cut-scene's movie and adds it to the group under the scene's name.
 */
#include "cutscene_data.h"

#include "sample_cutscenes.h"

namespace sampledata {

void add_cutscenes(GroupWriter& grp) {
  for (const SampleCutscene& scene : sample_cutscenes()) grp.add(scene.name, write_anm(sample_cutscene_movie(scene)));
}

}  // namespace sampledata
