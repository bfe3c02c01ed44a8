/*
 * Puts the setup module into a known state before a test and lets it run on a real file. SetUp
 * enters a temporary folder, clears the shared globals and installs a bare argument list. A test
 * may then call set_args, and must do so before load, because the loader reads the arguments too.
 * load_file writes the text, names the file and runs the loader, and saved returns what a later
 * save left there.
 */
#pragma once
// A fresh run's settings, a folder of its own as the data folder, and the
// game's argument vector, for the setup module's tests.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../platform/input_reset.h"
#include "game/game_settings.h"
#include "game/setup.h"
#include "player/player.h"
#include "runtime/util.h"
#include "sound/sound_settings.h"
#include "temp_dir.h"

namespace tolmar {

inline void reset_sound_settings() {
  for (int32_t* setting : {&fx_device, &music_device, &fx_volume, &music_volume, &sound_toggle, &music_toggle,
                           &voice_toggle, &ambience_toggle, &num_voices, &num_channels, &num_bits, &mix_rate,
                           &midi_port, &reverse_stereo})
    *setting = 0;
  for (int32_t& setting : blaster_settings) setting = 0;
}

inline void reset_setup_state() {
  reset_input_for_test();
  reset_sound_settings();
  game_settings = GameSettings{};
  std::memset(players, 0, sizeof players);
  player_name_setting[0] = '\0';
  user_map_name[0] = '\0';
  screen_mode = screen_width = screen_height = controller_type = 0;
  local_player = 0;
  mouse_aiming_held_mode = mouse_aiming_on = 0;
  setup_file_name[0] = '\0';
  setup_script_handle = -1;
  // With this at 0 a save writes nothing until a load has run.
  setup_loaded = 0;
  joystick_port = 0;
  enable_rudder = 0;
}

class SetupFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_.emplace(dir.path());
    reset_setup_state();
    set_args({});
  }
  void TearDown() override {
    set_platform_service_hook(nullptr);
    c_argc = 0;
    c_argv = nullptr;
  }

  // The game's arguments after the program name.
  void set_args(const std::vector<std::string>& extra) {
    args_ = {"tolmar"};
    args_.insert(args_.end(), extra.begin(), extra.end());
    argv_.clear();
    // The pointers refer to characters owned by args_, so they are taken after its last insertion;
    // growing the vector later would leave them dangling.
    for (std::string& arg : args_) argv_.push_back(arg.data());
    argv_.push_back(nullptr);
    c_argc = static_cast<int32_t>(args_.size());
    c_argv = argv_.data();
  }

  // Loads the named file of the folder, as the game does after its choice.
  void load_file(const std::string& name, const std::string& text) {
    testsupport::write_text(dir.file(name), text);
    std::strcpy(setup_file_name, name.c_str());
    load_setup_settings();
  }
  void load(const std::string& text) { load_file("TOLMAR.CFG", text); }

  std::string saved(const std::string& name = "TOLMAR.CFG") { return testsupport::read_text(dir.file(name)); }

  testsupport::TempDir dir;

 private:
  // Declared after dir and so destroyed before it: the guard ends while the folder still exists.
  std::optional<testsupport::ScopedCwd> cwd_;
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

}  // namespace tolmar
