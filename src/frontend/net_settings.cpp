// The port and score-limit rules of the hosting screen and the join step of
// the two joining screens.
#include "frontend/net_settings.h"

#include <algorithm>
#include <charconv>

#include "net/hosting.h"
#include "net/player_name.h"

namespace tolmar {

std::optional<uint16_t> parse_port_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // The test for emptiness comes after the '+' is dropped, so "+" alone is refused, and so is a
  // second sign as in "+-5".
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "70000" still fits 32 bits and fails on the range test; a number too long for 32 bits fails
  // through ec instead.
  if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

void cycle_score_limit(LauncherState& state, int32_t step) {
  auto at = std::find(SCORE_LIMITS.begin(), SCORE_LIMITS.end(), state.net.score_limit);
  auto position = at == SCORE_LIMITS.end() ? 0 : static_cast<int32_t>(at - SCORE_LIMITS.begin());
  auto count = static_cast<int32_t>(SCORE_LIMITS.size());
  // The remainder of a negative number is negative in C++, so count is added before the second
  // remainder: from position 0 a step of -1 gives (-1 + 9) % 9 = 8, the limit 100.
  position = ((position + step) % count + count) % count;
  state.net.score_limit = SCORE_LIMITS[static_cast<size_t>(position)];
  save_net_settings(state.net);
}

void join_with_settings(LauncherState& state, const std::string& target, LauncherScreen back) {
  // Cleaned before the save, so the file and the join use the same name.
  state.net.name = clean_player_name(state.net.name);
  save_net_settings(state.net);
  if (StartFailure failure = join_game(target, state.net.name)) {
    state.notice = *failure;
    return;
  }
  state.return_screen = back;
  state.screen = LauncherScreen::Lobby;
  selected_row(state) = 0;
}

}  // namespace tolmar
