#include "view/view_services.h"

#include "actors/player_screen.h"
#include "engine/game_clock.h"
#include "runtime/service_slots.h"
#include "view/view_common.h"

namespace tolmar {

namespace {

uint8_t own_input_enabled = 1;

// The entries are positional and must keep the field order of ViewServices.
const ViewServices STAND_INS = {
    [] { redraw_border = redraw_status_bar = 1; },
    [] {},
    [] { return own_input_enabled; },
    [](uint8_t on) { own_input_enabled = on; },
    [] { return game_clock.load(std::memory_order_relaxed); },
    []() -> const PredictedView* { return nullptr; },
    []() -> uint8_t { return 0; },
    [] {},
};

ViewServices installed = STAND_INS;

// Each slot with its name; installing and the start-up check walk it alike.
constexpr auto EACH_SLOT = [](auto visit) {
  using S = ViewServices;
  visit(&S::update_view_window, "update_view_window");
  visit(&S::enter_chat_message, "enter_chat_message");
  visit(&S::input_enabled, "input_enabled");
  visit(&S::set_input_enabled, "set_input_enabled");
  visit(&S::last_tic_clock, "last_tic_clock");
  visit(&S::predicted_view, "predicted_view");
  visit(&S::logo_shown, "logo_shown");
  visit(&S::wait_until_all_ready, "wait_until_all_ready");
};
// Counts the struct as eight function pointers, so a ninth field stops the build until EACH_SLOT
// and this number are brought up to date.
static_assert(sizeof(ViewServices) == 8 * sizeof(void (*)()), "a new slot belongs in EACH_SLOT");

}  // namespace

void set_view_services(const ViewServices& s) { install_slots(installed, s, STAND_INS, EACH_SLOT); }

std::vector<std::string> unfilled_view_services() {
  return unfilled_slots(installed, STAND_INS, "ViewServices", EACH_SLOT);
}

const ViewServices& view_services() { return installed; }

}  // namespace tolmar
