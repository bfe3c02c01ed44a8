// Drawing SETUP, the CONTROLS page and the four option pages.
#include <algorithm>
#include <array>

#include "frontend/launcher_controls.h"
#include "frontend/launcher_screens.h"
#include "frontend/launcher_settings.h"
#include "platform/controls.h"
#include "platform/pad.h"

namespace tolmar {

namespace {

// Renders SETUP and the pages behind it into the launcher frame, reading a const LauncherState and
// changing nothing in it. draw_settings_screen picks the painter by the current screen; the long
// lists then work out a scroll window from the selected row on the spot, so no scroll position is
// stored. Text is cut to its column's pixel width before it is drawn, which keeps labels, values
// and arrows apart. The notice, the selected row and the key capture flag decide the highlights
// and the messages below the rows.
constexpr std::array<std::string_view, 5> SETUP_ROWS = {"CONTROLS", "MOUSE", "GAMEPAD", "SOUND", "SCREEN"};
constexpr int32_t CONTROLS_VISIBLE = 13;
// With 13 rows 9 pixels apart the last one lands at 47 + 12 * 9 = 155, the y where draw_controls
// puts its "V" arrow as a plain number. Change them together.
constexpr int32_t CONTROLS_TOP = 47;
constexpr int32_t CONTROLS_STEP = 9;
constexpr std::array<int32_t, 2> KEY_COLUMN_X = {144, 228};
// Paired with KEY_COLUMN_X: the first column ends at 144 + 80 = 224, four pixels before the
// second, which ends at 228 + 76 = 304, where the scroll arrows stand.
constexpr std::array<int32_t, 2> KEY_COLUMN_WIDTH = {80, 76};

void draw_setup(const LauncherState& state, LauncherFrame& frame) {
  draw_title(state, frame, "SETUP");
  for (size_t i = 0; i < SETUP_ROWS.size(); ++i)
    draw_centered_text(state, frame, CENTRE_X, 62 + 17 * static_cast<int32_t>(i), 0, SETUP_ROWS[i]);
  // A selection past the last row draws no cursor instead of reading beyond SETUP_ROWS. The
  // cursor's y is a centre, so it is 58 where the row's text is given 62.
  uint64_t row = selected_row(state);
  if (row < SETUP_ROWS.size())
    draw_selection_cursor(state.launcher_tiles, frame, state, SETUP_ROWS[row], 58 + 17 * static_cast<int32_t>(row));
  draw_wrapped_text(state, frame, 150, 8, 0, "CHANGES ARE SAVED RIGHT AWAY. IN THE GAME, F1 SHOWS ALL YOUR KEYS.");
  draw_footer(state, frame, "ENTER: SELECT    ESC: BACK");
}

// "PRESS A KEY" blinks in the column that waits for the key.
std::string key_column_text(const LauncherState& state, const KeyBindingNames& keys, uint64_t column, bool waiting) {
  // Ticks run at 120 Hz, so the prompt is on for 16 ticks and off for 16, close to four blinks a
  // second.
  if (waiting) return animation_ticks(state) % 32 < 16 ? "PRESS A KEY" : "";
  return key_display_name(column == 0 ? keys.first : keys.second);
}

// The row indexes CONTROL_FUNCTIONS unchecked; draw_controls keeps to rows below
// CONTROLS_RESET_ROW. A label starts at 16 and is cut to 124 pixels, so it ends by 140, short of
// the first key column at 144.
void draw_function_row(const LauncherState& state, LauncherFrame& frame, uint64_t row, int32_t y) {
  bool selected = row == selected_row(state);
  const ControlFunction& function = CONTROL_FUNCTIONS[row];
  draw_small_text_from(state, frame, 16, y, selected ? 0 : 12, 0,
                       shorten_text(state.launcher_tiles, function.label, 124));
  KeyBindingNames keys = config_key_bindings(state.config, function.name);
  for (uint64_t column = 0; column < 2; ++column) {
    // On the selected row just the column that Enter would act on lights up, and the waiting
    // prompt can appear nowhere else.
    bool chosen = selected && column == state.key_column;
    std::string text = key_column_text(state, keys, column, chosen && state.capturing_key);
    draw_small_text_from(state, frame, KEY_COLUMN_X[column], y, chosen ? 0 : 12, chosen ? WARNING_REMAP : 0,
                         shorten_text(state.launcher_tiles, text, KEY_COLUMN_WIDTH[column]));
  }
}

void draw_controls(const LauncherState& state, LauncherFrame& frame) {
  draw_title(state, frame, "CONTROLS");
  draw_small_text_from(state, frame, KEY_COLUMN_X[0], 37, 16, 0, "KEY");
  draw_small_text_from(state, frame, KEY_COLUMN_X[1], 37, 16, 0, "2ND KEY");
  auto selected = static_cast<int64_t>(selected_row(state));
  auto rows = static_cast<int64_t>(CONTROLS_RESET_ROW + 1);
  // Keeps the selection on the seventh visible line until an end of the list is reached: row 6
  // gives first = 0, row 7 gives 1, and the cap stops the window at the last 13 rows. With fewer
  // than 13 rows the cap would be negative, and the cast to uint64_t below would turn it into a
  // huge row.
  int64_t first = std::min<int64_t>(std::max<int64_t>(selected - 6, 0), rows - CONTROLS_VISIBLE);
  for (int32_t k = 0; k < CONTROLS_VISIBLE && first + k < rows; ++k) {
    auto row = static_cast<uint64_t>(first + k);
    int32_t y = CONTROLS_TOP + CONTROLS_STEP * k;
    if (row < CONTROLS_RESET_ROW) {
      draw_function_row(state, frame, row, y);
    } else {
      bool on = row == selected_row(state);
      draw_small_text_from(state, frame, 16, y, on ? 0 : 12, on ? WARNING_REMAP : 0, "RESET ALL KEYS TO DEFAULTS");
    }
  }
  if (selected >= 7) draw_small_text_from(state, frame, 304, CONTROLS_TOP, 8, 0, "^");
  if (first + CONTROLS_VISIBLE < rows) draw_small_text_from(state, frame, 304, 155, 8, 0, "V");
  if (state.notice)
    draw_menu_text_at(state, frame, CENTRE_X, 166, 0, WARNING_REMAP, shorten_text(state.launcher_tiles, *state.notice, 288));
  draw_footer(state, frame, state.capturing_key ? "PRESS THE NEW KEY  (ESC: CANCEL)" : "ENTER: CHANGE    BACKSPACE: CLEAR");
}

std::string_view page_title(LauncherScreen screen) {
  switch (screen) {
    case LauncherScreen::Mouse: return "MOUSE";
    case LauncherScreen::Sound: return "SOUND";
    case LauncherScreen::Screen: return "SCREEN";
    default: return "GAMEPAD";
  }
}

// Runs as part of drawing, so the controller list is asked for again on each draw and follows pads
// being plugged in or removed.
void draw_pad_status(const LauncherState& state, LauncherFrame& frame) {
  std::vector<std::string> pads = gamepad_status_lines();
  if (pads.empty()) {
    // Fitted like the description it stands in for: a second line would run
    // into the first row.
    draw_menu_text_at(state, frame, CENTRE_X, 38, 8, WARNING_REMAP,
                      shorten_text(state.launcher_tiles, "NO CONTROLLER FOUND - PLUG ONE IN OR PAIR IT IN BLUETOOTH", 288));
    return;
  }
  std::string joined;
  for (const std::string& pad : pads) joined += (joined.empty() ? "" : ", ") + pad;
  draw_menu_text_at(state, frame, CENTRE_X, 38, 8, 0, shorten_text(state.launcher_tiles, joined, 288));
}

void draw_option_row(const LauncherState& state, LauncherFrame& frame, const SettingRow& row, bool selected,
                     int32_t y) {
  int32_t shade = selected ? 0 : 12;
  draw_small_text_from(state, frame, 34, y, shade, 0, row.label);
  std::string value = setting_value_text(state, row);
  if (!selected) {
    draw_small_text_from(state, frame, 176, y, shade, 0, shorten_text(state.launcher_tiles, value, 120));
    return;
  }
  // The markers take their room from the value: it is cut to 104 pixels here against 120 on an
  // unselected row.
  draw_launcher_tile(state, frame, 24, y, animated_cursor_tile(state), 0, 0, TileAnchor::Centre);
  draw_small_text_from(state, frame, 176, y, shade, WARNING_REMAP,
                       "< " + shorten_text(state.launcher_tiles, value, 104) + " >");
}

void draw_option_page(const LauncherState& state, LauncherFrame& frame) {
  draw_title(state, frame, page_title(state.screen));
  bool pad = state.screen == LauncherScreen::Gamepad;
  if (pad) draw_pad_status(state, frame);
  std::span<const SettingRow> rows = option_page_rows(state.screen);
  // GAMEPAD starts lower to clear the status line at 38 and packs its rows tighter. Its last row
  // is at 52 + 7 * 12 = 136, the other pages' at 48 + 6 * 14 = 132, both above the help text at
  // 150.
  int32_t top = pad ? 52 : 48;
  int32_t step = pad ? 12 : 14;
  int64_t visible = pad ? 8 : 7;
  auto count = static_cast<int64_t>(rows.size());
  auto selected = static_cast<int64_t>(selected_row(state));
  // Centres the selection where it can. With 12 rows and 8 visible, row 6 gives first = 2 and row
  // 11 gives min(7, 4) = 4. A page without rows gives first = 0 and shown = 0, so nothing is
  // indexed.
  int64_t first = std::min(std::max<int64_t>(selected - visible / 2, 0), std::max<int64_t>(count - visible, 0));
  int64_t shown = std::min(visible, count - first);
  for (int64_t k = 0; k < shown; ++k)
    draw_option_row(state, frame, rows[static_cast<size_t>(first + k)], first + k == selected,
                    top + step * static_cast<int32_t>(k));
  if (first > 0) draw_small_text_from(state, frame, 300, top, 8, 0, "^");
  if (first + shown < count)
    draw_small_text_from(state, frame, 300, top + step * static_cast<int32_t>(shown - 1), 8, 0, "V");
  // A setting that could not be saved is said in the help line's place.
  if (state.notice)
    draw_wrapped_text(state, frame, 150, 0, WARNING_REMAP, *state.notice);
  else if (selected < count)
    if (std::string_view help = setting_help(rows[static_cast<size_t>(selected)].kind); !help.empty())
      draw_wrapped_text(state, frame, 150, 8, 0, help);
  draw_footer(state, frame, "LEFT/RIGHT: CHANGE    ESC: BACK");
}

}  // namespace

// The default branch serves all four option pages, so call this just for SETUP and its pages:
// another screen would be drawn as GAMEPAD without rows.
void draw_settings_screen(const LauncherState& state, LauncherFrame& frame) {
  switch (state.screen) {
    case LauncherScreen::Setup: draw_setup(state, frame); break;
    case LauncherScreen::Controls: draw_controls(state, frame); break;
    default: draw_option_page(state, frame); break;
  }
}

}  // namespace tolmar
