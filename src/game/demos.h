#pragma once
// Demos. Until they come, nothing is recorded or played back, and the demo
// playback of the main routine's loop takes the first choice of the menus
// over it at once: a new game of the chosen episode, level and skill.
// Main thread only.
#include <cstdint>

namespace tolmar {

void open_demo_for_recording();
// After the tick's inputs are taken.
void record_demo_inputs();
void close_demo_recording();
void close_demo_playback();
// 0 when a game was started (or the program is to quit), 1 when a demo
// ended without one.
int32_t play_demos();

}  // namespace tolmar
