#pragma once
// The frame loop inside the main routine's outer loop: per frame it catches
// the local prediction up, receives the in-game messages, runs every tick
// whose inputs are all present, and then ends a finished level or draws a
// frame. It returns to the outer loop when the local player's flow asks for
// the title (or the menus after the last level). Main thread only.
#include <cstdint>

namespace tolmar {

void run_frame_loop();
// The frame's ticks: prediction caught up (network game), messages
// received, then every tick whose inputs are all present (the local ring
// further ahead than the jitter allowance, no player of the chain without
// his next record), as long as the local flow byte keeps the level going.
// True when a multiplayer saved game was just loaded.
bool run_ready_ticks();
// Milliseconds since the frame loop began to want a tick it cannot run (a
// player's input is missing), or since the last tick it ran; 0 while it
// wants none. The network layer's waiting notice reads it.
uint64_t ms_waiting_for_tick();
// What follows every tick: the test switches (forced difference, test exit),
// the state log line and the test tick limit.
void after_tick();
// The frame's place between the last tick and the next, 16.16: 65536 while
// a one-player game stands still for a menu or help page, else the clock
// counts since the last input sample times 16384, within 0..65536.
int32_t interpolation_fraction();

}  // namespace tolmar
