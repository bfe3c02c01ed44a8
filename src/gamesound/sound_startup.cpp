/*
 * Opens and closes the music and effects outputs according to the settings, and loads the timbre
 * bank. Music and effects are tested separately, so either can run without the other. A game over
 * the serial line drops the music and cuts the effects down. Once effects are open, the mixer
 * reports finished voices through deliver_done_value, which is how the pins on sound data are
 * released.
 */
#include "gamesound/sound_startup.h"

#include <algorithm>
#include <vector>

#include "actors/game_settings.h"
#include "actors/sound_voices.h"
#include "gamesound/sounds.h"
#include "runtime/grp.h"
#include "runtime/util.h"
#include "sound/audio_output.h"
#include "sound/mixer.h"
#include "sound/sound_settings.h"
#include "sound/timbre.h"

namespace tolmar {

int32_t music_port_in_use = 0;

namespace {

// Over the serial line the effects make do with little: only the voice
// count reaches the mixer, the rest is what was asked of the card.
constexpr int32_t SERIAL_LINE_VOICES = 4;
constexpr int32_t SERIAL_LINE_CHANNELS = 1;
constexpr int32_t SERIAL_LINE_BITS = 8;
constexpr int32_t SERIAL_LINE_RATE = 8000;
constexpr int32_t TIMBRE_FILE_BUFFER = 8000;
constexpr char TIMBRE_FILE[] = "tlmtimbr.tmb";

// The cast restores the sign, which on_sound_finished relies on: 0xFFFFFFFF becomes -1 and means
// taunt lump 1, while values from 0 up are sound numbers.
void deliver_done_value(uint32_t done_value) { on_sound_finished(static_cast<int32_t>(done_value)); }

bool music_skipped() { return music_device == NO_SOUND_DEVICE || serial_line_game(); }

}  // namespace

bool serial_line_game() { return uart_8250 != 0 && connection_list[0] > 1; }

void open_music_output() {
  if (music_skipped()) return;
  music_port_in_use = midi_port;
  (void)init_audio_output();
  mixer_set_music_level(music_volume);
}

void open_effects_output() {
  if (fx_device == NO_SOUND_DEVICE) return;
  int32_t voices = num_voices, channels = num_channels, bits = num_bits, rate = mix_rate;
  if (serial_line_game()) {
    // The serial line only lowers the voice count; a setting of 2 stays 2.
    voices = std::min(voices, SERIAL_LINE_VOICES);
    channels = SERIAL_LINE_CHANNELS;
    bits = SERIAL_LINE_BITS;
    rate = SERIAL_LINE_RATE;
  }
  // Any result but zero ends the game with the mixer's reason; the levels and the done hook are
  // set only after a successful opening.
  if (mixer_open_effects(fx_device, voices, channels, bits, rate) != 0) fatal_exit(effects_failure_text());
  mixer_set_effects_level(fx_volume);
  // The setting flips the mixer's present state, so an output already swapped is turned back.
  if (reverse_stereo == 1) mixer_set_swap_stereo(mixer_swap_stereo_on() ? 0 : 1);
  (void)mixer_register_done_hook(deliver_done_value);
}

void close_effects_output() { stop_all_sounds(); }

void close_music_output() {
  if (!music_skipped()) mixer_end_song();
}

void load_timbre_bank_file() {
  int32_t handle = group_open_file(TIMBRE_FILE, 0);
  if (handle < 0) return;
  // The bank is read into a zeroed buffer of fixed size, whatever its length.
  std::vector<uint8_t> bank(TIMBRE_FILE_BUFFER, 0);
  // A negative length counts as empty, and a file over 8000 bytes is cut there, so the read stays
  // within the buffer.
  int32_t length = std::clamp(group_file_length(handle), 0, TIMBRE_FILE_BUFFER);
  if (length > 0) (void)group_read(handle, bank.data(), length);
  group_close_file(handle);
  // The full 8000 bytes are passed on even for a shorter file, whose remainder is zeros.
  store_timbre_bank(bank.data(), bank.size());
}

}  // namespace tolmar
