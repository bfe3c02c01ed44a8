#pragma once
// Music and effects brought up at the game's start and down at its end, by
// the [Sound Setup] settings: a device of 13 skips that half entirely, and a
// game of more players over the serial line ("-8") has no music and few
// voices. Main thread only.
#include <cstdint>

namespace tolmar {

// The configured MIDI port, copied when the music starts; read nowhere else.
extern int32_t music_port_in_use;

// The "-8" switch in a game of more than one player.
bool serial_line_game();

// Audio output and the music level, unless music is skipped.
void open_music_output();
// The mixer's voices and levels, with on_sound_finished as its done
// callback; unless the effects device is 13.
void open_effects_output();
// Every voice stopped, the heard ones unless the effects device is 13; the
// game's count of its voices ends with them, device or not.
void close_effects_output();
// The song stopped, unless music is skipped.
void close_music_output();
// The FM timbre bank "tlmtimbr.tmb" (a loose file or an archive member, at
// most 8,000 bytes read) handed to the music; nothing when it is missing.
void load_timbre_bank_file();

}  // namespace tolmar
