/*
 * Defines the shared sound settings as plain globals that start at zero, which is not
 * NO_SOUND_DEVICE, so an unfilled device setting does not mean "no device".
 */
#include "sound/sound_settings.h"

namespace tolmar {

int32_t fx_device = 0;
int32_t music_device = 0;
int32_t fx_volume = 0;
int32_t music_volume = 0;
int32_t sound_toggle = 0;
int32_t music_toggle = 0;
int32_t voice_toggle = 0;
int32_t ambience_toggle = 0;
int32_t num_voices = 0;
int32_t num_channels = 0;
int32_t num_bits = 0;
int32_t mix_rate = 0;
int32_t midi_port = 0;
int32_t blaster_settings[BLASTER_SETTING_COUNT] = {};
int32_t reverse_stereo = 0;

}  // namespace tolmar
