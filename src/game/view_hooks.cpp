/*
 * Connects the presentation and the actor code to the game flow by filling their tables of
 * callbacks. install_view_hooks copies each current table, replaces the slots served from here and
 * hands the table back, for the view first, then the actors, then the menus. Small lambdas stand
 * in where a slot reads or writes a plain variable or needs its arguments adapted; they touch the
 * variable when called, so the caller sees its present value.
 */
#include "game/view_hooks.h"

#include <cstring>

#include "actors/actor_services.h"
#include "actors/game_settings.h"
#include "game/chat_entry.h"
#include "game/demos.h"
#include "game/game_exit.h"
#include "game/game_main.h"
#include "game/game_session.h"
#include "game/game_settings.h"
#include "game/game_tick.h"
#include "game/game_view.h"
#include "game/input_sampling.h"
#include "game/level_setup.h"
#include "game/messages.h"
#include "game/saves.h"
#include "game/setup_password.h"
#include "net/packet.h"
#include "player/player_prediction.h"
#include "view/frame_view.h"
#include "view/menu_services.h"
#include "view/menus.h"
#include "view/net_setup.h"
#include "view/view_services.h"

namespace tolmar {

// Two names for one packet type are held equal at compile time, so changing only one of them stops
// the build.
static_assert(NEW_GAME_MESSAGE_TYPE == MSG_NEW_GAME);

namespace {

// The local player's predicted movement as the view draws it.
const PredictedView* predicted_view() {
  // Static storage keeps the returned pointer good after the call. The next call overwrites the
  // same object, so a caller that needs two moments side by side has to copy the first.
  static PredictedView view;
  const PredictedState& s = predicted_state;
  // The values are matched to the fields by position alone: two swapped values of the same type
  // would still compile.
  view = {s.prev_x, s.prev_y, s.prev_z, s.x, s.y, s.z, s.prev_yaw, s.yaw, s.prev_pitch, s.pitch, s.prev_slope_pitch,
          s.slope_pitch, s.sector};
  return &view;
}

// The typed text becomes the password, kept hashed; an empty text clears
// it. Without random bytes for the salt the old password stays.
void set_lock_password(const char* typed) {
  char* stored = game_settings.lock_password;
  if (typed[0] == 0) {
    std::memset(stored, 0, SETTINGS_TEXT_SIZE);
    return;
  }
  const auto hashed = hash_lock_password(typed);
  // A hash exactly as long as the field is refused too, since no byte would be left for the
  // closing zero. Returning here, before the field is cleared, is what leaves the old password in
  // place.
  if (!hashed || hashed->size() >= SETTINGS_TEXT_SIZE) return;
  // Clearing the whole field first removes the tail of a longer earlier value and supplies the
  // closing zero.
  std::memset(stored, 0, SETTINGS_TEXT_SIZE);
  std::memcpy(stored, hashed->data(), hashed->size());
}

void install_menu_hooks() {
  // Starts from the table already installed, so a slot not assigned below keeps what it held.
  MenuServices menus = menu_services();
  menus.receive_game_packets = &receive_game_packets;
  menus.start_new_game = &start_new_game;
  menus.begin_level = &begin_level;
  menus.exit_game_with_message = [](const char* text) { exit_game_with_message(text); };
  menus.close_demo_recording = &close_demo_recording;
  menus.save_game = &save_game;
  menus.load_saved_game = &load_saved_game;
  menus.read_save_header = [](int32_t slot, int32_t* episode, int32_t* level, int32_t* skill,
                              int32_t* players) -> int32_t {
    // The range is tested before the slot is narrowed to eight bits; otherwise slot 256 would be
    // read as slot 0.
    if (slot < 0 || slot > 9) return -1;
    // The menu's order is episode, level, skill, players, while the reader takes players first.
    // All four are pointers to the same type, so the compiler would not notice a mix-up.
    return read_save_header(static_cast<uint8_t>(slot), players, episode, level, skill);
  };
  menus.last_save_slot = [] { return last_save_slot; };
  menus.set_last_save_slot = [](int32_t slot) { last_save_slot = slot; };
  menus.clear_save_request = [] { save_request.state = 0; };
  menus.controller_type = [] { return controller_type; };
  menus.tics_per_packet = []() -> int32_t { return tics_per_packet; };
  menus.user_map_name = []() -> const char* { return user_map_name; };
  menus.lock_password_matches = [](const char* typed) {
    return stored_password_matches(game_settings.lock_password, typed);
  };
  menus.set_lock_password = &set_lock_password;
  menus.send_packet = &net_send_packet;
  menus.write_file_block = &write_file_block;
  // The assignments above change only the local copy; the menus see them from this call on.
  set_menu_services(menus);
}

}  // namespace

void install_view_hooks() {
  ViewServices view = view_services();
  view.update_view_window = &update_view_window;
  view.enter_chat_message = &enter_chat_message;
  view.input_enabled = [] { return input_enabled; };
  view.set_input_enabled = [](uint8_t on) { input_enabled = on; };
  view.last_tic_clock = [] { return last_tic_clock; };
  view.predicted_view = &predicted_view;
  view.logo_shown = [] { return logo_shown; };
  view.wait_until_all_ready = &wait_until_all_ready;
  set_view_services(view);
  ActorServices actors = actor_services();
  actors.reset_third_person_view = &reset_third_person_view;
  actors.open_menu_page = [](int32_t page) { open_menu_page(page, 0); };
  actors.last_save_slot = [] { return last_save_slot; };
  set_actor_services(actors);
  install_menu_hooks();
}

}  // namespace tolmar
