// Stands in for the song renderer until music is built.
#include <cstdio>
#include <cstdlib>

#include "sound/render_music.h"

namespace tolmar {

Status render_song_to_wav(GroupArchive, const std::string&, const std::string&, double) {
  std::fputs("tolmar: the song renderer is not built yet\n", stderr);
  std::exit(2);
}

}  // namespace tolmar
