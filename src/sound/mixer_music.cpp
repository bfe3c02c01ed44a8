// The music half of the sound interface: what only changes the music slot
// and the music level. Starting songs is the music players' (music.h).
#include <algorithm>
#include <mutex>

#include "sound/mixer.h"
#include "sound/mixer_state.h"

namespace tolmar {

void replace_music(AudioMixer& mixer, std::unique_ptr<MusicSource> source) {
  mixer.music = MusicSlot{};
  mixer.music.source = std::move(source);
}

void mixer_end_song() {
  with_mixer([](AudioMixer& mixer) { replace_music(mixer, nullptr); });
}

int32_t mixer_close_music() {
  mixer_end_song();
  return 0;
}

const char* music_failure_text() { return "Music error"; }

int32_t mixer_song_active() {
  return with_mixer(0, [](AudioMixer& mixer) { return mixer.music.source ? 1 : 0; });
}

static void set_music_paused(uint8_t paused) {
  with_mixer([&](AudioMixer& mixer) {
    if (mixer.music.source) mixer.music.music_paused = paused;
  });
}

void mixer_pause_song() { set_music_paused(1); }
void mixer_unpause_song() { set_music_paused(0); }

void mixer_set_music_level(int32_t level) {
  with_mixer([&](AudioMixer& mixer) { mixer.music_gain = static_cast<float>(std::clamp(level, 0, 255)) / 255.0f; });
}

int32_t mixer_music_level() {
  return with_mixer(0, [](AudioMixer& mixer) { return static_cast<int32_t>(mixer.music_gain * 255.0f); });
}

}  // namespace tolmar
