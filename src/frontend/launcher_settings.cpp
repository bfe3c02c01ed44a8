// The option pages' rows, the values they show, and the writer that steps a
// setting and saves "TOLMAR.CFG" at once.
#include "frontend/launcher_settings.h"

#include <algorithm>
#include <vector>

#include "frontend/launcher_controls.h"
#include "platform/pad.h"
#include "platform/platform.h"
#include "runtime/text_scan.h"
#include "sound/audio_output.h"

namespace tolmar {

namespace {

// Describes each option page as a table of rows and keeps the values in the state's config text.
// setting_value_text and step_setting both switch on a row's kind, one to show the stored value
// and one to write the next, and they share the same readers, so a step starts from the value on
// the screen. save_launcher_settings is the way in for a change: it copies the config, steps the
// selected row and writes the file. If writing fails the copy is put back; only after a success do
// the window and the pad follow.
constexpr std::string_view CONTROLS = "Controls";
constexpr std::string_view SOUND = "Sound Setup";
constexpr std::string_view SCREEN = "Screen Setup";
constexpr int32_t PAD_LOOK_DEFAULT = 100;
// The bounds apply when a step is written, not when the value is read. A stored 500 is shown as
// 500%, and a step either way brings it to 300.
constexpr int32_t PAD_LOOK_MIN = 20;
constexpr int32_t PAD_LOOK_MAX = 300;
constexpr int32_t PAD_LOOK_STEP = 10;
constexpr VideoMode MISSING_MODE = {640, 480};

constexpr SettingRow toggle(std::string_view label, std::string_view section, std::string_view key) {
  return {SettingKind::Toggle, label, section, key};
}
constexpr SettingRow slider(std::string_view label, std::string_view section, std::string_view key, int32_t minimum,
                            int32_t maximum, int32_t step) {
  return {SettingKind::Slider, label, section, key, minimum, maximum, step};
}
constexpr SettingRow mouse_button(std::string_view label, size_t button) {
  // The key stays empty because mouse_button_key builds it from the button's number. The three
  // zeros fill the slider's fields so that the number lands in the index.
  return {SettingKind::MouseButton, label, CONTROLS, {}, 0, 0, 0, button};
}
// These rows carry no section or key; the arms for their kinds name the keys themselves.
constexpr SettingRow special(SettingKind kind, std::string_view label) { return {kind, label, {}, {}}; }

// The order here is the order of the rows on the page. Stepping and showing go by kind, so rows
// can be moved without touching the switches.
constexpr std::array<SettingRow, 6> MOUSE_SETTINGS = {{
    mouse_button("LEFT BUTTON", 0),
    mouse_button("RIGHT BUTTON", 1),
    mouse_button("MIDDLE BUTTON", 2),
    slider("SENSITIVITY", CONTROLS, "MouseSensitivity", 4096, 131072, 4096),
    special(SettingKind::MouseLook, "MOUSE LOOK"),
    special(SettingKind::InvertLook, "INVERT LOOK"),
}};

constexpr std::array<SettingRow, 8> SOUND_SETTINGS = {{
    special(SettingKind::OutputDevice, "OUTPUT"),
    toggle("SOUND EFFECTS", SOUND, "SoundToggle"),
    slider("EFFECTS VOLUME", SOUND, "FXVolume", 0, 255, 16),
    toggle("BRAX TALKS", SOUND, "VoiceToggle"),
    toggle("MUSIC", SOUND, "MusicToggle"),
    special(SettingKind::MusicStyle, "MUSIC STYLE"),
    slider("MUSIC VOLUME", SOUND, "MusicVolume", 0, 255, 16),
    toggle("SWAP LEFT/RIGHT", SOUND, "ReverseStereo"),
}};

constexpr std::array<SettingRow, 4> SCREEN_SETTINGS = {{
    special(SettingKind::Fullscreen, "FULLSCREEN"),
    special(SettingKind::Resolution, "RESOLUTION"),
    toggle("CROSSHAIR", "Misc", "Crosshairs"),
    toggle("MESSAGES", SCREEN, "Messages"),
}};

// Two rows of its own, then one per pad button of the platform's table.
const std::array<SettingRow, 2 + PAD_BUTTON_ROWS>& gamepad_settings() {
  // Built on the first call and kept until the program ends, so the span that option_page_rows
  // hands out stays valid.
  static const std::array<SettingRow, 2 + PAD_BUTTON_ROWS> rows = [] {
    std::array<SettingRow, 2 + PAD_BUTTON_ROWS> made{};
    made[0] = special(SettingKind::PadLook, "LOOK SPEED");
    made[1] = toggle("INVERT LOOK", CONTROLS, "PadInvert");
    // Row 2 + i keeps the index i, which is the button's place in PAD_BUTTON_TABLE and not its row
    // on the page.
    for (size_t i = 0; i < PAD_BUTTON_ROWS; ++i)
      made[2 + i] = {SettingKind::PadButton, PAD_BUTTON_TABLE[i].label, CONTROLS, PAD_BUTTON_TABLE[i].key, 0, 0, 0, i};
    return made;
  }();
  return rows;
}

// Removes every quote at both ends, so a stored pair of quotes with nothing between them becomes
// the empty text.
std::string unquoted(std::string_view text) {
  while (text.starts_with('"')) text.remove_prefix(1);
  while (text.ends_with('"')) text.remove_suffix(1);
  return std::string(text);
}
std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A missing key gives no value, an empty entry gives an empty text. pad_function needs the
// difference: missing means the button's default, empty means that the button is unused.
std::optional<std::string> stored_text(const LauncherState& state, std::string_view section, std::string_view key) {
  std::optional<std::string> value = config_get(state.config, section, key);
  if (!value) return std::nullopt;
  return unquoted(*value);
}
// A missing number counts as off, and any number other than 0 as on.
bool stored_on(const LauncherState& state, std::string_view section, std::string_view key) {
  return config_get_int(state.config, section, key).value_or(0) != 0;
}
std::string on_off(bool on) { return on ? "ON" : "OFF"; }

std::string mouse_button_key(size_t button) { return "MouseButton" + std::to_string(button); }

// A missing or unknown function counts as the table's last entry, so a step forward from it wraps
// to the first.
size_t mouse_action_index(const LauncherState& state, size_t button) {
  std::string name = stored_text(state, CONTROLS, mouse_button_key(button)).value_or("");
  for (size_t i = 0; i < MOUSE_ACTIONS.size(); ++i)
    if (MOUSE_ACTIONS[i].function == name) return i;  // an exact match: other capitals are no match
  return MOUSE_ACTIONS.size() - 1;
}

// Width and height fall back separately: a stored width of 1024 without a height gives 1024 x 480.
VideoMode stored_mode(const LauncherState& state) {
  return {config_get_int(state.config, SCREEN, "ScreenWidth").value_or(MISSING_MODE.width),
          config_get_int(state.config, SCREEN, "ScreenHeight").value_or(MISSING_MODE.height)};
}

// Everything but "original", a missing key included, counts as modern, so the first change from an
// unknown style writes "original".
bool original_music(const LauncherState& state) {
  return names_match(stored_text(state, SOUND, "MusicStyle").value_or(""), "original");
}

int32_t pad_look(const LauncherState& state) {
  return config_get_int(state.config, CONTROLS, "PadLook").value_or(PAD_LOOK_DEFAULT);
}

// The stored function of a pad button: its default while the key is missing.
std::string pad_function(const LauncherState& state, const SettingRow& row) {
  return stored_text(state, CONTROLS, row.key).value_or(std::string(PAD_BUTTON_TABLE[row.index].default_function));
}

// Position among the 52 functions ignoring case; the count when not there.
size_t control_function_index(std::string_view name) {
  for (size_t i = 0; i < CONTROL_FUNCTIONS.size(); ++i)
    if (names_match(CONTROL_FUNCTIONS[i].name, name)) return i;
  return CONTROL_FUNCTIONS.size();
}

// The share of the range, rounded down: a volume of 128 out of 255 reads 50%, and a sensitivity of
// 65536 between 4096 and 131072 reads 48%. Values outside the range read 0% or 100%.
std::string slider_text(const LauncherState& state, const SettingRow& row) {
  int64_t value = config_get_int(state.config, row.section, row.key).value_or(row.minimum);
  if (value < row.minimum) return "0%";
  int64_t span = int64_t{row.maximum} - row.minimum;
  return std::to_string((std::min<int64_t>(value, row.maximum) - row.minimum) * 100 / span) + "%";
}

// The remainder keeps the sign of a negative number, so the count is added before the second
// division: index 0, step -1 and count 3 give -1, then 2. The count must not be 0.
size_t wrapped(size_t index, int32_t step, size_t count) {
  auto n = static_cast<int64_t>(count);
  return static_cast<size_t>(((static_cast<int64_t>(index) + step) % n + n) % n);
}

void save_output_device(LauncherState& state, int32_t step) {
  // The devices are listed once and then kept in the state, so later steps move through the same
  // order.
  if (!state.output_devices_listed) {
    state.output_devices = list_output_devices();
    state.output_devices_listed = true;
  }
  // The empty name comes first and stands for the system's default device. It also keeps the list
  // from being empty, which wrapped needs.
  std::vector<std::string> choices{""};
  choices.insert(choices.end(), state.output_devices.begin(), state.output_devices.end());
  std::string stored = stored_text(state, SOUND, "OutputDevice").value_or("");
  auto at = std::find(choices.begin(), choices.end(), stored);
  // A stored device that is no longer listed counts as the default, so a step forward goes to the
  // first listed device.
  size_t index = at == choices.end() ? 0 : static_cast<size_t>(at - choices.begin());
  config_set(state.config, SOUND, "OutputDevice", quoted(choices[wrapped(index, step, choices.size())]));
}

void save_resolution(LauncherState& state, int32_t step) {
  VideoMode mode = stored_mode(state);
  // A stored size that matches no entry steps from entry 2. Width and height must both match for
  // an entry to count.
  size_t index = 2;
  for (size_t i = 0; i < VIDEO_MODES.size(); ++i)
    if (VIDEO_MODES[i].width == mode.width && VIDEO_MODES[i].height == mode.height) index = i;
  const VideoMode& chosen = VIDEO_MODES[wrapped(index, step, VIDEO_MODES.size())];
  // Both keys are written on each step, so the stored pair is always one entry of the table.
  config_set(state.config, SCREEN, "ScreenWidth", std::to_string(chosen.width));
  config_set(state.config, SCREEN, "ScreenHeight", std::to_string(chosen.height));
}

void save_pad_button(LauncherState& state, const SettingRow& row, int32_t step) {
  std::string stored = pad_function(state, row);
  // The 52 functions and then the empty name, which leaves the button unused.
  size_t count = CONTROL_FUNCTIONS.size() + 1;
  // The empty name and an unknown one both give index 52 of 53 choices: a step forward goes to
  // function 0, a step back to function 51.
  size_t index = wrapped(control_function_index(stored), step, count);
  std::string_view chosen = index < CONTROL_FUNCTIONS.size() ? CONTROL_FUNCTIONS[index].name : "";
  config_set(state.config, CONTROLS, row.key, quoted(chosen));
}

// A missing key counts as off and becomes "1", while a stored 5 counts as on and becomes "0".
void flip(LauncherState& state, std::string_view section, std::string_view key) {
  config_set(state.config, section, key, stored_on(state, section, key) ? "0" : "1");
}

// A table dispatch over the kinds: one short arm each.
void step_setting(LauncherState& state, const SettingRow& row, int32_t step) {
  // Changes only the config in memory; writing the file is left to the caller. The sign of the
  // step is the direction, which the settings with just two values ignore. Lists wrap around at
  // their ends, while sliders and the pad's look speed stop there.
  switch (row.kind) {
    case SettingKind::Toggle: flip(state, row.section, row.key); break;
    case SettingKind::Fullscreen: flip(state, SCREEN, "Fullscreen"); break;
    case SettingKind::MouseLook: {
      // Both keys get the value worked out from GameMouseAiming, so AimingFlag falls into line
      // even if it differed before.
      std::string_view value = stored_on(state, CONTROLS, "GameMouseAiming") ? "0" : "1";
      config_set(state.config, CONTROLS, "GameMouseAiming", value);
      config_set(state.config, CONTROLS, "AimingFlag", value);
      break;
    }
    case SettingKind::InvertLook:
      // A missing flag does not equal 0, so it shows as OFF and the first step writes "0", which
      // shows as ON.
      config_set(state.config, CONTROLS, "MouseAimingFlipped",
                 config_get_int(state.config, CONTROLS, "MouseAimingFlipped") == 0 ? "1" : "0");
      break;
    case SettingKind::Slider: {
      // A missing value starts from the minimum. The clamp can leave the grid of steps: a volume
      // of 240 goes to 255 instead of 256, and the next step down gives 239.
      int64_t value = int64_t{config_get_int(state.config, row.section, row.key).value_or(row.minimum)} +
                      int64_t{step} * row.step;
      config_set(state.config, row.section, row.key, std::to_string(std::clamp<int64_t>(value, row.minimum, row.maximum)));
      break;
    }
    case SettingKind::MouseButton:
      config_set(state.config, CONTROLS, mouse_button_key(row.index),
                 quoted(MOUSE_ACTIONS[wrapped(mouse_action_index(state, row.index), step, MOUSE_ACTIONS.size())].function));
      break;
    case SettingKind::Resolution: save_resolution(state, step); break;
    case SettingKind::OutputDevice: save_output_device(state, step); break;
    case SettingKind::MusicStyle:
      config_set(state.config, SOUND, "MusicStyle", quoted(original_music(state) ? "modern" : "original"));
      break;
    case SettingKind::PadLook: {
      // In 64 bits: a hand-edited value at either end of 32 bits still steps.
      int64_t value = int64_t{pad_look(state)} + int64_t{PAD_LOOK_STEP} * step;
      config_set(state.config, CONTROLS, "PadLook", std::to_string(std::clamp<int64_t>(value, PAD_LOOK_MIN, PAD_LOOK_MAX)));
      break;
    }
    case SettingKind::PadButton: save_pad_button(state, row, step); break;
  }
}

}  // namespace

// The spans refer to tables that last as long as the program. Other screens get an empty span,
// which makes save_launcher_settings return without a change.
std::span<const SettingRow> option_page_rows(LauncherScreen screen) {
  switch (screen) {
    case LauncherScreen::Mouse: return MOUSE_SETTINGS;
    case LauncherScreen::Sound: return SOUND_SETTINGS;
    case LauncherScreen::Screen: return SCREEN_SETTINGS;
    case LauncherScreen::Gamepad: return gamepad_settings();
    default: return {};
  }
}

// A table dispatch over the kinds: one short arm each.
std::string setting_value_text(const LauncherState& state, const SettingRow& row) {
  switch (row.kind) {
    case SettingKind::Toggle: return on_off(stored_on(state, row.section, row.key));
    case SettingKind::Fullscreen: return on_off(stored_on(state, SCREEN, "Fullscreen"));
    case SettingKind::MouseLook: return on_off(stored_on(state, CONTROLS, "GameMouseAiming"));
    // ON while the stored flag is 0: the page names the flag's opposite.
    case SettingKind::InvertLook: return on_off(config_get_int(state.config, CONTROLS, "MouseAimingFlipped") == 0);
    case SettingKind::Slider: return slider_text(state, row);
    case SettingKind::MouseButton: return std::string(MOUSE_ACTIONS[mouse_action_index(state, row.index)].label);
    case SettingKind::Resolution: {
      // Shows the stored size even if VIDEO_MODES has no such entry.
      VideoMode mode = stored_mode(state);
      return std::to_string(mode.width) + " X " + std::to_string(mode.height);
    }
    case SettingKind::OutputDevice: {
      std::string device = stored_text(state, SOUND, "OutputDevice").value_or("");
      // Capitals are for display only; save_output_device compares the name as it is stored.
      return device.empty() ? "SYSTEM DEFAULT" : upper_ascii(device);
    }
    case SettingKind::MusicStyle: return original_music(state) ? "ORIGINAL 1996 FM" : "MODERN";
    case SettingKind::PadLook: return std::to_string(pad_look(state)) + "%";
    case SettingKind::PadButton: {
      // A name that is not in the table reads NOTHING, just like the empty one, and
      // save_pad_button steps from the same place for both.
      size_t index = control_function_index(pad_function(state, row));
      return index < CONTROL_FUNCTIONS.size() ? std::string(CONTROL_FUNCTIONS[index].label) : "NOTHING";
    }
  }
  return {};
}

// Help goes by kind, so all three mouse buttons share one text, and so do the pad's look speed and
// its buttons. Kinds without help give an empty text.
std::string_view setting_help(SettingKind kind) {
  switch (kind) {
    case SettingKind::MouseButton: return "TRACKPAD: A CLICK IS THE LEFT BUTTON, A TWO-FINGER CLICK THE RIGHT.";
    case SettingKind::MouseLook: return "ON: MOVING THE MOUSE UP AND DOWN LOOKS UP AND DOWN.";
    case SettingKind::Resolution: return "HIGHER IS SHARPER BUT SLOWER. THE GAME USES IT FROM THE NEXT START.";
    case SettingKind::OutputDevice: return "WHERE THE GAME'S SOUND PLAYS. USED FROM THE NEXT START.";
    case SettingKind::MusicStyle:
      return "ORIGINAL: CLASSIC FM SYNTHESIS MUSIC. MODERN: REAL INSTRUMENT SAMPLES. STARTS WITH THE NEXT SONG.";
    case SettingKind::PadLook:
    case SettingKind::PadButton: return "START OPENS THE MENU. IN MENUS: D-PAD MOVES, A SELECTS, B GOES BACK.";
    default: return {};
  }
}

// The second argument must be the config as it was before the change. On failure it replaces the
// changed one, so the page shows the old value again beside the notice, and the caller must not
// apply the change.
bool save_settings_file(LauncherState& state, ConfigText before) {
  Status saved = config_save(state.config);
  if (saved) return true;
  state.config = std::move(before);
  // The system's reason is the error's last part.
  const std::string& error = saved.error().text;
  // An error such as "cannot write: disk full" leaves "DISK FULL" for the notice; without a colon
  // and space the whole text is used.
  size_t colon = error.rfind(": ");
  std::string reason = colon == std::string::npos ? error : error.substr(colon + 2);
  state.notice = std::string(CONFIG_FILE_NAME) + " NOT SAVED: " + upper_ascii(reason);
  return false;
}

void save_launcher_settings(LauncherState& state, int32_t step) {
  std::span<const SettingRow> rows = option_page_rows(state.screen);
  uint64_t row = selected_row(state);
  // Covers both a row past the table and a screen that has no table; neither writes the file.
  if (row >= rows.size()) return;
  // Copied before the step, because step_setting changes the config in place and a failed save
  // needs the old one.
  ConfigText before = state.config;
  step_setting(state, rows[row], step);
  if (!save_settings_file(state, std::move(before))) return;
  // The window follows the file: a change that was not saved is not made.
  if (rows[row].kind == SettingKind::Fullscreen) (void)apply_fullscreen(stored_on(state, SCREEN, "Fullscreen"));
  // The test is on the page and not on the kind, so the page's INVERT LOOK, an ordinary toggle,
  // reloads the pad too.
  if (state.screen == LauncherScreen::Gamepad) reload_pad_settings();
}

}  // namespace tolmar
