#include "sound/music.h"

#include <cstdio>

#include "sound/mixer.h"

namespace tolmar {

// No SoundFont reader is built in, so no file can be accepted.
std::shared_ptr<SoundFont> find_soundfont() {
  std::fprintf(stderr,
               "music: no .sf2 SoundFont found (put one next to TOLMAR.GRP or set TOLMAR_SOUNDFONT); "
               "music disabled\n");
  return nullptr;
}

// No song player is built in: every song is refused and the music slot, with
// whatever plays in it, is left alone.
int32_t mixer_begin_song(const uint8_t* data, size_t length, int32_t loop) { return -1; }

// Nothing plays FM timbres yet.
void mixer_take_timbres(const uint8_t* bank) {}

}  // namespace tolmar
