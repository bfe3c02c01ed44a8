// The built-in default "TOLMAR.CFG", assembled at compile time from the
// tables of keys and default bindings below.
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "config.h"

namespace tolmar {

namespace {

// Entries of one section must stand next to each other: a header is written whenever the section
// changes, so a stray entry would repeat its header, and config_find_section looks only at the
// first.
struct DefaultSetting {
  std::string_view section;
  std::string_view key;
  std::string_view value;  // as it stands after " = ", quotes included
};

// Sections in file order; keys in order within each section.
constexpr DefaultSetting DEFAULT_SETTINGS[] = {
    {"Setup", "SetupVersion", "\"1.3D\""},
    {"Screen Setup", "ScreenMode", "1"},
    {"Screen Setup", "ScreenWidth", "640"},
    {"Screen Setup", "ScreenHeight", "480"},
    {"Screen Setup", "ScreenGamma", "0"},
    {"Screen Setup", "Detail", "1"},
    {"Screen Setup", "Shadows", "1"},
    {"Screen Setup", "Tilt", "1"},
    {"Screen Setup", "Messages", "1"},
    {"Screen Setup", "Out", "0"},
    {"Screen Setup", "Password", "\"\""},
    {"Sound Setup", "FXDevice", "0"},
    {"Sound Setup", "MusicDevice", "0"},
    {"Sound Setup", "FXVolume", "220"},
    {"Sound Setup", "MusicVolume", "180"},
    {"Sound Setup", "NumVoices", "32"},
    {"Sound Setup", "NumChannels", "2"},
    {"Sound Setup", "NumBits", "16"},
    {"Sound Setup", "MixRate", "44000"},
    {"Sound Setup", "SoundToggle", "1"},
    {"Sound Setup", "VoiceToggle", "1"},
    {"Sound Setup", "AmbienceToggle", "1"},
    {"Sound Setup", "MusicToggle", "1"},
    {"Sound Setup", "ReverseStereo", "0"},
    {"Sound Setup", "MidiPort", "0x330"},
    {"Sound Setup", "BlasterAddress", "0x220"},
    {"Sound Setup", "BlasterType", "6"},
    {"Sound Setup", "BlasterInterrupt", "5"},
    {"Sound Setup", "BlasterDma8", "1"},
    {"Sound Setup", "BlasterDma16", "5"},
    {"Sound Setup", "BlasterEmu", "0x620"},
    {"Misc", "Executions", "0"},
    {"Misc", "RunMode", "1"},
    {"Misc", "Crosshairs", "1"},
    {"Comm Setup", "PlayerName", "\"BRAX\""},
    {"Comm Setup", "VRKName", "\"BRAX.VRK\""},
    {"Controls", "ControllerType", "1"},
    {"Controls", "MouseSensitivity", "32768"},
    {"Controls", "MouseAiming", "0"},
    {"Controls", "AimingFlag", "1"},
    {"Controls", "GameMouseAiming", "1"},
    {"Controls", "MouseAimingFlipped", "1"},
    {"Controls", "MouseButton0", "\"Fire\""},
    {"Controls", "MouseButtonClicked0", "\"\""},
    {"Controls", "MouseButton1", "\"Open\""},
    {"Controls", "MouseButtonClicked1", "\"\""},
    {"Controls", "MouseButton2", "\"Quick_Kick\""},
    {"Controls", "MouseButtonClicked2", "\"\""},
    {"Controls", "MouseAnalogAxes0", "\"analog_turning\""},
    {"Controls", "MouseDigitalAxes0_0", "\"\""},
    {"Controls", "MouseDigitalAxes0_1", "\"\""},
    {"Controls", "MouseAnalogScale0", "65536"},
    {"Controls", "MouseAnalogAxes1", "\"analog_moving\""},
    {"Controls", "MouseDigitalAxes1_0", "\"\""},
    {"Controls", "MouseDigitalAxes1_1", "\"\""},
    {"Controls", "MouseAnalogScale1", "65536"},
};

// Names stand here without quotes, unlike the values above, because emit_default_text adds them.
struct DefaultKeys {
  std::string_view first;
  std::string_view second;
};

// By game-function number (GAME_FUNCTION_NAMES); "" is no key.
constexpr DefaultKeys DEFAULT_KEYS[] = {
    {"W", "Up"},         {"S", "Down"},        {"Left", "Kpad4"},   {"Right", "Kpad6"},
    {"LAlt", "RAlt"},    {"LCtrl", "RCtrl"},   {"E", ""},           {"LShift", "RShift"},
    {"CapLck", ""},      {"Space", "/"},       {"C", ""},           {"PgUp", "Kpad9"},
    {"PgDn", "Kpad3"},   {"Insert", "Kpad0"},  {"Delete", "Kpad."}, {"A", ","},
    {"D", "."},          {"Home", "Kpad7"},    {"End", "Kpad1"},    {"1", ""},
    {"2", ""},           {"3", ""},            {"4", ""},           {"5", ""},
    {"6", ""},           {"7", ""},            {"8", ""},           {"9", ""},
    {"0", ""},           {"Enter", "KpdEnt"},  {"[", ""},           {"]", ""},
    {"H", ""},           {"J", ""},            {"N", ""},           {"M", ""},
    {"BakSpc", ""},      {"T", ""},            {"Tab", ""},         {"-", "Kpad-"},
    {"=", "Kpad+"},      {"V", "Kpad5"},       {"ScrLck", ""},      {"Y", ""},
    {"F", ""},           {"K", ""},            {"U", ""},           {"I", ""},
    {"R", ""},           {"Q", "`"},           {"'", ""},           {";", ""},
};
// The table takes its length from its rows, so a missing or extra row stops the build. Swapped
// rows are not noticed and would give two functions each other's keys.
static_assert(std::size(DEFAULT_KEYS) == GAME_FUNCTION_COUNT);

// Writes the text through `put`: each section's header, its "key = value"
// lines, and one empty line before the next header.
template <class Sink>
constexpr void emit_default_text(Sink& put) {
  // Starts empty, which makes the first setting write its header and keeps a blank line from
  // opening the text.
  std::string_view section;
  for (const DefaultSetting& s : DEFAULT_SETTINGS) {
    if (s.section != section) {
      if (!section.empty()) put("\n");
      put("["), put(s.section), put("]\n");
      section = s.section;
    }
    put(s.key), put(" = "), put(s.value), put("\n");
  }
  // The loop leaves no blank line after its last section, so this header brings its own.
  put("\n[KeyDefinitions]\n");
  for (size_t f = 0; f < GAME_FUNCTION_NAMES.size(); ++f) {
    // Name and keys are paired by index alone: number 5 gives Fire = "LCtrl" "RCtrl", and number
    // 10 gives Crouch = "C" "", the empty name still in quotes as config_key_bindings expects.
    put(GAME_FUNCTION_NAMES[f]), put(" = \""), put(DEFAULT_KEYS[f].first);
    put("\" \""), put(DEFAULT_KEYS[f].second), put("\"\n");
  }
}

// The first of two passes over the same emitter: it only adds up lengths, because the array of the
// second pass needs its size as a template argument.
struct CountingSink {
  size_t size = 0;
  constexpr void operator()(std::string_view text) { size += text.size(); }
};

constexpr size_t default_text_size() {
  CountingSink count;
  emit_default_text(count);
  return count.size;
}

// N must be the total that CountingSink found. A smaller N would make the write run past the
// array, which is an error during constant evaluation and stops the build.
template <size_t N>
struct FillingSink {
  std::array<char, N> bytes{};
  size_t size = 0;
  constexpr void operator()(std::string_view text) {
    for (char c : text) bytes[size++] = c;
  }
};

// Returns the array by value, since a view into the local sink would dangle. Both passes run the
// same emitter over the same tables, so the array is filled exactly.
constexpr auto build_default_text() {
  FillingSink<default_text_size()> fill;
  emit_default_text(fill);
  return fill.bytes;
}

// Has static storage, so the public view of it stays valid for the whole run. No terminating zero
// is stored.
constexpr auto DEFAULT_TEXT_BYTES = build_default_text();

constexpr size_t count_lines(const auto& bytes) {
  size_t lines = 0;
  for (char c : bytes) lines += c == '\n';
  return lines;
}
// Changing a name or value in the tables usually changes this size; the number here and the one
// stated in config.h then have to follow.
static_assert(DEFAULT_TEXT_BYTES.size() == 2325);
// The sum is 7 headers, 6 blank lines between sections, 56 settings and 52 key bindings. A new
// setting adds one, a new section two more.
static_assert(count_lines(DEFAULT_TEXT_BYTES) == 121);

}  // namespace

// The extern declaration in config.h gives this constant external linkage; a const at namespace
// scope would otherwise be private to its source file. The length is passed explicitly because the
// bytes have no terminator.
const std::string_view CONFIG_DEFAULT_TEXT(DEFAULT_TEXT_BYTES.data(), DEFAULT_TEXT_BYTES.size());

}  // namespace tolmar
