// The lobby screen: where a host waits for players and starts the game, and
// where a joiner watches the connection until the host starts. Drawn every
// frame from a fresh snapshot of the session.
#include <algorithm>

#include "frontend/address_texts.h"
#include "frontend/launcher_screens.h"
#include "net/packet.h"
#include "net/portmap.h"
#include "runtime/text_scan.h"

namespace tolmar {

namespace {

constexpr size_t LISTED_PLAYERS = 8;
constexpr int32_t PLAYER_ROW_STEP = 9;
// Rows below this height are left out, which keeps the list clear of the score line at 138 and the
// buttons from 160 on.
constexpr int32_t LAST_PLAYER_ROW = 128;
constexpr int32_t PORT_LINE_REMAP = 10;
constexpr int32_t PLAYER_NAME_WIDTH = 76;
constexpr char SAME_NETWORK_HINT[] = "SAME NETWORK? JOIN LOCAL GAME";

// A label that starts with "GAME " stands for a game code and is shown as it is; other labels are
// put in capitals. For a joiner in the lobby, players[0] is the host, and until the list has
// arrived "THE HOST" stands in for the name.
std::string status_text(const LobbyView& view) {
  const std::string& label = view.label;
  switch (view.state.phase) {
    case SessionPhase::Resolving:
      if (label.starts_with("GAME ")) return "LOOKING FOR " + label + "...";
      return "LOOKING UP " + upper_ascii(label) + "...";
    case SessionPhase::Joining: return "CONNECTING TO " + upper_ascii(label) + "...";
    case SessionPhase::Lobby:
      if (view.is_host) return "WAITING FOR PLAYERS...";
      return "CONNECTED. WAITING FOR " + (view.players.empty() ? std::string("THE HOST") : view.players[0].name) +
             " TO START...";
    case SessionPhase::Starting:
    case SessionPhase::Game: return "STARTING...";
    case SessionPhase::Failed: return view.state.failure;
  }
  return {};
}

// The strongest news wins: a passed self-test, then a port that was opened automatically, and only
// without either the advice to forward it by hand.
std::string port_line(const LobbyView& view) {
  ForwardStatus status = forward_status();
  std::string port = std::to_string(view.port);
  if (status.self_test == SelfTest::came_back) return "PORT TEST PASSED: INTERNET PLAYERS CAN GET IN";
  if (status.ok_text) return "PORT " + port + " OPENED BY " + *status.ok_text;
  return "ON YOUR ROUTER, FORWARD UDP " + port + " TO " + this_machine_address_text();
}

// What a host sees between the status line and the player list.
int32_t draw_host_lines(const LauncherState& state, LauncherFrame& frame, const LobbyView& view, int32_t y) {
  size_t players = view.players.size();
  // The host counts as one player, so the warning goes away as soon as a friend has got in.
  if (state.vpn_name && players <= 1)
    y = draw_wrapped_text(state, frame, y, 8, WARNING_REMAP, upper_ascii(*state.vpn_name) + " IS ON: IT MAY BLOCK FRIENDS");
  if (view.code) {
    draw_menu_text_at(state, frame, CENTRE_X, y, 8, 0, "YOUR GAME CODE:");
    draw_centered_text(state, frame, CENTRE_X, y + 24, 0, *view.code);
    y = draw_wrapped_text(state, frame, y + 28, 8, 0, "FRIENDS: JOIN INTERNET GAME");
  } else if (view.code_publish_failed) {
    y = draw_wrapped_text(state, frame, y, 8, WARNING_REMAP, "COULDN'T MAKE A GAME CODE (NO INTERNET?).");
    // With a VPN on, only the local hint follows; the internet address and the port line are left
    // out.
    if (state.vpn_name) return draw_wrapped_text(state, frame, y, 10, 0, SAME_NETWORK_HINT);
    // One state at a time: while no internet address is known, saying that
    // it is being found would contradict the line above; the local hint and
    // the port line follow alone.
    if (host_info_lines(state)) y = draw_host_info(state, frame, y);
    else y = draw_wrapped_text(state, frame, y, 10, 0, SAME_NETWORK_HINT) + 3;
    return draw_wrapped_text(state, frame, y, 12, PORT_LINE_REMAP, port_line(view));
  } else {
    draw_menu_text_at(state, frame, CENTRE_X, y, 8, 0, "MAKING YOUR GAME CODE...");
    y += 11;
  }
  // Reached only while the code is there or being made, since the failed branch returns by itself.
  if (players < 2) y = draw_wrapped_text(state, frame, y, 10, 0, SAME_NETWORK_HINT);
  return y;
}

// Entry 0 of the roster is the host. A ping of 0 is shown as nothing rather than as "0 MS".
std::string ping_text(size_t index, const RosterEntry& player) {
  if (index == 0) return "HOST";
  return player.ping_ms == 0 ? std::string() : std::to_string(player.ping_ms) + " MS";
}

// CANCEL is row 1 under START GAME and row 0 when it stands alone, which must agree with
// launcher_row_count and confirm_lobby. START GAME is drawn at shade 20 while fewer than two
// players are in, when confirming it does nothing.
void draw_buttons(const LauncherState& state, LauncherFrame& frame, const LobbyView& view) {
  std::vector<std::string_view> buttons;
  if (view.is_host && view.state.phase == SessionPhase::Lobby) buttons.push_back("START GAME");
  buttons.push_back("CANCEL");
  for (size_t i = 0; i < buttons.size(); ++i) {
    int32_t shade = buttons[i] == "START GAME" && view.players.size() < 2 ? 20 : 0;
    draw_centered_text(state, frame, CENTRE_X, 160 + 16 * static_cast<int32_t>(i), shade, buttons[i]);
  }
  // The selected row may date from a moment with more buttons: row 1 becomes 0 when the phase
  // leaves Lobby. CANCEL is in the list in each case, so size() - 1 does not wrap.
  uint64_t row = std::min<uint64_t>(selected_row(state), buttons.size() - 1);
  draw_selection_cursor(state.launcher_tiles, frame, state, buttons[row], 156 + 16 * static_cast<int32_t>(row));
}

}  // namespace

void draw_player_list(const LauncherState& state, LauncherFrame& frame, const std::vector<RosterEntry>& players,
                      int32_t y0) {
  size_t count = std::min(players.size(), LISTED_PLAYERS);
  // From four players on there are two columns, and the first takes the odd one: 5 players give 5
  // - 2 = 3 on the left and 2 on the right.
  size_t first_column = count < 4 ? count : count - count / 2;
  for (size_t i = 0; i < count; ++i) {
    bool two_columns = count >= 4;
    auto column = static_cast<int32_t>(two_columns && i >= first_column ? 1 : 0);
    auto row = static_cast<int32_t>(column == 1 ? i - first_column : i);
    int32_t y = y0 + PLAYER_ROW_STEP * row;
    // Skips instead of ending the loop, because the second column starts again at y0 and its upper
    // rows may still fit.
    if (y > LAST_PLAYER_ROW) continue;
    std::string number = std::to_string(i + 1) + ".";
    if (!two_columns) {
      draw_small_text_from(state, frame, 70, y, 0, 0, number);
      draw_small_text_from(state, frame, 92, y, 0, 0, players[i].name);
      draw_small_text_from(state, frame, 210, y, 8, 0, ping_text(i, players[i]));
      continue;
    }
    // A name starts at 30 and is cut to 76 pixels, so it ends at 106, before the ping at 110. The
    // second column repeats this 148 pixels to the right.
    int32_t x = 148 * column;
    draw_small_text_from(state, frame, 16 + x, y, 0, 0, number);
    draw_small_text_from(state, frame, 30 + x, y, 0, 0, shorten_text(state.launcher_tiles, players[i].name, PLAYER_NAME_WIDTH));
    draw_small_text_from(state, frame, 110 + x, y, 8, 0, ping_text(i, players[i]));
  }
}

void draw_lobby_screen(const LauncherState& state, LauncherFrame& frame) {
  // One snapshot serves the title, status, list and buttons, so they agree within a frame even if
  // the session moves on meanwhile.
  std::optional<LobbyView> view = lobby_view();
  draw_title(state, frame, view && view->is_host ? "HOST GAME" : "JOIN GAME");
  if (!view) return;
  SessionPhase phase = view->state.phase;
  bool failed = phase == SessionPhase::Failed;
  int32_t y = draw_wrapped_text(state, frame, 38, 0, failed ? WARNING_REMAP : 0, status_text(*view));
  if (view->is_host && !failed) y = draw_host_lines(state, frame, *view, y + 2);
  // The list starts no higher than 60, so short texts do not shift it; longer ones push it down,
  // as a host's y of 70 gives 76.
  int32_t y0 = std::max(60, y + (view->is_host ? 6 : 4));
  draw_player_list(state, frame, view->players, y0);
  // The animated tile shows that something is under way in the phases where the player can only
  // wait or cancel.
  if (phase == SessionPhase::Resolving || phase == SessionPhase::Joining || phase == SessionPhase::Starting)
    draw_launcher_tile(state, frame, 160, y0 + 14, animated_cursor_tile(state), 0, 0, TileAnchor::Centre);
  // The score line belongs to the waiting lobby only; a limit of 0 or less is shown as no limit.
  if (phase == SessionPhase::Lobby)
    draw_menu_text_at(state, frame, CENTRE_X, 138, 12, 0,
                      view->score_limit > 0 ? "BRAXMATCH: FIRST TO " + std::to_string(view->score_limit) + " WINS THE ROUND"
                                            : std::string("BRAXMATCH: NO SCORE LIMIT"));
  draw_buttons(state, frame, *view);
  // The copy is offered only once there is a code to copy.
  draw_footer(state, frame, view->is_host && view->code ? "CTRL+C: COPY THE CODE" : "");
}

}  // namespace tolmar
