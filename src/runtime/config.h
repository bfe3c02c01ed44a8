#pragma once
// The program's own view of "TOLMAR.CFG": the file as a list of lines that
// is edited line by line and saved whole, so comments, blank lines, order and
// bytes of untouched lines survive. The game's setup module reads and writes
// the same file through the script library (script.h) instead.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace tolmar {

inline constexpr char CONFIG_FILE_NAME[] = "TOLMAR.CFG";

// The built-in default file: 2,325 bytes of ASCII in 121 lines, each ended by
// a single LF.
extern const std::string_view CONFIG_DEFAULT_TEXT;

// Game functions, numbered 0..51; the names are the [KeyDefinitions] keys.
inline constexpr int32_t GAME_FUNCTION_COUNT = 52;
inline constexpr std::array<std::string_view, GAME_FUNCTION_COUNT> GAME_FUNCTION_NAMES = {
    "Move_Forward",     "Move_Backward",   "Turn_Left",       "Turn_Right",
    "Strafe",           "Fire",            "Open",            "Run",
    "AutoRun",          "Jump",            "Crouch",          "Look_Up",
    "Look_Down",        "Look_Left",       "Look_Right",      "Strafe_Left",
    "Strafe_Right",     "Aim_Up",          "Aim_Down",        "Weapon_1",
    "Weapon_2",         "Weapon_3",        "Weapon_4",        "Weapon_5",
    "Weapon_6",         "Weapon_7",        "Weapon_8",        "Weapon_9",
    "Weapon_10",        "Inventory",       "Inventory_Left",  "Inventory_Right",
    "Holo_Brax",        "Jetpack",         "NightVision",     "MedKit",
    "TurnAround",       "SendMessage",     "Map",             "Shrink_Screen",
    "Enlarge_Screen",   "Center_View",     "Holster_Weapon",  "Show_Opponents_Weapon",
    "Map_Follow_Mode",  "See_Coop_View",   "Mouse_Aiming",    "Toggle_Crosshair",
    "Steroids",         "Quick_Kick",      "Next_Weapon",     "Previous_Weapon",
};
// The same functions by name in the code, in the order of the names above.
enum class GameFunction : int32_t {
  MOVE_FORWARD, MOVE_BACKWARD, TURN_LEFT, TURN_RIGHT,
  STRAFE, FIRE, OPEN, RUN,
  AUTO_RUN, JUMP, CROUCH, LOOK_UP,
  LOOK_DOWN, LOOK_LEFT, LOOK_RIGHT, STRAFE_LEFT,
  STRAFE_RIGHT, AIM_UP, AIM_DOWN, WEAPON_1,
  WEAPON_2, WEAPON_3, WEAPON_4, WEAPON_5,
  WEAPON_6, WEAPON_7, WEAPON_8, WEAPON_9,
  WEAPON_10, INVENTORY, INVENTORY_LEFT, INVENTORY_RIGHT,
  HOLO_BRAX, JETPACK, NIGHT_VISION, MEDKIT,
  TURN_AROUND, SEND_MESSAGE, MAP, SHRINK_SCREEN,
  ENLARGE_SCREEN, CENTER_VIEW, HOLSTER_WEAPON, SHOW_OPPONENTS_WEAPON,
  MAP_FOLLOW_MODE, SEE_COOP_VIEW, MOUSE_AIMING, TOGGLE_CROSSHAIR,
  STEROIDS, QUICK_KICK, NEXT_WEAPON, PREVIOUS_WEAPON,
  COUNT
};
static_assert(static_cast<int32_t>(GameFunction::COUNT) == GAME_FUNCTION_COUNT);
// Its number, the bit of the input sample and the index of the names.
constexpr int32_t function_number(GameFunction function) { return static_cast<int32_t>(function); }
// Weapon key n (1..10).
constexpr GameFunction weapon_function(int32_t n) {
  return static_cast<GameFunction>(function_number(GameFunction::WEAPON_1) + n - 1);
}
static_assert(GAME_FUNCTION_NAMES[function_number(GameFunction::FIRE)] == "Fire");
static_assert(GAME_FUNCTION_NAMES[function_number(weapon_function(10))] == "Weapon_10");
static_assert(GAME_FUNCTION_NAMES[function_number(GameFunction::PREVIOUS_WEAPON)] == "Previous_Weapon");

// Where the lines of a ConfigText came from.
enum class ConfigSource : uint8_t {
  File,            // the configuration file
  Default,         // no configuration file: the default text
  UnreadableFile,  // the file exists but could not be read: the default text,
                   // and config_save refuses to write it over the file
  NotText,         // the file is not UTF-8 text: the default text, and
                   // config_save refuses to write it over the file
};

// "TOLMAR.CFG" as lines without their line ends, bytes as they are in the
// file. A plain value: every user loads its own copy.
struct ConfigText {
  std::vector<std::string> lines;
  ConfigSource source = ConfigSource::File;
};

// Lines [first, end) of a section, without its header line.
struct ConfigRange {
  size_t first = 0;
  size_t end = 0;
};

// The two key names bound to a game function; an empty name means no key.
struct KeyBindingNames {
  std::string first;
  std::string second;
};

// Splits at each LF (dropping one CR before it); a final LF does not start an
// empty line. Joining puts LF between lines and one LF after the last.
ConfigText config_split_lines(std::string_view text);
std::string config_join_lines(const ConfigText& config);

// The first entry of the folder whose name equals `name` ignoring ASCII case
// (an entry spelled exactly as `name` is preferred); none when there is no
// such entry; an error when the folder cannot be listed.
Result<std::optional<std::string>> find_entry_ignoring_case(const std::string& folder,
                                                            std::string_view name);

// The configuration file in the current folder: the name of the matching
// entry, else "TOLMAR.CFG".
std::string config_file_path();

// The lines of the configuration file, or of the default text when there is
// no file, it cannot be read or it is not UTF-8 text (see ConfigSource).
ConfigText config_load();

// Writes the lines to config_file_path() through a temporary file renamed
// over the old one. A failure, or a refused save of an unreadable file's
// stand-in, is printed on standard error and returned.
Status config_save(const ConfigText& config);

std::optional<ConfigRange> config_find_section(const ConfigText& config, std::string_view section);
std::optional<std::string> config_get(const ConfigText& config, std::string_view section,
                                      std::string_view key);
// Decimal only, double quotes at both ends dropped; none when it does not fit.
std::optional<int32_t> config_get_int(const ConfigText& config, std::string_view section,
                                      std::string_view key);
// Replaces the key's line in the section, else inserts it after the section's
// last non-blank line, else appends the section.
void config_set(ConfigText& config, std::string_view section, std::string_view key,
                std::string_view value);

// [KeyDefinitions]: "function = "key 1" "key 2"".
KeyBindingNames config_key_bindings(const ConfigText& config, std::string_view function);
void config_set_key_binding(ConfigText& config, std::string_view function, std::string_view key1,
                            std::string_view key2);
KeyBindingNames default_key_bindings(std::string_view function);

// At start-up: writes the default file when none exists (never when the
// folder cannot be listed), else migrates the old Fire binding once.
void ensure_config_file();

}  // namespace tolmar
