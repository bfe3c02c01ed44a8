#pragma once
// What the network layer needs of the layers above it, installed by them at
// start-up: the platform's idle call, frame clock, Escape key and frame
// presentation, the overlay's message lines, and the game's player globals.
// A slot left empty makes its step do nothing (the network tool runs with
// none).
#include <cstdint>
#include <string>
#include <vector>

namespace tolmar {

struct NetPlatformHooks {
  // Pumps window events, polls the gamepads and hands finished sounds back.
  void (*idle)() = nullptr;
  // Milliseconds since the last frame was shown.
  uint64_t (*frame_age_ms)() = nullptr;
  // True when the Escape key is down; clears its state.
  bool (*take_escape_key)() = nullptr;
  // Presents the current frame with its overlays and takes a due screenshot.
  void (*present_frame)() = nullptr;
  // Replaces the overlay message lines; false when they were the same.
  bool (*set_overlay_lines)(std::vector<std::string> lines) = nullptr;
};

// The game's player set as the network game starts: connection_list[0] is
// the number of players, [1 + i] the player after player i, -1 at the end.
struct NetPlayerSet {
  int16_t connection_list[17] = {};
  int16_t first_player = 0;
  int16_t local_player = 0;
};

struct NetGameHooks {
  // Writes the game's connection_list, first_player and local_player.
  void (*set_players)(const NetPlayerSet& players) = nullptr;
  // The departure reached the game: it stops sending its own messages.
  void (*set_quick_exit)() = nullptr;
  // Milliseconds the game has waited for a tick that a missing input holds
  // up; 0 while it runs ticks or wants none. Frames go on meanwhile.
  uint64_t (*tick_wait_ms)() = nullptr;
};

// Installed on the main thread before any session exists.
void install_net_platform_hooks(const NetPlatformHooks& hooks);
void install_net_game_hooks(const NetGameHooks& hooks);
const NetPlatformHooks& net_platform_hooks();
const NetGameHooks& net_game_hooks();

}  // namespace tolmar
