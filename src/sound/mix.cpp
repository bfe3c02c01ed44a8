#include "sound/mix.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace tolmar {

namespace {

struct VoiceMix {
  float* block;
  size_t frames;
  uint32_t channels;
  double output_rate;
  float effects;  // the effects level, halved so two full voices reach full scale
  uint8_t swap_stereo;
};

// Moves a looping voice's position back into the sound: it restarts from
// its overshoot, and a step longer than the sound wraps as often as needed.
double wrap_loop(double position, double last, double count) {
  position -= last;
  if (position >= count) position = std::max(0.0, position - std::floor((position - count) / last + 1.0) * last);
  while (position >= count) position -= last;  // rounding of the line above
  return position;
}

// Mixes one voice into the block; answers false when the voice has ended.
bool mix_voice(MixerVoice& voice, const VoiceMix& mix) {
  const SampleBuffer& samples = *voice.buffer;
  size_t count = samples.size();
  double step = voice.source_rate * voice.pitch_factor / mix.output_rate;
  double last = static_cast<double>(count) - 1.0;
  float g0 = voice.gain[mix.swap_stereo];
  float g1 = voice.gain[1 - mix.swap_stereo];
  for (size_t k = 0; k < mix.frames; ++k) {
    if (voice.position >= last) {
      if (!voice.looping || count < 2) return false;
      voice.position = wrap_loop(voice.position, last, static_cast<double>(count));
    }
    size_t i = static_cast<size_t>(voice.position);
    float t = static_cast<float>(voice.position - static_cast<double>(i));
    float s = t * samples[std::min(i + 1, count - 1)] + (1.0f - t) * samples[i];
    float* frame = mix.block + k * mix.channels;
    frame[0] += s * g0 * mix.effects;
    if (mix.channels >= 2) frame[1] += s * g1 * mix.effects;
    voice.position += step;
  }
  return true;
}

void mix_voices(AudioMixer& mixer, const VoiceMix& mix) {
  std::vector<int32_t> ended;
  for (MixerVoice& voice : mixer.voices)
    if (!mix_voice(voice, mix)) ended.push_back(voice.handle);
  for (int32_t handle : ended)
    if (std::optional<size_t> index = find_voice(mixer, handle)) mixer.finished.push_back(remove_voice(mixer, *index));
}

// The music is neither halved nor swapped; a mono stream hears its left side.
void mix_music(AudioMixer& mixer, float* block, size_t frames, uint32_t channels) {
  MusicSlot& music = mixer.music;
  if (music.left.size() < frames) music.left.resize(frames, 0.0f);
  if (music.right.size() < frames) music.right.resize(frames, 0.0f);
  music.source->render(music.left.data(), music.right.data(), frames);
  for (size_t k = 0; k < frames; ++k) {
    block[k * channels] += music.left[k] * mixer.music_gain;
    if (channels >= 2) block[k * channels + 1] += music.right[k] * mixer.music_gain;
  }
}

}  // namespace

void mix_output_block(AudioMixer& mixer, float* block, size_t values, uint32_t channels) {
  std::fill(block, block + values, 0.0f);
  std::lock_guard lock(mixer.mutex);
  channels = std::max<uint32_t>(channels, 1);
  size_t frames = values / channels;
  if (!mixer.voices.empty() && frames > 0)
    mix_voices(mixer, {block, frames, channels, mixer.output_rate, mixer.effects_gain * 0.5f, mixer.swap_stereo});
  if (mixer.music.source && mixer.music.music_paused == 0) mix_music(mixer, block, frames, channels);
  for (size_t v = 0; v < values; ++v) block[v] = std::clamp(block[v], -1.0f, 1.0f);
}

}  // namespace tolmar
