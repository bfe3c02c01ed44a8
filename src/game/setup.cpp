// The setup module: the choice of the setup file, the settings read at game
// start and the subset written back at game exit. The controls (key bindings
// and device mappings) are read in setup_controls.cpp.
#include "game/setup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_settings.h"
#include "game/setup_internal.h"
#include "game/setup_password.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/present.h"
#include "player/player.h"
#include "runtime/rt.h"
#include "runtime/script.h"
#include "runtime/util.h"
#include "sound/sound_settings.h"

namespace tolmar {

char setup_file_name[SETUP_FILE_NAME_SIZE];
int32_t setup_script_handle = -1;
uint8_t setup_loaded = 0;
uint8_t joystick_port = 0;
int32_t enable_rudder = 0;

namespace {

constexpr char COMM[] = "Comm Setup";
constexpr char SCREEN[] = "Screen Setup";
constexpr char SOUND[] = "Sound Setup";
constexpr char MISC[] = "Misc";

constexpr size_t MAX_SETUP_FILES = 20;
constexpr uint32_t CHOICE_MS = 10'000;
constexpr uint32_t DISPLAY_STEP_MS = 1'000;
constexpr uint32_t NAME_SHOWN_MS = 750;
constexpr int32_t MOUSE_AND_KEYBOARD = 1;

struct NumberKey {
  const char* section;
  const char* key;
  int32_t* setting;
};

// Read at start, in this order; the weapon choices and the aiming setting
// of player 0 are read apart.
constexpr NumberKey LOADED_NUMBERS[] = {
    {SCREEN, "Shadows", &game_settings.shadows_on},
    {SCREEN, "Detail", &game_settings.detail_level},
    {SCREEN, "Tilt", &game_settings.tilt_view},
    {SCREEN, "Messages", &game_settings.show_messages},
    {SCREEN, "ScreenWidth", &screen_width},
    {SCREEN, "ScreenHeight", &screen_height},
    {SCREEN, "ScreenMode", &screen_mode},
    {SCREEN, "ScreenGamma", &game_settings.gamma_level},
    {SCREEN, "ScreenSize", &game_settings.view_size},
    {SCREEN, "Out", &game_settings.adult_lock},
    {MISC, "Executions", &game_settings.run_count},
    {MISC, "RunMode", &game_settings.always_run},
    {MISC, "Crosshairs", &game_settings.show_crosshair},
    {SOUND, "FXDevice", &fx_device},
    {SOUND, "MusicDevice", &music_device},
    {SOUND, "FXVolume", &fx_volume},
    {SOUND, "MusicVolume", &music_volume},
    {SOUND, "SoundToggle", &sound_toggle},
    {SOUND, "MusicToggle", &music_toggle},
    {SOUND, "VoiceToggle", &voice_toggle},
    {SOUND, "AmbienceToggle", &ambience_toggle},
    {SOUND, "NumVoices", &num_voices},
    {SOUND, "NumChannels", &num_channels},
    {SOUND, "NumBits", &num_bits},
    {SOUND, "MixRate", &mix_rate},
    {SOUND, "MidiPort", &midi_port},
    {SOUND, "BlasterAddress", &blaster_settings[0]},
    {SOUND, "BlasterType", &blaster_settings[1]},
    {SOUND, "BlasterInterrupt", &blaster_settings[2]},
    {SOUND, "BlasterDma8", &blaster_settings[3]},
    {SOUND, "BlasterDma16", &blaster_settings[4]},
    {SOUND, "BlasterEmu", &blaster_settings[5]},
    {SOUND, "ReverseStereo", &reverse_stereo},
    {CONTROLS_SECTION, "ControllerType", &controller_type},
    {CONTROLS_SECTION, "MouseAimingFlipped", &game_settings.mouse_aim_flipped},
    {CONTROLS_SECTION, "MouseAiming", &mouse_aiming_held_mode},
    {CONTROLS_SECTION, "AimingFlag", &mouse_aiming_on},
};

// Written back at exit after "Shadows" and "Password", in this order: new
// keys are appended to their sections, and missing sections created, in the
// order of these writes.
constexpr NumberKey SAVED_NUMBERS[] = {
    {SCREEN, "Detail", &game_settings.detail_level},
    {SCREEN, "Tilt", &game_settings.tilt_view},
    {SCREEN, "Messages", &game_settings.show_messages},
    {SCREEN, "Out", &game_settings.adult_lock},
    {SOUND, "FXVolume", &fx_volume},
    {SOUND, "MusicVolume", &music_volume},
    {SOUND, "SoundToggle", &sound_toggle},
    {SOUND, "VoiceToggle", &voice_toggle},
    {SOUND, "AmbienceToggle", &ambience_toggle},
    {SOUND, "MusicToggle", &music_toggle},
    {SOUND, "ReverseStereo", &reverse_stereo},
    {SCREEN, "ScreenSize", &game_settings.view_size},
    {SCREEN, "ScreenGamma", &game_settings.gamma_level},
    {MISC, "Executions", &game_settings.run_count},
    {MISC, "RunMode", &game_settings.always_run},
    {MISC, "Crosshairs", &game_settings.show_crosshair},
    {CONTROLS_SECTION, "MouseAimingFlipped", &game_settings.mouse_aim_flipped},
    {CONTROLS_SECTION, "MouseAiming", &mouse_aiming_held_mode},
};

// The argument after a game switch; null when the switch is absent or last.
const char* switch_value(const char* name) {
  int32_t at = find_command_line_switch(name);
  if (at <= 0 || at + 1 >= c_argc) return nullptr;
  return c_argv[at + 1];
}

std::string search_pattern(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return std::string("*") + (dot ? dot : "");
}

// The first 20 matching names of the current folder, sorted, each in a
// block of its own.
std::vector<char*> collect_setup_files(const std::string& pattern) {
  std::vector<char*> names;
  FileSearchRecord record{};
  // The search is walked to its end so that it frees itself; later names are not looked at.
  for (int32_t none = find_first_file(pattern.c_str(), 0, &record); none == 0; none = find_next_file(&record)) {
    if (names.size() == MAX_SETUP_FILES) continue;
    auto* block = static_cast<char*>(SafeMalloc(SETUP_FILE_NAME_SIZE));
    copy_to_field(block, SETUP_FILE_NAME_SIZE, std::string_view(record.name, strnlen(record.name, sizeof record.name)));
    names.push_back(block);
  }
  return names;
}

void print_setup_file_menu(const std::vector<char*>& names) {
  std::printf("\nMultiple Configuration Files Encountered\n");
  std::printf("========================================\n");
  std::printf("Please choose a configuration file from the following list by pressing its\n");
  std::printf("corresponding letter:\n");
  for (size_t i = 0; i < names.size(); ++i) {
    char letter = static_cast<char>('a' + i);
    if (compare_text_ignoring_case(names[i], DEFAULT_SETUP_FILE) == 0)
      std::printf("%c. %s <DEFAULT>\n", letter, names[i]);
    else
      std::printf("%c. %s\n", letter, names[i]);
  }
  std::printf("\n(%s will be used if no selection is made within 10 seconds.)\n\n", DEFAULT_SETUP_FILE);
}

// Up to 10 s for a typed letter from 'a' naming one of the files, with a
// countdown of the seconds left.
void wait_for_typed_choice(const std::vector<char*>& names) {
  flush_key_chars();
  clear_key_state();
  uint32_t start = platform_ticks_ms();
  uint32_t next_display = 0;
  int32_t seconds_left = 9;
  for (uint32_t elapsed = 0; elapsed <= CHOICE_MS; elapsed = platform_ticks_ms() - start) {
    if (elapsed > next_display) {
      std::printf("%d seconds left. \r", seconds_left--);
      std::fflush(nullptr);
      // On a fixed schedule, so the display runs 9 down to 0 however slowly the loop turns.
      next_display += DISPLAY_STEP_MS;
    }
    service_platform_events(0);
    if (key_char_waiting()) {
      uint8_t typed = get_key_char();
      if (typed >= 'a' && typed - 'a' < static_cast<int32_t>(names.size())) {
        copy_to_field(setup_file_name, names[typed - 'a']);
        break;
      }
    }
    // Nothing to do between looks; a short rest keeps the wait off the processor.
    platform_sleep_ms(1);
  }
  std::printf("\n\n");
}

void wait_without_events(uint32_t ms) {
  uint32_t start = platform_ticks_ms();
  for (uint32_t elapsed = 0; elapsed < ms; elapsed = platform_ticks_ms() - start)
    platform_sleep_ms(static_cast<int32_t>(ms - elapsed));
}

// The "MAP" switch: a name without '.' gets ".map", kept whole within the field.
void take_user_map_switch() {
  const char* map = switch_value("MAP");
  if (!map) {
    user_map_name[0] = '\0';
    return;
  }
  std::string name(map);
  if (name.find('.') == std::string::npos) {
    name.resize(std::min(name.size(), sizeof user_map_name - 1 - 4));
    name += ".map";
  }
  copy_to_field(user_map_name, name);
  std::printf("Using level: '%s'.\n", user_map_name);
}

void read_setup_texts(int32_t handle) {
  for (int32_t i = 0; i < CHAT_MACRO_COUNT; ++i) {
    char key[] = "CommbatMacro#0";
    key[sizeof key - 2] = static_cast<char>('0' + i);
    ini_read_text(handle, COMM, key, game_settings.chat_macros[i], CHAT_MACRO_SIZE);
  }
  ini_read_text(handle, COMM, "PlayerName", player_name_setting, PLAYER_NAME_SIZE);
  if (const char* name = switch_value("NAME")) copy_to_field(player_name_setting, name);
  take_user_map_switch();
  ini_read_text(handle, COMM, "VRKName", game_settings.taunt_file_name, SETTINGS_TEXT_SIZE);
  ini_read_text(handle, SCREEN, "Password", game_settings.lock_password, SETTINGS_TEXT_SIZE);
}

std::string weapon_choice_key(int32_t i) { return "WeaponChoice" + std::to_string(i); }

// Only an order nobody has set yet (as at program start) takes the defaults
// and the configured choices.
void read_weapon_choices(int32_t handle) {
  int32_t* order = game_settings.weapon_order[0];
  if (order[0] != 0 || order[1] != 0) return;
  std::copy(std::begin(WEAPON_CHOICE_DEFAULTS), std::end(WEAPON_CHOICE_DEFAULTS), order);
  for (int32_t i = 0; i < WEAPON_CHOICE_COUNT; ++i) ini_read_int(handle, MISC, weapon_choice_key(i).c_str(), &order[i]);
}

void read_setup_numbers(int32_t handle) {
  for (const NumberKey& number : LOADED_NUMBERS) ini_read_int(handle, number.section, number.key, number.setting);
  ini_read_int(handle, CONTROLS_SECTION, "GameMouseAiming", &players[0].aiming_setting);
  // Counted on every start, also when the key is missing; wraps rather than overflows.
  game_settings.run_count = static_cast<int32_t>(static_cast<uint32_t>(game_settings.run_count) + 1u);
  read_weapon_choices(handle);
}

void read_device_mappings(int32_t handle) {
  switch (controller_type) {
    case 1:
      load_mouse_mappings(handle);
      break;
    case 2:
    case 5:
    case 6:
      load_joystick_mappings(handle);
      break;
    case 4:
      load_gamepad_mappings(handle);
      break;
    default:
      load_mouse_mappings(handle);
      load_joystick_mappings(handle);
  }
}

int32_t local_player_index() { return local_player >= 0 && local_player < MAX_PLAYERS ? local_player : 0; }

void write_lock_password(int32_t handle) {
  hash_plain_lock_password();
  const char* field = game_settings.lock_password;
  ini_write_text(handle, SCREEN, "Password", std::string(field, strnlen(field, SETTINGS_TEXT_SIZE)).c_str());
}

void write_setup_numbers(int32_t handle) {
  ini_write_int(handle, SCREEN, "Shadows", game_settings.shadows_on, 0);
  write_lock_password(handle);
  for (const NumberKey& number : SAVED_NUMBERS) ini_write_int(handle, number.section, number.key, *number.setting, 0);
  int32_t local = local_player_index();
  ini_write_int(handle, CONTROLS_SECTION, "GameMouseAiming", players[local].aiming_setting, 0);
  ini_write_int(handle, CONTROLS_SECTION, "AimingFlag", mouse_aiming_on, 0);
  const int32_t* order = game_settings.weapon_order[local];
  for (int32_t i = 0; i < WEAPON_CHOICE_COUNT; ++i)
    ini_write_int(handle, MISC, weapon_choice_key(i).c_str(), order[i], 0);
  if (controller_type == MOUSE_AND_KEYBOARD)
    ini_write_int(handle, CONTROLS_SECTION, "MouseSensitivity", get_mouse_sensitivity(), 0);
}

}  // namespace

void copy_to_field(char* field, size_t size, std::string_view text) {
  size_t length = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

void select_setup_file() {
  copy_to_field(setup_file_name, DEFAULT_SETUP_FILE);
  std::vector<char*> names = collect_setup_files(search_pattern(setup_file_name));
  if (const char* chosen = switch_value("SETUPFILE")) {
    copy_to_field(setup_file_name, chosen);
  } else if (names.size() == 1) {
    copy_to_field(setup_file_name, names[0]);
  } else if (names.size() > 1) {
    print_setup_file_menu(names);
    wait_for_typed_choice(names);
  }
  std::printf("Using Setup file: '%s'\n", setup_file_name);
  std::fflush(stdout);
  wait_without_events(NAME_SHOWN_MS);
  for (char* name : names) free_runtime_block(name);
}

void set_setup_defaults() {
  sound_toggle = music_toggle = voice_toggle = ambience_toggle = 1;
  fx_volume = 192;
  music_volume = 128;
  reverse_stereo = 0;
  set_play_setting_defaults();
  game_settings.view_size = 8;
  game_settings.tilt_view = 1;
  game_settings.shadows_on = 1;
  game_settings.detail_level = 1;
  game_settings.adult_lock = 0;
  game_settings.show_crosshair = 0;
  game_settings.lock_password[0] = '\0';
}

void load_setup_settings() {
  if (!runtime_file_exists(setup_file_name)) {
    char message[512];
    std::snprintf(message, sizeof message, "ReadSetup: %s does not exist\n           Please run SETUP.EXE\n",
                  setup_file_name);
    fatal_exit(message);
  }
  set_setup_defaults();
  setup_script_handle = ini_open_file(setup_file_name);
  read_setup_texts(setup_script_handle);
  // The password is kept hashed from here on, also in memory.
  hash_plain_lock_password();
  read_setup_numbers(setup_script_handle);
  reset_controls();
  load_key_bindings_from_setup();
  read_device_mappings(setup_script_handle);
  setup_loaded = 1;
}

void save_setup_settings() {
  if (!setup_loaded || setup_script_handle < 0) return;
  int32_t handle = setup_script_handle;
  write_setup_numbers(handle);
  // The password, hashed as it is, is nobody else's to read.
  if (game_settings.lock_password[0] != '\0') ::chmod(setup_file_name, S_IRUSR | S_IWUSR);
  ini_store_file(handle, setup_file_name);
  ini_release(handle);
  setup_script_handle = -1;
}

bool lock_password_matches(const char* typed) {
  const char* field = game_settings.lock_password;
  return stored_password_matches(std::string_view(field, strnlen(field, SETTINGS_TEXT_SIZE)), typed ? typed : "");
}

}  // namespace tolmar
