#pragma once
// Music with sampled instruments: the search for a SoundFont, the check
// that refuses one whose samples are compressed, and songs played by the
// SoundFont synthesizer with its own MIDI file player.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/result.h"
#include "sound/mixer_state.h"

namespace tolmar {

// The name's extension is "sf2" in any case; a name that is just ".sf2"
// has no extension.
bool is_sf2_file_name(const std::string& path);

// The places searched, in order: TOLMAR_SOUNDFONT (a file or a folder), the
// current folder, the program's folder with its "../../assets" and
// "../Resources", and the system's SoundFont folder.
std::vector<std::string> soundfont_search_places();
// Tests only: search these places instead (none: the usual ones).
void set_soundfont_places_for_tests(std::optional<std::vector<std::string>> places);

// The files a place offers: a file itself whatever its name, else the
// folder's .sf2 entries in the order the system lists them.
std::vector<std::string> soundfont_candidates(const std::string& place);

// Accepts a SoundFont 2 file whose samples are plain PCM; refuses other
// files with the reason, compressed samples included.
Status check_soundfont_file(const std::string& path);

// The first SoundFont of the search that loads, its synthesizer running at
// `rate`, or none; prints one line either way.
std::shared_ptr<SoundFont> find_soundfont(double rate);

// The synthesizer side (soundfont_fluid.cpp). A SoundFont is loaded once
// and played by one synthesizer, shared by every song.
std::shared_ptr<SoundFont> load_soundfont(const std::string& path, double rate);
// The SoundFont with its synthesizer at `rate`: the same one when it
// already runs at that rate, else loaded again for it (none on failure).
std::shared_ptr<SoundFont> soundfont_at_rate(std::shared_ptr<SoundFont> font, double rate);

// A song on the SoundFont's synthesizer. It starts when told to play, after
// it has taken the music slot: the song before it resets the synthesizer
// as it goes.
class SoundFontSong : public MusicSource {
 public:
  virtual void play() = 0;
};
// Prepares the song (the bytes are copied); the mixer's lock is held, since
// the synthesizer may be playing.
Result<std::unique_ptr<SoundFontSong>> prepare_soundfont_song(std::shared_ptr<SoundFont> font,
                                                              std::span<const uint8_t> song, bool loop);

}  // namespace tolmar
