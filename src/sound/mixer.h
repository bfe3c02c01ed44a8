#pragma once
// The sound interface: the flat calls through which the game starts, places
// and stops its sounds and music. Every call runs on the game thread, takes
// the mixer's lock itself, and answers as for "audio off" (-2 to starts and
// voice changes, 0 to queries) until the audio output has started.
//
// A sound is a whole VOC or RIFF WAVE file in memory; its length is passed
// with it so that the decoder never reads past it. Angles are in 1/32 turns
// (taken modulo 32), distances 0..255 (negative: behind the listener), cents
// hundredths of a semitone, levels 0..255.
#include <cstddef>
#include <cstdint>

namespace tolmar {

// Audio off, an unknown handle, data that is not a sound, or no voice free.
inline constexpr int32_t AUDIO_UNAVAILABLE = -2;

// Called once per voice that ended or was removed, with the value its start
// was given; on the game thread only, never while the mixer's lock is held.
using SoundDoneCallback = void (*)(uint32_t done_value);
extern SoundDoneCallback SOUND_DONE_CALLBACK;

// Hands the done values of voices that ended on the audio thread to
// SOUND_DONE_CALLBACK, in the order they ended. Called from the platform's
// idle routine.
void deliver_finished_voices();

// Effects.
int32_t mixer_open_effects(int32_t device, int32_t voices, int32_t channels, int32_t bits, int32_t rate);
int32_t mixer_reopen_output();
int32_t mixer_close_effects();
int32_t mixer_fixed_caps(int32_t ignored, int32_t* max_voices, int32_t* max_bits, int32_t* max_channels);
const char* effects_failure_text();
int32_t mixer_register_done_hook(SoundDoneCallback hook);
void mixer_set_effects_level(int32_t level);
int32_t mixer_effects_level();
void mixer_set_swap_stereo(int32_t flag);
int32_t mixer_swap_stereo_on();

// Three calls that belong to the interface but do nothing, with audio on or
// off, and that nothing in the game uses: two answer 0, one answers nothing.
int32_t mixer_inert_query_1();
int32_t mixer_inert_query_2();
void mixer_inert_call();

// Starts a voice; the loop flag loops when its low byte is non-zero. Answers
// the new voice's handle or -2.
int32_t mixer_add_sample_voice(const uint8_t* data, size_t length, int32_t loop, int32_t cents, float left_gain,
                               float right_gain, int32_t priority, int32_t done_value);
int32_t mixer_start_voc_with_volumes(const uint8_t* data, size_t length, int32_t cents, int32_t ignored,
                                     int32_t left, int32_t right, int32_t priority, int32_t done_value);
int32_t mixer_start_wav_with_volumes(const uint8_t* data, size_t length, int32_t cents, int32_t ignored,
                                     int32_t left, int32_t right, int32_t priority, int32_t done_value);
int32_t mixer_start_voc_placed(const uint8_t* data, size_t length, int32_t cents, int32_t angle, int32_t distance,
                               int32_t priority, int32_t done_value);
int32_t mixer_start_wav_placed(const uint8_t* data, size_t length, int32_t cents, int32_t angle, int32_t distance,
                               int32_t priority, int32_t done_value);
int32_t mixer_loop_voc_at_distance(const uint8_t* data, size_t length, int32_t ignored1, int32_t ignored2,
                                   int32_t cents, int32_t distance, int32_t ignored3, int32_t ignored4,
                                   int32_t priority, int32_t done_value);
int32_t mixer_loop_wav_at_distance(const uint8_t* data, size_t length, int32_t ignored1, int32_t ignored2,
                                   int32_t cents, int32_t distance, int32_t ignored3, int32_t ignored4,
                                   int32_t priority, int32_t done_value);

// Changes to a playing voice: 0, or -2 when no voice has the handle.
int32_t mixer_place_voice(int32_t handle, int32_t angle, int32_t distance);
int32_t mixer_set_voice_volumes(int32_t handle, int32_t ignored, int32_t left, int32_t right);
int32_t mixer_retune_voice(int32_t handle, int32_t cents);
int32_t mixer_has_voice(int32_t handle);
int32_t mixer_voice_total();
int32_t mixer_can_take_priority(int32_t priority);
int32_t mixer_drop_voice(int32_t handle);
int32_t mixer_drop_all_voices();

// Music. A song is a Standard MIDI File of `length` bytes, copied as its
// chunk headers give it (never read past `length`): 0 when it plays, -1 when
// it is refused and the music before it goes on. The FM timbre bank is the
// game data's, padded with zeros when shorter than 3,328 bytes.
int32_t mixer_begin_song(const uint8_t* data, size_t length, int32_t loop);
void mixer_end_song();
int32_t mixer_close_music();
const char* music_failure_text();
int32_t mixer_song_active();
void mixer_pause_song();
void mixer_unpause_song();
void mixer_set_music_level(int32_t level);
int32_t mixer_music_level();
void mixer_take_timbres(const uint8_t* bank, size_t length);

// The positional rule: a level 0..255 for each side from an angle and a
// distance. Exposed for the sound module's own calculations and for tests.
struct SideLevels {
  int32_t left;
  int32_t right;
};
SideLevels positional_levels(int32_t angle, int32_t distance);
// The level of the rule before panning: 255 near, 0 at 252 and beyond.
int32_t distance_level(int32_t distance);

// 2^(cents / 1200), with the cents held to +-10 octaves so that every voice
// advances and ends.
double pitch_factor_for_cents(int32_t cents);

}  // namespace tolmar
