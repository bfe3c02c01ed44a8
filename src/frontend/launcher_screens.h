#pragma once
// Drawing the launcher's screens into a fresh 320 x 200 frame. Drawing only
// reads the state and the network layer's status; it changes nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/launcher_state.h"
#include "frontend/menu_text.h"
#include "net/session.h"

namespace tolmar {

// One row of a field list.
struct ListRow {
  std::optional<std::string> value;
  std::string label;
  bool editable = false;
};

inline constexpr int32_t FOOTER_Y = 186;
inline constexpr int32_t FOOTER_SHADE = 16;
inline constexpr int32_t WARNING_REMAP = 2;

LauncherFrame draw_launcher_screen(const LauncherState& state);
// 1 to 5 rows; answers the y below the list.
int32_t draw_launcher_list(const LauncherState& state, LauncherFrame& frame, const std::vector<ListRow>& rows);
// The VPN warning, or the hosting hint (HOST GAME) or the internet address
// (lobby); answers the y below what it drew.
int32_t draw_host_info(const LauncherState& state, LauncherFrame& frame, int32_t y);

// The title bar with a screen's title.
void draw_title(const LauncherState& state, LauncherFrame& frame, std::string_view title);
// The footer, or the copy notice while it is younger than 2 s.
void draw_footer(const LauncherState& state, LauncherFrame& frame, std::string_view footer);
// The blinking text caret, or nothing while it blinks off.
std::string_view text_caret(const LauncherState& state);

// The lobby (screen 4).
void draw_lobby_screen(const LauncherState& state, LauncherFrame& frame);
// The lobby's players from height y0: the first eight, in two columns from
// four players on.
void draw_player_list(const LauncherState& state, LauncherFrame& frame, const std::vector<RosterEntry>& players,
                      int32_t y0);

}  // namespace tolmar
