/*
 * Turns the flat sound-effect calls into changes to one shared mixer's voice list, which the audio
 * thread plays from. A start call reduces its levels or its angle and distance to two gains,
 * decodes the data without the lock, then inserts a voice under it and answers a handle; later
 * calls look the voice up by that handle. Voices removed here give up their done values to a local
 * list, which reaches the game's callback only once the lock is released. Voices that end by
 * themselves leave their values in the mixer until the platform's idle routine collects them.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "sound/audio_output.h"
#include "sound/decode.h"
#include "sound/mixer_state.h"

namespace tolmar {

// Null until a hook is registered; done values delivered while it is null are dropped, not kept
// for later.
SoundDoneCallback SOUND_DONE_CALLBACK = nullptr;

namespace {

constexpr int32_t PITCH_LIMIT_CENTS = 12000;
constexpr int32_t MIN_VOICE_LIMIT = 8;
constexpr int32_t MAX_VOICE_LIMIT = 64;

// Outside the lock, in order: the game may call back into the interface.
void deliver_done_values(const std::vector<uint32_t>& values) {
  // The hook is tested again for each value because a callback may itself register another hook or
  // clear it.
  for (uint32_t value : values)
    if (SOUND_DONE_CALLBACK) SOUND_DONE_CALLBACK(value);
}

float level_gain(int32_t level) { return static_cast<float>(std::clamp(level, 0, 255)) / 255.0f; }

// The second modulo is for negative angles, whose C++ remainder is negative: -1 gives -1, then 31.
// The 64-bit parameter lets a caller subtract half a turn from any 32-bit angle without overflow.
int32_t angle_mod_32(int64_t angle) { return static_cast<int32_t>(((angle % 32) + 32) % 32); }

// Handles run from 1 to LAST_SOUND_HANDLE and then start again at 1, so none can be mistaken for
// the negative AUDIO_UNAVAILABLE.
int32_t take_handle(AudioMixer& mixer) {
  int32_t handle = mixer.next_handle;
  mixer.next_handle = handle >= LAST_SOUND_HANDLE ? 1 : handle + 1;
  return handle;
}

// The first voice of the lowest priority: the one a new voice may replace.
size_t steal_candidate(const AudioMixer& mixer) {
  // Only a strictly lower priority moves the choice, so ties keep the lowest index. The caller
  // must make sure the list is not empty.
  size_t victim = 0;
  for (size_t i = 1; i < mixer.voices.size(); ++i)
    if (mixer.voices[i].priority < mixer.voices[victim].priority) victim = i;
  return victim;
}

struct VoiceStart {
  DecodedSound sound;
  bool looping;
  int32_t cents;
  float left;
  float right;
  int32_t priority;
  uint32_t done_value;
};

// Inserts the decoded voice, replacing the weakest voice at the limit; the
// replaced voice's done value comes back through `stolen`.
int32_t insert_voice(AudioMixer& mixer, VoiceStart& start, std::vector<uint32_t>& stolen) {
  std::lock_guard lock(mixer.mutex);
  if (mixer.voices.size() >= mixer.voice_limit && !mixer.voices.empty()) {
    size_t victim = steal_candidate(mixer);
    // An equal priority still replaces: with a full list whose lowest priority is 5, a new 5 takes
    // that place and a new 4 is refused. The refusal comes before anything is removed or a handle
    // is used up.
    if (start.priority < mixer.voices[victim].priority) return AUDIO_UNAVAILABLE;
    stolen.push_back(remove_voice(mixer, victim));
  }
  MixerVoice voice;
  // The samples are moved out of `start`, so its sound must not be used again after a successful
  // insert.
  voice.buffer = std::make_shared<const SampleBuffer>(std::move(start.sound.samples));
  voice.source_rate = start.sound.rate;
  voice.pitch_factor = pitch_factor_for_cents(start.cents);
  voice.handle = take_handle(mixer);
  voice.gain[0] = start.left;
  voice.gain[1] = start.right;
  voice.priority = start.priority;
  voice.done_value = start.done_value;
  voice.looping = start.looping ? 1 : 0;
  mixer.voices.push_back(std::move(voice));
  return mixer.voices.back().handle;
}

// Runs `change` on the voice with the handle under the lock: 0, or -2.
template <class Change>
int32_t change_voice(int32_t handle, Change change) {
  // The search and the change share one hold of the lock, because an index goes stale as soon as
  // another voice is removed.
  return with_mixer(AUDIO_UNAVAILABLE, [&](AudioMixer& mixer) {
    std::optional<size_t> index = find_voice(mixer, handle);
    if (!index) return AUDIO_UNAVAILABLE;
    change(mixer.voices[*index]);
    return 0;
  });
}

}  // namespace

int32_t distance_level(int32_t distance) {
  // Widening to 64 bits comes before abs; INT32_MIN counts as distance 0 and so gets the full
  // level.
  int64_t d = distance == INT32_MIN ? 0 : std::abs(int64_t(distance));
  // Integer division makes the level fall in steps of four distance units: 100 gives 63 - 25 = 38,
  // and 38 * 255 / 63 = 153.
  return static_cast<int32_t>((63 - std::min<int64_t>(d, 255) / 4) * 255 / 63);
}

SideLevels positional_levels(int32_t angle, int32_t distance) {
  int32_t level = distance_level(distance);
  // A negative distance turns the angle by half a turn: angle 4 becomes 4 - 16 = -12, then 20. One
  // side always keeps the full level while the other fades, so at level 255 an `e` of 4 gives left
  // 128 and right 255, and 8 silences the left.
  int32_t e = distance < 0 ? angle_mod_32(int64_t(angle) - 16) : angle_mod_32(angle);
  if (e <= 8) return {level - e * level / 8, level};
  if (e <= 16) return {level - (16 - e) * level / 8, level};
  if (e <= 24) return {level, level - level * (e - 16) / 8};
  // 31 - e, not 32 - e: the right side jumps from silent to a quarter here.
  return {level, level - level * (31 - e) / 8};
}

// 1200 cents give 2.0 and -1200 give 0.5; the limits give 1024 and 1/1024, so the factor is never
// zero.
double pitch_factor_for_cents(int32_t cents) {
  return std::exp2(static_cast<double>(std::clamp(cents, -PITCH_LIMIT_CENTS, PITCH_LIMIT_CENTS)) / 1200.0);
}

std::optional<size_t> find_voice(const AudioMixer& mixer, int32_t handle) {
  for (size_t i = 0; i < mixer.voices.size(); ++i)
    if (mixer.voices[i].handle == handle) return i;
  return std::nullopt;
}

uint32_t remove_voice(AudioMixer& mixer, size_t index) {
  // Read first, since the move below overwrites this slot. The last voice is popped without being
  // moved onto itself.
  uint32_t done = mixer.voices[index].done_value;
  if (index + 1 != mixer.voices.size()) mixer.voices[index] = std::move(mixer.voices.back());
  mixer.voices.pop_back();
  return done;
}

void deliver_finished_voices() {
  std::vector<uint32_t> values;
  // Swapping with an empty list empties the mixer's queue in one short hold of the lock. The
  // callbacks then run unlocked, as the mutex is not recursive and they may call back into the
  // mixer.
  with_mixer([&](AudioMixer& mixer) { values.swap(mixer.finished); });
  deliver_done_values(values);
}

int32_t mixer_open_effects(int32_t device, int32_t voices, int32_t channels, int32_t bits, int32_t rate) {
  if (!init_audio_output()) std::fprintf(stderr, "audio: no sound output - playing without sound\n");
  with_mixer([&](AudioMixer& mixer) {
    // A request for 4 voices becomes 8 and one for 100 becomes 64. Lowering the limit stops no
    // voice already playing, and nothing is stored while audio is off.
    mixer.voice_limit = static_cast<uint32_t>(std::clamp(voices, MIN_VOICE_LIMIT, MAX_VOICE_LIMIT));
  });
  return 0;
}

int32_t mixer_reopen_output() {
  (void)init_audio_output();
  return 0;
}

// Only the voices go, with their done values delivered; the output and the music are left alone.
int32_t mixer_close_effects() { return mixer_drop_all_voices(); }

// Each pointer may be null to skip that answer. The figures are constants and do not follow the
// limit set when effects were opened.
int32_t mixer_fixed_caps(int32_t ignored, int32_t* max_voices, int32_t* max_bits, int32_t* max_channels) {
  if (max_voices) *max_voices = 32;
  if (max_bits) *max_bits = 16;
  if (max_channels) *max_channels = 2;
  return 0;
}

const char* effects_failure_text() { return "Sound error"; }

int32_t mixer_inert_query_1() { return 0; }
int32_t mixer_inert_query_2() { return 0; }
void mixer_inert_call() {}

int32_t mixer_register_done_hook(SoundDoneCallback hook) {
  SOUND_DONE_CALLBACK = hook;
  return 0;
}

void mixer_set_effects_level(int32_t level) {
  with_mixer([&](AudioMixer& mixer) { mixer.effects_gain = level_gain(level); });
}

int32_t mixer_effects_level() {
  // Unlike the other queries here, this one answers full level, not 0, while audio is off.
  return with_mixer(255, [](AudioMixer& mixer) { return static_cast<int32_t>(mixer.effects_gain * 255.0f); });
}

void mixer_set_swap_stereo(int32_t flag) {
  with_mixer([&](AudioMixer& mixer) { mixer.swap_stereo = flag != 0 ? 1 : 0; });
}

int32_t mixer_swap_stereo_on() {
  return with_mixer(0, [](AudioMixer& mixer) { return int32_t(mixer.swap_stereo); });
}

int32_t mixer_add_sample_voice(const uint8_t* data, size_t length, int32_t loop, int32_t cents, float left_gain,
                               float right_gain, int32_t priority, int32_t done_value) {
  AudioMixer* mixer = active_mixer();
  if (!mixer) return AUDIO_UNAVAILABLE;
  // Decoded before the lock is taken, so the audio thread never waits for it.
  Result<DecodedSound> sound = decode_sound(data, length);
  if (!sound) return AUDIO_UNAVAILABLE;
  // Only the low byte of the flag counts, so 256 does not loop. The gains are taken as given; the
  // callers working in levels clamp theirs first.
  VoiceStart start{std::move(sound.value()), (loop & 0xFF) != 0, cents, left_gain, right_gain, priority,
                   static_cast<uint32_t>(done_value)};
  std::vector<uint32_t> stolen;
  int32_t handle = insert_voice(*mixer, start, stolen);
  // A replaced voice's callback runs before the caller has received the new handle. A refused
  // start delivers nothing, not even its own done value.
  deliver_done_values(stolen);
  return handle;
}

int32_t mixer_start_voc_with_volumes(const uint8_t* data, size_t length, int32_t cents, int32_t ignored,
                                     int32_t left, int32_t right, int32_t priority, int32_t done_value) {
  return mixer_add_sample_voice(data, length, 0, cents, level_gain(left), level_gain(right), priority, done_value);
}

int32_t mixer_start_wav_with_volumes(const uint8_t* data, size_t length, int32_t cents, int32_t ignored,
                                     int32_t left, int32_t right, int32_t priority, int32_t done_value) {
  // Both formats take one path, as the decoder is given only the bytes and their length.
  return mixer_start_voc_with_volumes(data, length, cents, ignored, left, right, priority, done_value);
}

int32_t mixer_start_voc_placed(const uint8_t* data, size_t length, int32_t cents, int32_t angle, int32_t distance,
                               int32_t priority, int32_t done_value) {
  SideLevels levels = positional_levels(angle, distance);
  return mixer_add_sample_voice(data, length, 0, cents, level_gain(levels.left), level_gain(levels.right), priority,
                                done_value);
}

int32_t mixer_start_wav_placed(const uint8_t* data, size_t length, int32_t cents, int32_t angle, int32_t distance,
                               int32_t priority, int32_t done_value) {
  return mixer_start_voc_placed(data, length, cents, angle, distance, priority, done_value);
}

int32_t mixer_loop_voc_at_distance(const uint8_t* data, size_t length, int32_t ignored1, int32_t ignored2,
                                   int32_t cents, int32_t distance, int32_t ignored3, int32_t ignored4,
                                   int32_t priority, int32_t done_value) {
  // No panning: both sides take the distance's level.
  float gain = level_gain(distance_level(distance));
  return mixer_add_sample_voice(data, length, 1, cents, gain, gain, priority, done_value);
}

int32_t mixer_loop_wav_at_distance(const uint8_t* data, size_t length, int32_t ignored1, int32_t ignored2,
                                   int32_t cents, int32_t distance, int32_t ignored3, int32_t ignored4,
                                   int32_t priority, int32_t done_value) {
  return mixer_loop_voc_at_distance(data, length, ignored1, ignored2, cents, distance, ignored3, ignored4, priority,
                                    done_value);
}

int32_t mixer_place_voice(int32_t handle, int32_t angle, int32_t distance) {
  SideLevels levels = positional_levels(angle, distance);
  // Overwrites both gains, including any set directly through mixer_set_voice_volumes.
  return change_voice(handle, [&](MixerVoice& voice) {
    voice.gain[0] = level_gain(levels.left);
    voice.gain[1] = level_gain(levels.right);
  });
}

int32_t mixer_set_voice_volumes(int32_t handle, int32_t ignored, int32_t left, int32_t right) {
  return change_voice(handle, [&](MixerVoice& voice) {
    voice.gain[0] = level_gain(left);
    voice.gain[1] = level_gain(right);
  });
}

int32_t mixer_retune_voice(int32_t handle, int32_t cents) {
  // The cents are measured from the sound's own rate, not from the current pitch, so repeated
  // calls do not add up.
  return change_voice(handle, [&](MixerVoice& voice) { voice.pitch_factor = pitch_factor_for_cents(cents); });
}

int32_t mixer_has_voice(int32_t handle) {
  return with_mixer(0, [&](AudioMixer& mixer) { return find_voice(mixer, handle) ? 1 : 0; });
}

int32_t mixer_voice_total() {
  return with_mixer(0, [](AudioMixer& mixer) { return static_cast<int32_t>(mixer.voices.size()); });
}

int32_t mixer_can_take_priority(int32_t priority) {
  return with_mixer(0, [&](AudioMixer& mixer) {
    if (mixer.voices.size() < mixer.voice_limit) return 1;
    // The same test as in insert_voice, so equal priority counts as room. Nothing is reserved, and
    // a start can still fail if its data does not decode.
    return std::any_of(mixer.voices.begin(), mixer.voices.end(),
                       [&](const MixerVoice& voice) { return voice.priority <= priority; })
               ? 1
               : 0;
  });
}

int32_t mixer_drop_voice(int32_t handle) {
  std::vector<uint32_t> removed;
  int32_t answer = with_mixer(AUDIO_UNAVAILABLE, [&](AudioMixer& mixer) {
    std::optional<size_t> index = find_voice(mixer, handle);
    if (!index) return AUDIO_UNAVAILABLE;
    removed.push_back(remove_voice(mixer, *index));
    return 0;
  });
  // With an unknown handle the list is empty and no callback runs.
  deliver_done_values(removed);
  return answer;
}

int32_t mixer_drop_all_voices() {
  std::vector<uint32_t> removed;
  with_mixer([&](AudioMixer& mixer) {
    // The values are gathered before the clear destroys them. Voices started from the callbacks
    // below survive, because the list is already empty by then.
    for (const MixerVoice& voice : mixer.voices) removed.push_back(voice.done_value);
    mixer.voices.clear();
  });
  deliver_done_values(removed);
  return 0;
}

}  // namespace tolmar
