#pragma once
// The launcher's state for one run: what it draws with (the archive's tiles,
// shade tables, palette and remaps), the configuration text the settings
// pages edit, the internet-play settings, what the network layer last told
// it, and where the user is on which screen.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/art.h"
#include "net/lan.h"
#include "runtime/config.h"

namespace tolmar {

enum class LauncherScreen : uint8_t {
  Main = 0,
  HostGame = 1,
  LocalGames = 2,
  JoinInternet = 3,
  Lobby = 4,
  Setup = 5,
  Controls = 6,
  Mouse = 7,
  Sound = 8,
  Screen = 9,
  Gamepad = 10,
};
inline constexpr size_t LAUNCHER_SCREEN_COUNT = 11;

// What run_launcher hands back as its action.
inline constexpr uint8_t LAUNCHER_ACTION_PLAY = 0;
inline constexpr uint8_t LAUNCHER_ACTION_NETWORK_GAME = 1;
inline constexpr uint8_t LAUNCHER_ACTION_QUIT = 2;
// launcher_confirm's answer when the launcher goes on.
inline constexpr uint8_t LAUNCHER_STAY = 255;

inline constexpr char DEFAULT_PORT_TEXT[] = "23513";

// The saved internet-play settings ("tolmar-net.txt").
struct NetSettings {
  std::string name;
  std::string port = DEFAULT_PORT_TEXT;
  std::string address;
  bool router_auto = true;
  int32_t score_limit = 0;
};

using PaletteRemap = std::array<uint8_t, 256>;
using LauncherClock = std::chrono::steady_clock;
using LauncherInstant = LauncherClock::time_point;

struct CopyNotice {
  std::string text;
  LauncherInstant set_at;
};

struct LauncherState {
  ArtTable launcher_tiles;
  std::vector<uint8_t> palette_shade_tables;  // shade_count tables of 256 bytes
  RgbPalette palette{};
  uint32_t shade_count = 0;
  std::array<std::optional<PaletteRemap>, 256> palette_remaps{};
  ConfigText config;
  std::vector<std::string> output_devices;
  NetSettings net;
  std::vector<LanGame> lan_games;
  std::optional<std::string> notice;
  std::optional<CopyNotice> copy_notice;
  std::optional<std::string> vpn_name;
  LauncherInstant start_instant;
  LauncherInstant adapter_poll_instant;
  LauncherInstant screen_entered_instant;
  std::array<uint64_t, LAUNCHER_SCREEN_COUNT> selected_rows{};
  uint64_t key_column = 0;
  uint64_t last_player_count = 0;
  bool capturing_key = false;
  LauncherScreen screen = LauncherScreen::Main;
  LauncherScreen return_screen = LauncherScreen::LocalGames;
  LauncherScreen last_screen = LauncherScreen::Main;
};

// Whole 120 Hz ticks since the state was built; every animation runs on it.
uint64_t animation_ticks(const LauncherState& state);

inline size_t screen_index(LauncherScreen screen) { return static_cast<size_t>(screen); }
inline uint64_t& selected_row(LauncherState& state) { return state.selected_rows[screen_index(state.screen)]; }
inline uint64_t selected_row(const LauncherState& state) { return state.selected_rows[screen_index(state.screen)]; }

// Rows of the lobby: START GAME and CANCEL for a host still in its lobby.
inline constexpr uint64_t LOBBY_ROWS_HOSTING = 2;
// At most this many LAN games are rows of LOCAL GAMES.
inline constexpr size_t LOCAL_GAME_ROWS = 4;

}  // namespace tolmar
