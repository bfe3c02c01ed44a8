#pragma once
// The sound and music settings of "TOLMAR.CFG" [Sound Setup], filled at game
// start and written back at game exit by the game's setup module; the sound
// module and the menus read them. Main thread only.
#include <cstdint>

namespace tolmar {

// A device setting of this value means no device: calls of that kind are skipped.
inline constexpr int32_t NO_SOUND_DEVICE = 13;
inline constexpr int32_t BLASTER_SETTING_COUNT = 6;

extern int32_t fx_device;
extern int32_t music_device;
extern int32_t fx_volume;     // 0..255
extern int32_t music_volume;  // 0..255
extern int32_t sound_toggle;
extern int32_t music_toggle;
extern int32_t voice_toggle;
extern int32_t ambience_toggle;
extern int32_t num_voices;
extern int32_t num_channels;
extern int32_t num_bits;
extern int32_t mix_rate;
extern int32_t midi_port;
// Address, type, interrupt, 8-bit DMA, 16-bit DMA, emulation port: the keys
// "BlasterAddress" to "BlasterEmu" in that order.
extern int32_t blaster_settings[BLASTER_SETTING_COUNT];
extern int32_t reverse_stereo;

}  // namespace tolmar
