// The song half of the sound interface: which engine plays a song, and the
// song's copy. The players themselves are fm_player.h and soundfont.h.
#include "sound/music.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "sound/fm_player.h"
#include "sound/midi_events.h"
#include "sound/mixer.h"
#include "sound/mixer_state.h"
#include "sound/soundfont.h"
#include "sound/timbre.h"

namespace tolmar {

namespace {

constexpr uint64_t MAX_SONG_BYTES = 1048576;
std::atomic<bool> FM_ANNOUNCED{false};

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// The SoundFont song is prepared under the lock: the synthesizer it joins
// may be rendering the song before it.
int32_t start_soundfont_song(AudioMixer& mixer, const std::vector<uint8_t>& song, bool loop) {
  std::lock_guard lock(mixer.mutex);
  Result<std::unique_ptr<SoundFontSong>> prepared = prepare_soundfont_song(mixer.soundfont, song, loop);
  if (!prepared) return -1;
  SoundFontSong* started = prepared.value().get();
  replace_music(mixer, std::move(prepared).value());
  started->play();
  return 0;
}

}  // namespace

std::optional<std::vector<uint8_t>> copy_song(const uint8_t* data, size_t length) {
  if (!data || length < 4 || std::memcmp(data, "MThd", 4) != 0) return std::nullopt;
  std::span<const uint8_t> bytes(data, length);
  uint64_t total = length >= 8 ? 8 + uint64_t(read_be32(bytes, 4)) : length;
  uint16_t tracks = length >= 12 ? read_be16(bytes, 10) : 0;
  for (uint16_t t = 0; t < tracks && total <= MAX_SONG_BYTES && total + 8 <= length; ++t)
    total += 8 + uint64_t(read_be32(bytes, total + 4));
  if (total > MAX_SONG_BYTES) return std::nullopt;
  return std::vector<uint8_t>(data, data + std::min<uint64_t>(total, length));
}

bool music_style_is_original(const ConfigText& config) {
  std::string value = config_get(config, "Sound Setup", "MusicStyle").value_or("");
  std::string_view style = value;
  while (style.starts_with('"')) style.remove_prefix(1);
  while (style.ends_with('"')) style.remove_suffix(1);
  return equals_ignoring_ascii_case(style, "original");
}

void announce_fm_music() {
  if (!FM_ANNOUNCED.exchange(true)) std::fprintf(stderr, "music: original FM synth (OPL3)\n");
}

// The song is copied, the style read and an FM player made before the
// mixer's lock is taken, so the audio thread waits only for the swap.
int32_t mixer_begin_song(const uint8_t* data, size_t length, int32_t loop) {
  std::optional<std::vector<uint8_t>> song = copy_song(data, length);
  if (!song) return -1;
  AudioMixer* mixer = active_mixer();
  if (!mixer) return -1;
  bool looping = loop != 0;
  bool original = music_style_is_original(config_load());
  auto [soundfont, rate] = with_mixer(std::pair<bool, double>{}, [](AudioMixer& m) {
    return std::pair<bool, double>{m.soundfont != nullptr, m.output_rate};
  });
  if (!original && soundfont) return start_soundfont_song(*mixer, *song, looping);
  auto fm_rate = static_cast<uint32_t>(std::clamp(rate, 0.0, 4294967295.0));
  Result<std::unique_ptr<FmSongPlayer>> player = create_fm_song_player(song->data(), song->size(), fm_rate, looping);
  if (!player) {
    // The current music goes on when neither engine can take the song.
    return soundfont ? start_soundfont_song(*mixer, *song, looping) : -1;
  }
  with_mixer([&](AudioMixer& m) { replace_music(m, std::move(player).value()); });
  announce_fm_music();
  return 0;
}

void mixer_take_timbres(const uint8_t* bank, size_t length) { store_timbre_bank(bank, length); }

}  // namespace tolmar
