#pragma once
// The internet-play settings the launcher keeps between runs in
// "tolmar-net.txt", and the operations on them that the hosting and joining
// screens share.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/launcher_state.h"

namespace tolmar {

inline constexpr char NET_SETTINGS_FILE[] = "tolmar-net.txt";
inline constexpr std::array<int32_t, 9> SCORE_LIMITS = {0, 5, 10, 15, 20, 25, 30, 50, 100};

// Reads "tolmar-net.txt" over the settings; a missing or unreadable file
// leaves them as they are.
void read_net_settings(NetSettings& settings);
// Writes the file whole; a failed write leaves the settings in memory only.
void save_net_settings(const NetSettings& settings);

// An optional '+', then decimal digits only, at most 65535.
std::optional<uint16_t> parse_port_number(std::string_view text);
// Moves the score limit through SCORE_LIMITS (a value not there counts as
// the first) by one step either way, then saves the settings.
void cycle_score_limit(LauncherState& state, int32_t step);
// Saves the settings and joins `target`; the lobby on success (Esc then
// leads to `back`), else the failure as the notice.
void join_with_settings(LauncherState& state, const std::string& target, LauncherScreen back);

}  // namespace tolmar
