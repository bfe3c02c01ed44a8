#pragma once
// The mixer itself: the voices now playing, the music slot and the levels,
// shared by the sound interface on the game thread and the output stream on
// the audio thread behind one mutex. For the sound folder's own modules.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tolmar {

// A loaded SoundFont, shared by every song that plays with it. The SoundFont
// music defines it; the mixer only keeps it.
struct SoundFont;

// The decoded samples of one sound, mono, -1.0..1.0.
using SampleBuffer = std::vector<float>;

// A song being played: the FM song player or the SoundFont sequencer. The
// audio thread calls render once per output block, with the mixer locked,
// and only while the song is not paused, so a paused song does not advance.
class MusicSource {
 public:
  virtual ~MusicSource() = default;
  // Writes the next `frames` frames of the song into left and right.
  virtual void render(float* left, float* right, size_t frames) = 0;
};

struct MusicSlot {
  std::unique_ptr<MusicSource> source;  // none when empty
  std::vector<float> left;              // render buffers: grown to the largest block, reused
  std::vector<float> right;
  uint8_t music_paused = 0;
};

struct MixerVoice {
  std::shared_ptr<const SampleBuffer> buffer;
  double source_rate = 0.0;
  double position = 0.0;
  double pitch_factor = 1.0;
  int32_t handle = 0;
  float gain[2] = {0.0f, 0.0f};  // left, right
  int32_t priority = 0;
  uint32_t done_value = 0;
  uint8_t looping = 0;
};

inline constexpr uint32_t DEFAULT_VOICE_LIMIT = 32;
inline constexpr int32_t LAST_SOUND_HANDLE = 2147483646;

struct AudioMixer {
  std::mutex mutex;  // guards every field below
  MusicSlot music;
  std::vector<MixerVoice> voices;  // unordered: removal moves the last voice into the gap
  std::vector<uint32_t> finished;  // done values of voices that ended on the audio thread
  double output_rate = 0.0;
  uint32_t voice_limit = DEFAULT_VOICE_LIMIT;
  std::shared_ptr<SoundFont> soundfont;
  int32_t next_handle = 1;
  float effects_gain = 1.0f;
  float music_gain = 0.7f;
  uint8_t swap_stereo = 0;
};

// The mixer once audio is on, else null. Once on it stays for the process.
AudioMixer* active_mixer();

// Runs `change` on the mixer under its lock and answers what it answers, or
// `off` while audio is off; without `off`, does nothing while audio is off.
template <class T, class Change>
T with_mixer(T off, Change change) {
  AudioMixer* mixer = active_mixer();
  if (!mixer) return off;
  std::lock_guard lock(mixer->mutex);
  return change(*mixer);
}

template <class Change>
void with_mixer(Change change) {
  AudioMixer* mixer = active_mixer();
  if (!mixer) return;
  std::lock_guard lock(mixer->mutex);
  change(*mixer);
}

// The voice with the handle, searched in list order; none when absent.
std::optional<size_t> find_voice(const AudioMixer& mixer, int32_t handle);
// Removes the voice at the index (the last voice takes its place) and
// answers its done value. The mixer's lock is held by the caller.
uint32_t remove_voice(AudioMixer& mixer, size_t index);
// Releases the playing song with its buffers and installs the new source
// (or none) unpaused, with empty buffers. The mixer's lock is held.
void replace_music(AudioMixer& mixer, std::unique_ptr<MusicSource> source);

}  // namespace tolmar
