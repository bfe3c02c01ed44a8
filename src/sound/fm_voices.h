#pragma once
// The FM song player's synthesizer half: 18 two-operator voices on the OPL3
// chip, the 16 MIDI channels that play on them, and every register value
// they write. The MIDI half (fm_player.h) feeds it channel messages.
#include <array>
#include <cstdint>
#include <vector>

#include "sound/opl_chip.h"
#include "sound/timbre.h"

namespace tolmar {

inline constexpr int FM_VOICES = 18;
inline constexpr int MIDI_CHANNELS = 16;
inline constexpr int DRUM_CHANNEL = 9;  // MIDI channel 10
inline constexpr int NO_CHANNEL = -1;
inline constexpr int NO_TIMBRE = -1;
inline constexpr uint16_t KEY_ON = 0x2000;

struct FmVoice {
  int channel = NO_CHANNEL;
  uint8_t bank = 0;  // 0: voices 0..8, on the chip's second register set; 1: voices 9..17, on the first
  uint8_t note = 0;
  uint8_t velocity = 0;
  uint16_t frequency_word = 0;  // block and frequency number last written, without the key bit
  int timbre = NO_TIMBRE;
  uint16_t key_on = 0;  // KEY_ON while keyed
};

struct FmChannel {
  std::vector<uint8_t> voices;  // newest first
  uint8_t program = 0;
  int32_t key_offset = 0;  // semitones, from the pitch bend
  int32_t detune = 0;      // 1/32 semitones, 0..31, from the pitch bend
  uint8_t volume = 90;
  uint8_t pan = 64;
  uint16_t registered_parameter = 0;
  int32_t bend_range = 200;  // cents
  int32_t bend_semitones = 2;
  int32_t bend_cents = 0;
};

class FmVoices {
 public:
  FmVoices(OplChip& chip, std::vector<Timbre> timbres);

  // Resets the chip for the rate and writes its start-up registers.
  void reset_chip(uint32_t rate);
  // Frees every voice and resets every channel, without writing the chip.
  void reset_fm_voices();

  void note_on(int channel, uint8_t note, uint8_t velocity);
  void note_off(int channel, uint8_t note);
  void set_program(int channel, uint8_t program);
  // Sets the volume and re-levels the channel's voices.
  void set_volume(int channel, uint8_t volume);
  void pitch_bend(int channel, uint8_t lsb, uint8_t msb);
  void fm_channel_control_change(int channel, uint8_t controller, uint8_t value);

  const FmVoice& voice(int v) const { return voices_[v]; }
  const FmChannel& channel(int c) const { return channels_[c]; }
  const std::vector<uint8_t>& free_voices() const { return free_; }

 private:
  struct SlotLevel {
    uint8_t level = 0;  // 63 - total level
    uint8_t key_scale = 0;
  };

  void program_timbre(int v, int timbre);
  void fm_voice_set_level(int v);
  void fm_voice_set_frequency(int v);
  void write_pan(int v);
  void key_off(int v);
  // Keys the voice off and takes it from its channel's list.
  void release(int v);
  void write(int v, uint16_t reg, uint8_t value);

  OplChip& chip_;
  std::vector<Timbre> timbres_;
  std::array<FmVoice, FM_VOICES> voices_;
  std::vector<uint8_t> free_;  // taken from the front
  std::array<FmChannel, MIDI_CHANNELS> channels_;
  std::array<std::array<SlotLevel, 18>, 2> saved_;  // per register bank and operator slot
};

}  // namespace tolmar
