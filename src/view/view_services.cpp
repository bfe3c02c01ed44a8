#include "view/view_services.h"

#include "actors/player_screen.h"
#include "engine/game_clock.h"
#include "view/view_common.h"

namespace tolmar {

namespace {

uint8_t own_input_enabled = 1;

const ViewServices STAND_INS = {
    [] { redraw_border = redraw_status_bar = 1; },
    [] {},
    [] { return own_input_enabled; },
    [](uint8_t on) { own_input_enabled = on; },
    [] { return game_clock.load(std::memory_order_relaxed); },
    []() -> uint8_t { return 0; },
    [] {},
};

ViewServices installed = STAND_INS;

}  // namespace

void set_view_services(const ViewServices& s) {
  fill_slot(installed.update_view_window, s.update_view_window, STAND_INS.update_view_window);
  fill_slot(installed.enter_chat_message, s.enter_chat_message, STAND_INS.enter_chat_message);
  fill_slot(installed.input_enabled, s.input_enabled, STAND_INS.input_enabled);
  fill_slot(installed.set_input_enabled, s.set_input_enabled, STAND_INS.set_input_enabled);
  fill_slot(installed.last_tic_clock, s.last_tic_clock, STAND_INS.last_tic_clock);
  fill_slot(installed.logo_shown, s.logo_shown, STAND_INS.logo_shown);
  fill_slot(installed.wait_until_all_ready, s.wait_until_all_ready, STAND_INS.wait_until_all_ready);
}

const ViewServices& view_services() { return installed; }

}  // namespace tolmar
