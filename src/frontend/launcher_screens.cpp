// The launcher's main menu, HOST GAME, LOCAL GAMES and JOIN INTERNET GAME
// screens, and what every screen shares: background, title bar, footer and
// the field list.
#include "frontend/launcher_screens.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frontend/address_texts.h"
#include "frontend/launcher_settings.h"
#include "net/address_class.h"
#include "net/ssdp.h"
#include "runtime/text_scan.h"

namespace tolmar {

namespace {

// Paints one launcher frame from the state. draw_launcher_screen starts from a blank frame, lays
// the background down and hands the frame to the painter of the current screen. The helpers that
// draw lists and wrapped text answer the y below what they drew, and a painter passes that y on,
// so a longer text pushes the later ones down. The selection comes from selected_row, and blinking
// and pulsing come from animation_ticks, so nothing about the animation is kept here.
constexpr int32_t BACKGROUND_TILE = 2456;
constexpr int32_t TITLE_BAR_TILE = 2457;
constexpr int32_t LOGO_TILE = 2499;
constexpr int32_t BADGE_TILE = 2503;
constexpr auto COPY_NOTICE_LIFE = std::chrono::seconds(2);
constexpr auto LOCAL_HINT_AFTER = std::chrono::seconds(6);
// Values start at x 152 in draw_launcher_list, so a full column ends at x 290 of the 320 wide
// frame. The caret is drawn after the value and is not counted in this width.
constexpr int32_t VALUE_WIDTH = 138;
constexpr int32_t GAME_TITLE_WIDTH = 250;

// The position in this table is the row number that selected_row answers. Rows stand 14 apart from
// y 67, so the sixth is at 137 and stays clear of the network line at 152.
constexpr std::array<std::string_view, 6> MAIN_ROWS = {"SINGLE PLAYER",      "HOST GAME", "JOIN LOCAL GAME",
                                                       "JOIN INTERNET GAME", "SETUP",     "QUIT"};

// Fills the "{}" marks from left to right. Inserted values are not scanned again, so a host name
// that contains "{}" stays as it is. Marks left over when the values run out stay in the text, and
// surplus values are dropped: "{} - {}" with only "A" gives "A - {}".
std::string with(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string out;
  auto value = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 2, "{}") == 0 && value != values.end()) {
      out += *value++;
      // Steps over the opening brace; the loop's own increment steps over the closing one.
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// A value too wide for its column keeps its end, where typing happens.
std::string fit_value_from_end(const ArtTable& tiles, std::string value) {
  // Takes one character off the front per round and measures again. Each round erases at least one
  // byte, so the loop ends even if nothing fits.
  while (!value.empty() && small_text_width(tiles, value) > VALUE_WIDTH) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character. They go together with their first
    // byte, so the rest does not begin in the middle of a character.
    size_t first = 1;
    while (first < value.size() && (static_cast<unsigned char>(value[first]) & 0xC0) == 0x80) ++first;
    value.erase(0, first);
  }
  return value;
}

void draw_main_menu(const LauncherState& state, LauncherFrame& frame) {
  draw_launcher_tile(state, frame, 160, 28, LOGO_TILE, 0, 0, TileAnchor::Centre);
  // One full swing takes 128 ticks: the value given to the badge is 8 at tick 32, back at 0 at
  // tick 64 and -8 at tick 96.
  double phase = 2.0 * std::numbers::pi * static_cast<double>(animation_ticks(state)) / 128.0;
  draw_launcher_tile(state, frame, 260, 36, BADGE_TILE, static_cast<int32_t>(8.0 * std::sin(phase)), 0,
                     TileAnchor::Centre);
  for (size_t row = 0; row < MAIN_ROWS.size(); ++row)
    draw_centered_text(state, frame, CENTRE_X, 67 + 14 * static_cast<int32_t>(row), 0, MAIN_ROWS[row]);
  // A row past the end is held at the last entry, which keeps the index into MAIN_ROWS valid.
  uint64_t selected = std::min<uint64_t>(selected_row(state), MAIN_ROWS.size() - 1);
  draw_selection_cursor(state.launcher_tiles, frame, state, MAIN_ROWS[selected], 63 + 14 * static_cast<int32_t>(selected));
  const std::vector<LanGame>& games = state.lan_games;
  // A single game is announced by its host's name; from two on only the number is given.
  if (games.empty())
    draw_menu_text_at(state, frame, CENTRE_X, 152, 10, 0, "INTERNET PLAY: DIRECT CONNECT, NO SERVERS NEEDED");
  else if (games.size() == 1)
    draw_menu_text_at(state, frame, CENTRE_X, 152, 0, 0, with("{} IS HOSTING A GAME ON YOUR NETWORK", {games[0].host_name}));
  else
    draw_menu_text_at(state, frame, CENTRE_X, 152, 0, 0,
                      with("{} GAMES ARE WAITING ON YOUR NETWORK", {std::to_string(games.size())}));
  if (state.notice) draw_wrapped_text(state, frame, 162, 0, WARNING_REMAP, *state.notice);
}

// The remap goes straight to draw_wrapped_text: 0 for a plain line, WARNING_REMAP for one that
// asks the player to do something.
struct RouterLine {
  std::string text;
  int32_t remap = 0;
};

RouterLine router_line(const LauncherState& state) {
  // No value means that the check is still running, while an empty list means that it ended
  // without a router. Both must be ruled out before front() is used below.
  std::optional<std::vector<RouterInfo>> routers = router_status();
  const std::string& port = state.net.port;
  if (!routers) return {"CHECKING YOUR ROUTER...", 0};
  if (routers->empty()) {
    std::string address = fallback_address_text();
    if (state.net.router_auto)
      return {with("NO UPNP ROUTER ANSWERED: TURN ON UPNP IN THE ROUTER, OR FORWARD UDP {} TO {}.", {port, address}),
              WARNING_REMAP};
    return {with("FORWARD UDP {} TO {} ON YOUR ROUTER.", {port, address}), WARNING_REMAP};
  }
  const RouterInfo& router = routers->front();
  // A router that passes this test has another one in front of it, so opening the port on the
  // first alone does not let players in.
  if (!is_private_adapter_address(router))
    return {with("ROUTER: {} - UPNP READY{}",
                 {router.description, state.net.router_auto ? "" : " (SET ROUTER TO AUTO-OPEN TO USE IT)"}),
            0};
  // The space belongs to the value because the format has none before its second mark.
  std::string front = router.router_in_front ? " " + ipv4_text(*router.router_in_front) : " ANOTHER ROUTER";
  return {with("DOUBLE NAT: {} IS BEHIND{}, WHICH MUST ALSO FORWARD UDP {}.", {router.description, front, port}),
          WARNING_REMAP};
}

std::string score_limit_text(int32_t limit) {
  // Hosting plays a limit of 0 or less as no limit, so it is shown so.
  return limit > 0 ? "FIRST TO " + std::to_string(limit) : "NONE";
}

void draw_host_game(const LauncherState& state, LauncherFrame& frame) {
  draw_title(state, frame, "HOST GAME");
  const NetSettings& net = state.net;
  // The row numbers tested below are positions in this list: 2 is ROUTER and 3 is SCORE LIMIT. A
  // row inserted above them shifts both tests.
  int32_t y = draw_launcher_list(state, frame,
                                 {{net.name, "NAME", true},
                                  {net.port, "PORT", true},
                                  {net.router_auto ? "AUTO-OPEN (UPNP)" : "MANUAL", "ROUTER", false},
                                  {score_limit_text(net.score_limit), "SCORE LIMIT", false},
                                  {std::nullopt, "START HOSTING", false}});
  uint64_t row = selected_row(state);
  if (row == 3) {
    y = draw_wrapped_text(state, frame, y, 8, 0,
                          "BRAXMATCH: NONE = KEEP PLAYING AND COUNTING FRAGS UNTIL YOU STOP. OR THE FIRST PLAYER TO "
                          "REACH THE LIMIT WINS THE ROUND, THEN THE NEXT LEVEL STARTS. LEFT/RIGHT CHANGES IT.");
  } else if (row == 2) {
    y = draw_wrapped_text(state, frame, y, 8, 0,
                          with("EXTRA HELP FOR STRICT NETWORKS: AUTO-OPEN ASKS YOUR ROUTER TO OPEN UDP {} WHILE YOU "
                               "HOST. ENTER CHANGES IT.",
                               {net.port}));
    // Asked anew for each frame while the ROUTER row is selected, so the line follows the check as
    // it goes on.
    RouterLine line = router_line(state);
    y = draw_wrapped_text(state, frame, y + 2, 12, line.remap, line.text);
  } else {
    // The help of a selected row and the hosting information share the same space, so only one of
    // them is drawn.
    y = draw_host_info(state, frame, y);
  }
  if (state.notice) draw_wrapped_text(state, frame, y + 4, 0, WARNING_REMAP, *state.notice);
  draw_footer(state, frame, "ENTER: SELECT   CTRL+C: COPY   ESC: BACK");
}

void draw_local_games(const LauncherState& state, LauncherFrame& frame) {
  draw_title(state, frame, "LOCAL GAMES");
  // The games drawn are rows 0 to shown - 1 and the name field is row number shown. With no games
  // the name is row 0, with two games it is row 2.
  size_t shown = std::min(state.lan_games.size(), LOCAL_GAME_ROWS);
  uint64_t row = selected_row(state);
  if (shown == 0) {
    draw_menu_text_at(state, frame, CENTRE_X, 50, 0, 0, "SEARCHING YOUR NETWORK...");
    draw_launcher_tile(state, frame, 160, 78, animated_cursor_tile(state), 0, 0, TileAnchor::Centre);
    int32_t y = draw_wrapped_text(state, frame, 98, 8, 0,
                                  "WHEN SOMEONE ON YOUR WI-FI OR ETHERNET CHOOSES HOST GAME, THEIR GAME SHOWS UP HERE "
                                  "BY ITSELF.");
    // Measured from entering the screen, and reached only while no game is listed.
    if (LauncherClock::now() - state.screen_entered_instant > LOCAL_HINT_AFTER)
      draw_wrapped_text(state, frame, y + 6, 8, 0,
                        "NOTHING YET? BOTH COMPUTERS MUST BE ON THE SAME NETWORK, AND THEIR FIREWALLS MUST LET THE "
                        "GAME THROUGH.");
  }
  for (size_t i = 0; i < shown; ++i) {
    const LanGame& game = state.lan_games[i];
    // Each game takes 24 lines. The second has base 80, its title at 84 and its address line at
    // 89.
    int32_t base = 56 + 24 * static_cast<int32_t>(i);
    // The cursor below gets this same shortened title, so it is placed by the text that is really
    // on the screen.
    std::string title = shorten_text(state.launcher_tiles, game.host_name + "'S GAME", GAME_TITLE_WIDTH);
    draw_centered_text(state, frame, CENTRE_X, base + 4, row == i ? 0 : 12, title);
    std::string waiting = game.player_count == 1 ? "1 PLAYER WAITING"
                                                 : std::to_string(game.player_count) + " PLAYERS WAITING";
    draw_menu_text_at(state, frame, CENTRE_X, base + 9, 8, 0, with("{}  -  {}", {game.address_text, waiting}));
    if (row == i) draw_selection_cursor(state.launcher_tiles, frame, state, title, base);
  }
  bool name_selected = row == shown;
  std::string name = "YOUR NAME: " + state.net.name + std::string(name_selected ? text_caret(state) : "");
  draw_menu_text_at(state, frame, CENTRE_X, 170, name_selected ? 0 : 10, 0, name);
  if (name_selected)
    draw_launcher_tile(state, frame, 148 - small_text_width(state.launcher_tiles, name) / 2, 173,
                       animated_cursor_tile(state), 0, 0, TileAnchor::Centre);
  if (state.notice) draw_wrapped_text(state, frame, 150, 0, WARNING_REMAP, *state.notice);
  draw_footer(state, frame, shown == 0 ? "ESC: BACK" : "ENTER: JOIN    ESC: BACK");
}

void draw_join_internet(const LauncherState& state, LauncherFrame& frame) {
  draw_title(state, frame, "JOIN INTERNET GAME");
  int32_t y = draw_launcher_list(
      state, frame, {{state.net.name, "NAME", true}, {state.net.address, "CODE", true}, {std::nullopt, "CONNECT", false}});
  y = draw_wrapped_text(state, frame, y, 8, 0,
                        "TYPE THE GAME CODE YOUR FRIEND SENT YOU, LIKE 7K4Q-M2XP. CTRL+V PASTES IT. (AN IP ADDRESS "
                        "OR NAME WORKS TOO.)");
  // The warning moves y on, so a notice that follows stands below it instead of over it.
  if (state.vpn_name)
    y = draw_wrapped_text(state, frame, y + 3, 8, WARNING_REMAP,
                          with("{} (A VPN) IS ON. IF CONNECTING FAILS, TURN IT OFF.", {upper_ascii(*state.vpn_name)}));
  if (state.notice) draw_wrapped_text(state, frame, y + 4, 0, WARNING_REMAP, *state.notice);
  draw_footer(state, frame, "ENTER: SELECT    ESC: BACK");
}

}  // namespace

// Shown for the first 32 of every 64 ticks: tick 95 still shows it, tick 96 does not.
std::string_view text_caret(const LauncherState& state) { return animation_ticks(state) % 64 < 32 ? "_" : ""; }

void draw_title(const LauncherState& state, LauncherFrame& frame, std::string_view title) {
  draw_launcher_tile(state, frame, 160, 19, TITLE_BAR_TILE, 16, 0, TileAnchor::Centre);
  draw_centered_text(state, frame, CENTRE_X, 24, 0, title);
}

void draw_footer(const LauncherState& state, LauncherFrame& frame, std::string_view footer) {
  // An expired notice is not removed, since the state is const here; it merely stops replacing the
  // footer. An empty footer draws nothing.
  if (state.copy_notice && LauncherClock::now() - state.copy_notice->set_at < COPY_NOTICE_LIFE)
    footer = state.copy_notice->text;
  if (!footer.empty()) draw_menu_text_at(state, frame, CENTRE_X, FOOTER_Y, FOOTER_SHADE, 0, footer);
}

int32_t draw_launcher_list(const LauncherState& state, LauncherFrame& frame, const std::vector<ListRow>& rows) {
  auto count = static_cast<int32_t>(rows.size());
  // Five rows are set closer together so that the help texts below still find room.
  int32_t step = count < 5 ? 18 : 16;
  uint64_t selected = selected_row(state);
  for (int32_t i = 0; i < count; ++i) {
    const ListRow& row = rows[static_cast<size_t>(i)];
    draw_centered_text(state, frame, 52, 55 + step * i, 0, row.label);
    // A row without a value, such as CONNECT, is a plain action: it has neither a value nor a
    // caret.
    if (!row.value) continue;
    std::string value = fit_value_from_end(state.launcher_tiles, *row.value);
    int32_t end = draw_small_text_from(state, frame, 152, 46 + step * i, 0, 0, value);
    // The caret starts where the fitted value ended, and only the selected row shows it, and only
    // if it takes typing.
    if (row.editable && selected == static_cast<uint64_t>(i))
      draw_small_text_from(state, frame, end, 46 + step * i, 0, 0, text_caret(state));
  }
  // The cursor's height comes straight from the selected row, so the list passed in must have the
  // same rows that the selection moves over.
  draw_launcher_tile(state, frame, 38, 51 + step * static_cast<int32_t>(selected), animated_cursor_tile(state), 0, 0,
                     TileAnchor::Centre);
  // Three rows end at 3 * 18 + 53 = 107, five rows at 5 * 16 + 53 = 133.
  return count * step + 53;
}

// A VPN warning replaces everything else. Without one, HOST GAME gets the hint about the game
// code, and other screens get the address that friends join with.
int32_t draw_host_info(const LauncherState& state, LauncherFrame& frame, int32_t y) {
  if (state.vpn_name)
    return draw_wrapped_text(state, frame, y + 2, 8, WARNING_REMAP,
                             with("{} (A VPN) IS ON: IT HIDES YOUR REAL INTERNET ADDRESS AND INTERNET PLAYERS CAN'T "
                                  "REACH YOU. TURN THE VPN OFF TO HOST OVER THE INTERNET. YOUR OWN NETWORK STILL WORKS.",
                                  {upper_ascii(*state.vpn_name)}));
  // Has no value until an address is known. HOST GAME then leaves its line out, while the other
  // branch says that the search goes on.
  std::optional<std::string> address = host_info_lines(state);
  if (state.screen == LauncherScreen::HostGame) {
    y = draw_wrapped_text(state, frame, y + 2, 8, 0,
                          "WHEN YOU START HOSTING YOU GET A GAME CODE TO SEND TO FRIENDS. NO ROUTER SETUP NEEDED.");
    // Only of use to players who forward the port themselves, hence the test for the manual
    // setting.
    if (!state.net.router_auto && address)
      y = draw_wrapped_text(state, frame, y + 2, 10, 0, with("PORT FORWARDED? THEY CAN ALSO USE {}", {*address}));
    return y;
  }
  if (!address) {
    draw_menu_text_at(state, frame, CENTRE_X, y + 2, 8, 0, "FINDING YOUR INTERNET ADDRESS...");
    y += 13;
  } else {
    draw_menu_text_at(state, frame, CENTRE_X, y + 2, 8, 0, "FRIENDS ON THE INTERNET JOIN WITH:");
    draw_centered_text(state, frame, CENTRE_X, y + 28, 0, *address);
    // The step fits what was drawn: 31 clears the large address placed at y + 28, while the single
    // small line above needs only 13.
    y += 31;
  }
  return draw_wrapped_text(state, frame, y, 10, 0, "SAME NETWORK? JOIN LOCAL GAME") + 3;
}

LauncherFrame draw_launcher_screen(const LauncherState& state) {
  LauncherFrame frame = blank_launcher_frame();
  // The background must come first, as everything drawn later goes over it.
  draw_launcher_tile(state, frame, 160, 100, BACKGROUND_TILE, 16, 0, TileAnchor::Centre);
  switch (state.screen) {
    case LauncherScreen::Main: draw_main_menu(state, frame); break;
    case LauncherScreen::HostGame: draw_host_game(state, frame); break;
    case LauncherScreen::LocalGames: draw_local_games(state, frame); break;
    case LauncherScreen::JoinInternet: draw_join_internet(state, frame); break;
    case LauncherScreen::Lobby: draw_lobby_screen(state, frame); break;
    // The option pages arrive here, and so does any screen without a case of its own.
    default: draw_settings_screen(state, frame); break;
  }
  return frame;
}

}  // namespace tolmar
