#include "view/menu_services.h"

#include "view/text_entry.h"
#include "view/view_common.h"

namespace tolmar {

namespace {

int32_t own_last_save_slot = -1;

const MenuServices STAND_INS = {
    [] {},
    [](uint8_t, uint8_t, uint8_t) {},
    [](uint8_t) {},
    [](const char*) {},
    [] {},
    &edit_text_line,
    [](int16_t position) { typing_message = position; },
    [](uint8_t) -> int32_t { return -1; },
    [](uint8_t) -> int32_t { return -1; },
    [](int32_t, int32_t*, int32_t*, int32_t*, int32_t*) -> int32_t { return -1; },
    [] { return own_last_save_slot; },
    [](int32_t slot) { own_last_save_slot = slot; },
    [] {},
    []() -> int32_t { return 1; },
    []() -> int32_t { return 1; },
    []() -> const char* { return ""; },
    [](const char*) { return false; },
    [](const char*) {},
    [](int32_t, const uint8_t*, int32_t) {},
};

MenuServices installed = STAND_INS;

}  // namespace

void set_menu_services(const MenuServices& s) {
  fill_slot(installed.receive_game_packets, s.receive_game_packets, STAND_INS.receive_game_packets);
  fill_slot(installed.start_new_game, s.start_new_game, STAND_INS.start_new_game);
  fill_slot(installed.begin_level, s.begin_level, STAND_INS.begin_level);
  fill_slot(installed.exit_game_with_message, s.exit_game_with_message, STAND_INS.exit_game_with_message);
  fill_slot(installed.close_demo_recording, s.close_demo_recording, STAND_INS.close_demo_recording);
  fill_slot(installed.edit_text_line, s.edit_text_line, STAND_INS.edit_text_line);
  fill_slot(installed.set_typing_position, s.set_typing_position, STAND_INS.set_typing_position);
  fill_slot(installed.save_game, s.save_game, STAND_INS.save_game);
  fill_slot(installed.load_saved_game, s.load_saved_game, STAND_INS.load_saved_game);
  fill_slot(installed.read_save_header, s.read_save_header, STAND_INS.read_save_header);
  fill_slot(installed.last_save_slot, s.last_save_slot, STAND_INS.last_save_slot);
  fill_slot(installed.set_last_save_slot, s.set_last_save_slot, STAND_INS.set_last_save_slot);
  fill_slot(installed.clear_save_request, s.clear_save_request, STAND_INS.clear_save_request);
  fill_slot(installed.controller_type, s.controller_type, STAND_INS.controller_type);
  fill_slot(installed.tics_per_packet, s.tics_per_packet, STAND_INS.tics_per_packet);
  fill_slot(installed.user_map_name, s.user_map_name, STAND_INS.user_map_name);
  fill_slot(installed.lock_password_matches, s.lock_password_matches, STAND_INS.lock_password_matches);
  fill_slot(installed.set_lock_password, s.set_lock_password, STAND_INS.set_lock_password);
  fill_slot(installed.send_packet, s.send_packet, STAND_INS.send_packet);
}

const MenuServices& menu_services() { return installed; }

}  // namespace tolmar
