#pragma once
// The full-screen sequences the game flow runs: the title sequence before a
// game, the end-of-level screens (mode 1: the multiplayer totals at exit),
// and the cut-scene player. Main thread only.
#include <cstdint>
#include <string>

namespace tolmar {

void show_title_sequence();
void show_level_end_screens(uint8_t mode);
// Plays an animation file of the game data to its end or until a key.
void play_cutscene(const char* file_name, uint8_t type);

// One frame of the title's captions at clock t, with the sounds still due
// from `sound_stage` (0..4) played and the stage advanced past them.
void draw_title_captions(int32_t t, int32_t& sound_stage);
// The three captions at their final size and places.
void draw_title_captions_complete();

// A time in 26ths of a second as the statistics show it, "MM:SS" (minutes
// and seconds each wrap at 60; a negative time shows as 00:00).
std::string statistics_time_text(int32_t tics);
// A count left-aligned in a field of `width` characters ("%-3d", "%-4d"),
// held inside the field's range: at most width digits, or a minus and
// width - 1 digits.
std::string tally_text(int32_t value, int32_t width);

// One frame of the level statistics at clock t (the background, figure,
// titles and the lines due, with their tally sounds), advancing the tally
// stage; false when the screen is to close.
bool draw_statistics_frame(int32_t t, int32_t& stage);
// The multiplayer score table, as one frame.
void draw_totals_table();

}  // namespace tolmar
