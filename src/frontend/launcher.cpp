// The launcher's entry: loads what it draws with and what the user saved,
// opens the pages asked for on the command line, shows the title card on a
// plain start, runs the loop, and hands the choice and the game font on.
#include "frontend/launcher.h"

#include <cstdlib>
#include <memory>
#include <thread>

#include "frontend/launcher_loop.h"
#include "frontend/menu_text.h"
#include "frontend/net_settings.h"
#include "net/adapters.h"
#include "net/player_name.h"
#include "overlay/hud.h"
#include "overlay/overlay.h"
#include "platform/pad.h"
#include "platform/platform.h"
#include "platform/present.h"
#include "platform/test_hooks.h"
#include "runtime/file_io.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"

namespace tolmar {

namespace {

constexpr auto TITLE_CARD_TIME = std::chrono::milliseconds(3500);
constexpr auto TITLE_CARD_FRAME = std::chrono::milliseconds(16);
constexpr uint8_t TITLE_CARD_NONE = 0;
constexpr uint8_t TITLE_CARD_FULL = 1;
// Characters 33 to 126 are the visible ASCII ones without the space, 94 glyphs in all.
constexpr uint32_t OVERLAY_FIRST_CHAR = 33;
constexpr uint32_t OVERLAY_LAST_CHAR = 126;

// What the launcher draws with, straight from the archive; none when there
// is no archive or palette to draw with.
std::unique_ptr<LauncherState> load_art() {
  // The name is matched without regard to case, so a lower-case file is found on a case-sensitive
  // file system too. Each failure up to the palette gives nullptr, and run_launcher then goes
  // straight to the game.
  Result<std::optional<std::string>> entry = find_entry_ignoring_case(".", "TOLMAR.GRP");
  if (!entry || !entry.value()) return nullptr;
  Result<GroupArchive> archive = open_group_archive(*entry.value());
  if (!archive) return nullptr;
  std::optional<PaletteDat> palette = load_palette_dat(archive.value());
  if (!palette) return nullptr;
  auto state = std::make_unique<LauncherState>();
  state->palette = palette->palette;
  state->palette_shade_tables = std::move(palette->shade_tables);
  state->shade_count = palette->shade_count;
  state->launcher_tiles = load_art_tiles(archive.value());
  // The lookup member is optional: without it palette_remaps keeps its initial value and the
  // launcher still opens.
  if (auto lookup = group_archive_lookup(archive.value(), "LOOKUP.DAT")) state->palette_remaps = read_lookup_remaps(*lookup);
  return state;
}

std::string environment_name() {
  for (const char* variable : {"USER", "USERNAME"})
    if (std::optional<std::string_view> value = environment_text(variable)) return std::string(*value);
  return {};
}

}  // namespace

// The first line whose key matches decides, whatever section it stands in, and the search ends
// there even if its value is empty. An unreadable file, one that is not valid UTF-8 or an empty
// value leaves the name to the environment. Quotes go from both ends, so a value of "BOB" in
// quotes gives BOB.
std::string default_player_name() {
  std::string name;
  Result<std::string> text = read_whole_file(config_file_path());
  if (text && is_valid_utf8(text.value())) {
    for (std::string_view line : split_lines(text.value())) {
      size_t equals = line.find('=');
      if (equals == std::string_view::npos || !names_match(trim_white_space(line.substr(0, equals)), "playername"))
        continue;
      std::string_view value = trim_white_space(line.substr(equals + 1));
      while (!value.empty() && value.front() == '"') value.remove_prefix(1);
      while (!value.empty() && value.back() == '"') value.remove_suffix(1);
      name = std::string(value);
      break;
    }
  }
  if (name.empty()) name = environment_name();
  return clean_player_name(name);
}

// Time since the state was loaded, in ticks of 1/120 second. Multiplying before dividing keeps the
// short steps: 16 ms gives 1920 / 1000 = 1 tick, where dividing first would give 0. A negative
// span counts as 0, as it would become huge when made unsigned.
uint64_t animation_ticks(const LauncherState& state) {
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(LauncherClock::now() - state.start_instant);
  return static_cast<uint64_t>(std::max<int64_t>(elapsed.count(), 0)) * 120 / 1000;
}

std::unique_ptr<LauncherState> load_launcher_state(const LaunchOptions& options) {
  std::unique_ptr<LauncherState> state = load_art();
  if (!state) return nullptr;
  // The name is settled in rising order of weight: this default, then the saved network settings,
  // then the command line.
  state->net.name = default_player_name();
  read_net_settings(state->net);
  if (options.player_name) state->net.name = clean_player_name(*options.player_name);
  state->config = config_load();
  LauncherInstant now = LauncherClock::now();
  // With the poll clock set to now, the loop first looks at the adapters again after three
  // seconds; the VPN name read below is what it compares with.
  state->start_instant = state->adapter_poll_instant = state->screen_entered_instant = now;
  state->vpn_name = default_route_vpn_name();
  return state;
}

// The screen is set before selected_row in each case, since the row belongs to the current screen.
// Hosting wins over joining when both are asked for, and launcher_confirm clears any notice set
// above it.
void apply_command_line_pages(LauncherState& state, const LaunchOptions& options) {
  if (options.net_message) {
    state.notice = *options.net_message;
    if (options.net_page == NetPage::Host) {
      state.screen = LauncherScreen::HostGame;
      selected_row(state) = 4;
    }
  }
  if (options.open_setup_pages) {
    // Row 4 of the main menu is the one that opens Setup, so going back from there finds it
    // selected.
    state.selected_rows[screen_index(LauncherScreen::Main)] = 4;
    state.screen = LauncherScreen::Setup;
  }
  if (options.host_port) {
    state.net.port = std::to_string(*options.host_port);
    state.screen = LauncherScreen::HostGame;
    // Row 4 is the one that starts hosting, so confirming acts as if the player had pressed Enter
    // there. If hosting fails, the player stays on this page with the notice.
    selected_row(state) = 4;
    (void)launcher_confirm(state);
  } else if (options.join_code) {
    state.net.address = *options.join_code;
    state.screen = LauncherScreen::JoinInternet;
    selected_row(state) = 2;
    (void)launcher_confirm(state);
  }
}

// The title card over an empty frame, until 3.5 s have passed or a key or
// character arrives.
void show_title_card(const LauncherState& state) {
  platform_set_video_mode(LAUNCHER_FRAME_WIDTH, LAUNCHER_FRAME_HEIGHT);
  set_palette_words(state.palette.data());
  // Capture must be on before the loop, because a key press is noticed only through the captured
  // events.
  set_text_capture(true);
  set_title_card_mode(TITLE_CARD_FULL);
  LauncherFrame frame = blank_launcher_frame();
  LauncherInstant start = LauncherClock::now();
  while (LauncherClock::now() - start < TITLE_CARD_TIME) {
    run_test_hooks();
    pump_window_events(true);
    poll_gamepad();
    bool skipped = TEXT_CAPTURE && !TEXT_CAPTURE->empty();
    // The events are dropped before leaving, so the key that skips the card does not also act on
    // the main menu.
    if (TEXT_CAPTURE) TEXT_CAPTURE->clear();
    if (skipped) break;
    platform_show_frame(frame.data(), LAUNCHER_FRAME_WIDTH, LAUNCHER_FRAME_WIDTH, LAUNCHER_FRAME_HEIGHT);
    std::this_thread::sleep_for(TITLE_CARD_FRAME);
  }
  set_title_card_mode(TITLE_CARD_NONE);
}

// The game's small font becomes the font of the overlay message box.
void install_game_font(const LauncherState& state) {
  // Glyphs are added in character order, so glyph 0 belongs to character 33. The tile table has an
  // entry for each tile number, so a tile the archive lacks gives a glyph of size zero.
  OverlayFont font;
  for (uint32_t c = OVERLAY_FIRST_CHAR; c <= OVERLAY_LAST_CHAR; ++c) {
    const ArtTile& tile = state.launcher_tiles[SMALL_FONT_BASE + c];
    font.glyphs.push_back({tile.width, tile.height, tile.pixels});
  }
  font.colours = state.palette;
  install_overlay_font(std::move(font));
}

LauncherChoice run_launcher(const LaunchOptions& options) {
  std::unique_ptr<LauncherState> state = load_launcher_state(options);
  if (!state) return {LAUNCHER_ACTION_PLAY, ""};
  apply_command_line_pages(*state, options);
  if (options.plain_start) show_title_card(*state);
  uint8_t action = launcher_loop(*state);
  // The frame that ends the loop returns before it sets the mode again, so the main menu's mode
  // would otherwise stay on in the game.
  set_title_card_mode(TITLE_CARD_NONE);
  install_game_font(*state);
  return {action, state->net.name};
}

}  // namespace tolmar
