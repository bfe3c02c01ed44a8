/*
 * Holds the table of function pointers by which the menus reach the game flow, and starts it with
 * a default behind each entry. set_menu_services passes a new table to install_slots together with
 * those defaults, and unfilled_menu_services uses the same defaults to name the entries still on
 * them. menu_services returns a reference to the live table, so a caller that asks at each use
 * gets what was installed last.
 */
#include "view/menu_services.h"

#include "runtime/service_slots.h"
#include "view/text_entry.h"
#include "view/view_common.h"

namespace tolmar {

namespace {

int32_t own_last_save_slot = -1;

// Filled by position, so the order must follow the struct: save_game and load_saved_game have one
// type, and swapping them would still compile. The -1 answers send callers down their failure
// path.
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
    [](const char*, const void*, int32_t) -> int32_t { return -1; },
};

MenuServices installed = STAND_INS;

// Each slot with its name; installing and the start-up check walk it alike.
constexpr auto EACH_SLOT = [](auto visit) {
  using S = MenuServices;
  visit(&S::receive_game_packets, "receive_game_packets");
  visit(&S::start_new_game, "start_new_game");
  visit(&S::begin_level, "begin_level");
  visit(&S::exit_game_with_message, "exit_game_with_message");
  visit(&S::close_demo_recording, "close_demo_recording");
  visit(&S::edit_text_line, "edit_text_line");
  visit(&S::set_typing_position, "set_typing_position");
  visit(&S::save_game, "save_game");
  visit(&S::load_saved_game, "load_saved_game");
  visit(&S::read_save_header, "read_save_header");
  visit(&S::last_save_slot, "last_save_slot");
  visit(&S::set_last_save_slot, "set_last_save_slot");
  visit(&S::clear_save_request, "clear_save_request");
  visit(&S::controller_type, "controller_type");
  visit(&S::tics_per_packet, "tics_per_packet");
  visit(&S::user_map_name, "user_map_name");
  visit(&S::lock_password_matches, "lock_password_matches");
  visit(&S::set_lock_password, "set_lock_password");
  visit(&S::send_packet, "send_packet");
  visit(&S::write_file_block, "write_file_block");
};
// Compares the size only: an added entry stops the build until the number is raised, but the list
// above has to be extended by hand.
static_assert(sizeof(MenuServices) == 20 * sizeof(void (*)()), "a new slot belongs in EACH_SLOT");

}  // namespace

void set_menu_services(const MenuServices& s) { install_slots(installed, s, STAND_INS, EACH_SLOT); }

std::vector<std::string> unfilled_menu_services() {
  return unfilled_slots(installed, STAND_INS, "MenuServices", EACH_SLOT);
}

const MenuServices& menu_services() { return installed; }

}  // namespace tolmar
