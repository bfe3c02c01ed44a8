// Makes the sample game data: TOLMAR.GRP in the folder given as argument.
#include <cstdio>
#include <exception>
#include <string>

#include "blast_data.h"
#include "family_maps.h"
#include "bomb_maps.h"
#include "cutscene_data.h"
#include "hits_data.h"
#include "effector_maps.h"
#include "engine_data.h"
#include "episode_maps.h"
#include "grp_writer.h"
#include "large_map_data.h"
#include "limit_maps.h"
#include "lookup_data.h"
#include "map_data.h"
#include "music_data.h"
#include "script_data.h"
#include "sector_maps.h"
#include "sound_data.h"
#include "taunt_data.h"
#include "text_members.h"
#include "voxel_data.h"

// Exit status: 2 for a wrong argument count, 1 when a step throws or the archive can't be written,
// 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tolmar_sampledata OUTPUT_FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  try {
    // Members gather in memory, and the order of adding is their order in the archive; TOLMAR.GRP
    // isn't opened until grp.write.
    sampledata::GroupWriter grp;
    sampledata::add_text_members(grp);
    sampledata::add_palette_file(grp);
    sampledata::add_tables_file(grp);
    sampledata::add_lookup_file(grp);
    sampledata::add_art_files(grp);
    sampledata::add_maps(grp);
    sampledata::add_episode_maps(grp);
    sampledata::add_limit_maps(grp);
    sampledata::add_large_map(grp);
    sampledata::add_effector_maps(grp);
    sampledata::add_bomb_maps(grp);
    sampledata::add_sector_maps(grp);
    sampledata::add_voxel_model(grp);
    sampledata::add_script_files(grp);
    sampledata::add_sounds(grp);
    sampledata::add_game_sounds(grp);
    sampledata::add_music(grp);
    sampledata::add_blast_stage(grp);
    sampledata::add_hits_stage(grp);
    sampledata::add_cutscenes(grp);
    sampledata::add_family_maps(grp);
    // This goes to a file of its own, before the archive is written, so BRAX.VRK can be there even
    // if TOLMAR.GRP then fails.
    sampledata::write_taunt_file(folder + "/BRAX.VRK");
    // write returns false instead of throwing, hence the separate message; fopen makes no folders,
    // so the output folder must exist already.
    if (!grp.write(folder + "/TOLMAR.GRP")) {
      std::fprintf(stderr, "tolmar_sampledata: cannot write %s/TOLMAR.GRP\n", folder.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    // A member name that is empty or longer than 12 characters ends here, thrown by
    // GroupWriter::add.
    std::fprintf(stderr, "tolmar_sampledata: %s\n", e.what());
    return 1;
  }
  return 0;
}
