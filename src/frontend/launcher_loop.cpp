// The launcher's frame loop, its keys and the actions they lead to.
#include "frontend/launcher_loop.h"

#include <thread>

#include "frontend/address_texts.h"
#include "frontend/clipboard.h"
#include "frontend/launcher_controls.h"
#include "frontend/launcher_screens.h"
#include "frontend/launcher_settings.h"
#include "frontend/net_settings.h"
#include "net/adapters.h"
#include "net/hosting.h"
#include "net/lan.h"
#include "net/lobby.h"
#include "net/packet.h"
#include "net/player_name.h"
#include "net/public_address.h"
#include "net/ssdp.h"
#include "net/score_limit.h"
#include "overlay/hud.h"
#include "platform/pad.h"
#include "platform/platform.h"
#include "platform/present.h"
#include "platform/test_hooks.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"

namespace tolmar {

namespace {

constexpr auto FRAME_TIME = std::chrono::milliseconds(16);
constexpr auto ADAPTER_POLL_EVERY = std::chrono::seconds(3);
// This limit and the two below count characters, not bytes, as type_char measures with char_count.
constexpr size_t NAME_MAX_CHARS = 10;
constexpr size_t PORT_MAX_CHARS = 5;
constexpr size_t ADDRESS_MAX_CHARS = 80;
// Pasting tries each run of letters, digits and dashes in order and takes the first that parses as
// a code. No word here may therefore read as a code itself, and the code must stay apart from the
// words before it.
constexpr char INVITATION[] = "Join my Brax Zolta 3D game! Game code: ";

enum class CharFilter : uint8_t { Name, Digit, Printable };

// The field a selected row types into.
struct TextField {
  // Points into the launcher state, so the field is looked up anew for each key and not kept.
  std::string* text;
  CharFilter filter;
  size_t max_chars;
};

// Lower-case letters pass here because type_char turns them into capitals before they are stored.
bool is_name_char(uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '_' || c == '.';
}
bool is_digit_char(uint32_t c) { return c >= '0' && c <= '9'; }
// Starts at 33, so a space cannot be typed into an address.
bool is_printable_char(uint32_t c) { return c >= 33 && c <= 126; }

bool passes(CharFilter filter, uint32_t c) {
  switch (filter) {
    case CharFilter::Name: return is_name_char(c);
    case CharFilter::Digit: return is_digit_char(c);
    case CharFilter::Printable: return is_printable_char(c);
  }
  return false;
}

// Steps by the byte length of each UTF-8 character, so one of two bytes counts once.
size_t char_count(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += utf8_char(text, i).length) ++count;
  return count;
}

// Which field takes typing follows from the screen and row alone; on other rows there is none, and
// typing does nothing. On the local games page the name is the last row, so its index moves with
// the list: with three games listed it is row 3.
std::optional<TextField> text_field(LauncherState& state) {
  uint64_t row = selected_row(state);
  NetSettings& net = state.net;
  TextField name{&net.name, CharFilter::Name, NAME_MAX_CHARS};
  switch (state.screen) {
    case LauncherScreen::HostGame:
      if (row == 0) return name;
      if (row == 1) return TextField{&net.port, CharFilter::Digit, PORT_MAX_CHARS};
      return std::nullopt;
    case LauncherScreen::LocalGames:
      if (row + 1 == launcher_row_count(state)) return name;
      return std::nullopt;
    case LauncherScreen::JoinInternet:
      if (row == 0) return name;
      if (row == 1) return TextField{&net.address, CharFilter::Printable, ADDRESS_MAX_CHARS};
      return std::nullopt;
    default: return std::nullopt;
  }
}

// A character that does not fit the filter, or that comes when the field is full, is dropped
// without a notice.
void type_char(LauncherState& state, uint32_t c) {
  std::optional<TextField> field = text_field(state);
  if (!field || !passes(field->filter, c) || char_count(*field->text) >= field->max_chars) return;
  if (field->filter == CharFilter::Name && c >= 'a' && c <= 'z') c -= 'a' - 'A';
  append_utf8(*field->text, c);
}

// Walks from the front to find where the last character begins, as it may take several bytes and
// cutting one byte would leave broken UTF-8. On an empty text it erases nothing.
void erase_last_char(std::string& text) {
  size_t last = 0;
  for (size_t i = 0; i < text.size(); i += utf8_char(text, i).length) last = i;
  text.erase(last);
}

bool is_option_page(LauncherScreen screen) {
  return screen == LauncherScreen::Mouse || screen == LauncherScreen::Sound || screen == LauncherScreen::Screen ||
         screen == LauncherScreen::Gamepad;
}

// Guards the key changes, which use the row as an index into CONTROL_FUNCTIONS; the reset row has
// no entry there.
bool on_function_row(const LauncherState& state) {
  return state.screen == LauncherScreen::Controls && selected_row(state) < CONTROLS_RESET_ROW;
}

void set_copy_notice(LauncherState& state, std::string text) { state.copy_notice = CopyNotice{std::move(text), LauncherClock::now()}; }

// The code goes out inside the invitation sentence, but without a code the bare address is copied.
// The notice gives the outcome of the copy, so a failed one is not shown as done.
void copy_for_friends(LauncherState& state) {
  std::optional<LobbyView> view = lobby_view();
  if (view && view->code) {
    bool copied = copy_to_clipboard(INVITATION + *view->code);
    set_copy_notice(state, copied ? "COPIED CODE " + *view->code + " - PASTE IT TO YOUR FRIENDS" : "COULD NOT COPY");
    return;
  }
  std::optional<std::string> address = host_info_lines(state);
  if (!address) return set_copy_notice(state, "NO INTERNET ADDRESS YET");
  set_copy_notice(state, copy_to_clipboard(*address) ? "COPIED " + *address + " - PASTE IT TO YOUR FRIENDS"
                                                     : "COULD NOT COPY");
}

void step_sideways(LauncherState& state, int32_t step) {
  if (state.screen == LauncherScreen::Controls) {
    // With two columns, left and right both lead to the other one.
    state.key_column = 1 - state.key_column;
  } else if (is_option_page(state.screen)) {
    // On these pages a step changes the selected setting and saves it at once; there is no
    // separate confirming.
    save_launcher_settings(state, step);
  } else if (state.screen == LauncherScreen::HostGame) {
    if (selected_row(state) == 2) state.net.router_auto = !state.net.router_auto;
    if (selected_row(state) == 3) cycle_score_limit(state, step);
  }
}

void move_row(LauncherState& state, int32_t step) {
  uint64_t rows = launcher_row_count(state);
  uint64_t& row = selected_row(state);
  // The row is unsigned, so `rows` is added before 1 is taken off: from row 0 of 5, going up gives
  // (0 + 5 - 1) % 5 = 4.
  row = step > 0 ? (row + 1) % rows : (row + rows - 1) % rows;
}

// Only Enter can end the launcher, through launcher_confirm; the other keys change the state and
// answer LAUNCHER_STAY.
uint8_t handle_key(LauncherState& state, uint8_t scan, bool ctrl) {
  // A settings page's notice is about the key before.
  if (state.screen == LauncherScreen::Controls || is_option_page(state.screen)) state.notice.reset();
  switch (scan) {
    case SCAN_ESCAPE: launcher_go_back(state); break;
    case SCAN_BACKSPACE:
      // Backspace empties a key binding on the CONTROLS page and erases a character where a field
      // is selected; Delete does only the first.
      if (on_function_row(state)) clear_selected_key(state);
      else if (std::optional<TextField> field = text_field(state)) erase_last_char(*field->text);
      break;
    case SCAN_DELETE:
      if (on_function_row(state)) clear_selected_key(state);
      break;
    case SCAN_TAB:
    case SCAN_DOWN: move_row(state, 1); break;
    case SCAN_UP: move_row(state, -1); break;
    case SCAN_ENTER:
    case SCAN_KEYPAD_ENTER: return launcher_confirm(state);
    case SCAN_C:
      if (ctrl && (state.screen == LauncherScreen::HostGame || state.screen == LauncherScreen::Lobby))
        copy_for_friends(state);
      break;
    case SCAN_V:
      if (ctrl && state.screen == LauncherScreen::JoinInternet)
        if (std::optional<std::string> pasted = paste_game_code()) {
          // The pasted text replaces the whole field, and its row is selected so the player sees
          // it. With nothing usable in the clipboard, field and row stay as they are.
          state.net.address = *pasted;
          selected_row(state) = 1;
        }
      break;
    case SCAN_LEFT: step_sideways(state, -1); break;
    case SCAN_RIGHT: step_sideways(state, 1); break;
    default: break;
  }
  return LAUNCHER_STAY;
}

// The port is checked before anything is saved or started. The settings are then saved even if
// hosting fails afterwards, and the score limit is set before the session begins.
void start_hosting(LauncherState& state) {
  NetSettings& net = state.net;
  net.name = clean_player_name(net.name);
  std::optional<uint16_t> port = parse_port_number(net.port);
  // Zero parses as a number but is no port to host on, so it is refused separately.
  if (!port || *port == 0) {
    state.notice = "THE PORT MUST BE A NUMBER FROM 1 TO 65535";
    return;
  }
  save_net_settings(net);
  set_score_limit(std::max(net.score_limit, 0));
  // A value here means failure and holds the text for the notice; the player then stays on the
  // HOST GAME page.
  if (StartFailure failure = host_game(*port, net.name, net.router_auto)) {
    state.notice = *failure;
    return;
  }
  state.screen = LauncherScreen::Lobby;
  // Row 1 is CANCEL, as a host alone cannot start yet; follow_lobby moves the selection to START
  // GAME when a second player arrives.
  selected_row(state) = 1;
}

bool hosting_lobby(const std::optional<LobbyView>& view) {
  return view && view->is_host && view->state.phase == SessionPhase::Lobby;
}

uint8_t confirm_main(LauncherState& state) {
  switch (selected_row(state)) {
    case 0: return LAUNCHER_ACTION_PLAY;
    case 1: state.screen = LauncherScreen::HostGame; break;
    case 2: state.screen = LauncherScreen::LocalGames; break;
    case 3: state.screen = LauncherScreen::JoinInternet; break;
    case 4:
      // The configuration is read again whenever Setup is opened from here, so the pages start
      // from the file and not from the text loaded at launch.
      state.config = config_load();
      state.screen = LauncherScreen::Setup;
      break;
    default: return LAUNCHER_ACTION_QUIT;
  }
  return LAUNCHER_STAY;
}

void confirm_host_game(LauncherState& state) {
  // Enter on the name or port goes on to the next row; rows 2 and 3 change their setting in place,
  // and only row 4 starts hosting.
  uint64_t& row = selected_row(state);
  if (row <= 1) ++row;
  else if (row == 2) state.net.router_auto = !state.net.router_auto;
  else if (row == 3) cycle_score_limit(state, 1);
  else start_hosting(state);
}

void confirm_join_internet(LauncherState& state) {
  uint64_t& row = selected_row(state);
  if (row <= 1) {
    ++row;
  } else if (!is_blank(state.net.address)) {
    // The address is passed as a copy, because the state that owns the original is handed over
    // too.
    join_with_settings(state, std::string(state.net.address), LauncherScreen::JoinInternet);
  } else {
    state.notice = "TYPE THE GAME CODE FIRST";
    row = 1;
  }
}

void confirm_local_games(LauncherState& state) {
  uint64_t row = selected_row(state);
  // The list is scanned anew each frame and may be longer than the rows shown, so both limits are
  // needed. On the last row, the player's name, Enter does nothing.
  if (row < LOCAL_GAME_ROWS && row < state.lan_games.size())
    join_with_settings(state, state.lan_games[row].address_text, LauncherScreen::LocalGames);
}

void confirm_lobby(LauncherState& state) {
  std::optional<LobbyView> view = lobby_view();
  // With one player START GAME does nothing, and the return keeps it from acting as CANCEL. For a
  // joiner row 0 is CANCEL, so the test on hosting decides what row 0 means.
  if (selected_row(state) == 0 && hosting_lobby(view)) {
    if (view->players.size() >= 2) start_hosted_game();
    return;
  }
  launcher_go_back(state);
}

void confirm_setup(LauncherState& state) {
  // The order must match the rows of the Setup page, as the selected row is the index.
  constexpr std::array<LauncherScreen, 5> PAGES = {LauncherScreen::Controls, LauncherScreen::Mouse,
                                                   LauncherScreen::Gamepad, LauncherScreen::Sound,
                                                   LauncherScreen::Screen};
  state.screen = PAGES[std::min<uint64_t>(selected_row(state), PAGES.size() - 1)];
}

// Looks at most once in about three seconds, and the time is noted even if nothing changed. When a
// VPN comes or goes, the public address and the router's answer may no longer hold, so both are
// looked up again.
void poll_default_route(LauncherState& state) {
  LauncherInstant now = LauncherClock::now();
  if (now - state.adapter_poll_instant <= ADAPTER_POLL_EVERY) return;
  state.adapter_poll_instant = now;
  std::optional<std::string> vpn = default_route_vpn_name();
  if (vpn == state.vpn_name) return;
  state.vpn_name = std::move(vpn);
  rediscover_public_address();
  check_router_once();
}

std::deque<TextEvent> take_text_events() {
  std::deque<TextEvent> events;
  // Swapping empties the shared queue in one step, so each event is handled once and later ones
  // wait for the next frame.
  if (TEXT_CAPTURE) events.swap(*TEXT_CAPTURE);
  return events;
}

// Test switch TOLMAR_HOST_START=N (2..8): a hosted lobby starts its game
// by itself once N players are in it. 0 without it.
uint64_t host_start_players() {
  std::optional<std::string_view> text = environment_text("TOLMAR_HOST_START");
  // Exactly one digit is accepted, so "10" or "1" counts as if the switch were not set.
  if (!text || text->size() != 1 || (*text)[0] < '2' || (*text)[0] > '8') return 0;
  return static_cast<uint64_t>((*text)[0] - '0');
}

// The lobby's part of a frame: START GAME is selected once when the second
// player arrives; answers true when the game starts.
bool follow_lobby(LauncherState& state) {
  std::optional<LobbyView> view = lobby_view();
  uint64_t players = view ? view->players.size() : 0;
  uint64_t start_at = host_start_players();
  if (start_at != 0 && players >= start_at && hosting_lobby(view)) start_hosted_game();
  // Only the step from below two players to two or more moves the selection; after that the host
  // may choose CANCEL without being moved back.
  if (players > 1 && state.last_player_count < 2 && hosting_lobby(view)) selected_row(state) = 0;
  state.last_player_count = players;
  // The phase comes from the snapshot taken above, so a game started in this call is noticed in
  // the next frame at the earliest.
  return view && view->state.phase == SessionPhase::Game;
}

// One frame of the loop; answers the action when the launcher ends.
std::optional<uint8_t> run_frame(LauncherState& state) {
  // Window and pad events are collected before the queue is taken, so input acts in the same
  // frame. An action ends the frame at once: the remaining events are dropped and nothing more is
  // drawn.
  run_test_hooks();
  pump_window_events(true);
  poll_gamepad();
  poll_default_route(state);
  for (const TextEvent& event : take_text_events())
    if (uint8_t action = handle_launcher_event(state, event); action != LAUNCHER_STAY) return action;
  // Comparing after the events catches a change of screen whichever handler made it, and gives the
  // new screen its entry time before it is drawn.
  if (state.screen != state.last_screen) {
    state.last_screen = state.screen;
    state.screen_entered_instant = LauncherClock::now();
  }
  if (state.screen == LauncherScreen::Main || state.screen == LauncherScreen::LocalGames)
    state.lan_games = scan_lan_games();
  uint64_t rows = launcher_row_count(state);
  // Comes after the scan, because the row count depends on the games found. If three games shrink
  // to one, the rows go from 4 to 2 and a selected row 3 becomes 1.
  selected_row(state) = std::min(selected_row(state), rows - 1);
  if (state.screen == LauncherScreen::Lobby && follow_lobby(state)) return LAUNCHER_ACTION_NETWORK_GAME;
  set_title_card_mode(state.screen == LauncherScreen::Main ? 2 : 0);
  LauncherFrame frame = draw_launcher_screen(state);
  platform_show_frame(frame.data(), LAUNCHER_FRAME_WIDTH, LAUNCHER_FRAME_WIDTH, LAUNCHER_FRAME_HEIGHT);
  return std::nullopt;
}

}  // namespace

// These counts must agree with the rows that text_field and the confirm functions expect. A local
// games page has one row more than its games, for the name. The lobby's count comes from a fresh
// snapshot, so it can change between two calls in a frame.
uint64_t launcher_row_count(const LauncherState& state) {
  switch (state.screen) {
    case LauncherScreen::Main: return 6;
    case LauncherScreen::HostGame: return 5;
    case LauncherScreen::LocalGames: return std::min(state.lan_games.size(), LOCAL_GAME_ROWS) + 1;
    case LauncherScreen::JoinInternet: return 3;
    case LauncherScreen::Lobby: return hosting_lobby(lobby_view()) ? LOBBY_ROWS_HOSTING : 1;
    case LauncherScreen::Setup: return 5;
    case LauncherScreen::Controls: return CONTROL_FUNCTION_COUNT + 1;
    case LauncherScreen::Mouse:
    case LauncherScreen::Sound:
    case LauncherScreen::Screen:
    case LauncherScreen::Gamepad: return option_page_rows(state.screen).size();
  }
  return 1;
}

uint8_t handle_launcher_event(LauncherState& state, const TextEvent& event) {
  if (state.capturing_key) {
    // While a key is awaited, typed characters are swallowed, so the character belonging to the
    // pressed key does no harm.
    if (event.kind != TextEventKind::Key) return LAUNCHER_STAY;
    state.capturing_key = false;
    // Escape ends the capture without binding, so it cannot be given to a function here.
    if (event.scan != SCAN_ESCAPE) bind_captured_key(state, event.scan);
    return LAUNCHER_STAY;
  }
  if (event.kind == TextEventKind::Key) return handle_key(state, event.scan, event.ctrl);
  // Characters typed with Ctrl are ignored, so Ctrl+V pastes without also typing a letter.
  if (!event.ctrl) type_char(state, event.code_point);
  return LAUNCHER_STAY;
}

uint8_t launcher_confirm(LauncherState& state) {
  // Cleared before the page acts, so that a notice set by the action itself remains.
  state.notice.reset();
  switch (state.screen) {
    case LauncherScreen::Main: return confirm_main(state);
    case LauncherScreen::HostGame: confirm_host_game(state); break;
    case LauncherScreen::LocalGames: confirm_local_games(state); break;
    case LauncherScreen::JoinInternet: confirm_join_internet(state); break;
    case LauncherScreen::Lobby: confirm_lobby(state); break;
    case LauncherScreen::Setup: confirm_setup(state); break;
    case LauncherScreen::Controls:
      if (selected_row(state) == CONTROLS_RESET_ROW) reset_all_keys(state);
      else state.capturing_key = true;
      break;
    // What is left are the option pages, where Enter does the same as a step to the right.
    default: save_launcher_settings(state, 1); break;
  }
  return LAUNCHER_STAY;
}

void launcher_go_back(LauncherState& state) {
  switch (state.screen) {
    case LauncherScreen::Main: break;
    case LauncherScreen::HostGame:
    case LauncherScreen::LocalGames:
    case LauncherScreen::JoinInternet:
    case LauncherScreen::Setup: state.screen = LauncherScreen::Main; break;
    case LauncherScreen::Lobby: {
      // The snapshot is taken before stop_session, because the failure text and the player's role
      // are needed for the notice and the next screen.
      std::optional<LobbyView> view = lobby_view();
      if (view && view->state.phase == SessionPhase::Failed) state.notice = view->state.failure;
      stop_session();
      // A host returns to the hosting page; a joiner, or anyone without a session, returns to the
      // page in return_screen.
      state.screen = view && view->is_host ? LauncherScreen::HostGame : state.return_screen;
      break;
    }
    default: state.screen = LauncherScreen::Setup; break;
  }
}

// Frame size, palette and text capture must be set before the first frame, which draws with them
// and reads its keys from the capture. Capture is turned off again on the way out, so the
// launcher's queue does not go on filling.
uint8_t launcher_loop(LauncherState& state) {
  resize_frame_buffer(LAUNCHER_FRAME_WIDTH, LAUNCHER_FRAME_HEIGHT);
  set_palette_words(state.palette.data());
  set_text_capture(true);
  start_public_address_providers();
  start_router_check_thread();
  for (;;) {
    LauncherInstant frame_start = LauncherClock::now();
    if (std::optional<uint8_t> action = run_frame(state)) {
      set_text_capture(false);
      return *action;
    }
    // Waiting until a point counted from the frame's start takes its work into account: after 5 ms
    // of work it sleeps 11. A frame that took longer than 16 ms is followed by the next at once.
    std::this_thread::sleep_until(frame_start + FRAME_TIME);
  }
}

}  // namespace tolmar
