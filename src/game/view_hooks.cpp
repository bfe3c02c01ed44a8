#include "game/view_hooks.h"

#include "actors/actor_services.h"
#include "game/chat_entry.h"
#include "game/game_session.h"
#include "game/game_view.h"
#include "game/input_sampling.h"
#include "view/frame_view.h"
#include "view/view_services.h"

namespace tolmar {

void install_view_hooks() {
  ViewServices view = view_services();
  view.update_view_window = &update_view_window;
  view.enter_chat_message = &enter_chat_message;
  view.input_enabled = [] { return input_enabled; };
  view.set_input_enabled = [](uint8_t on) { input_enabled = on; };
  view.last_tic_clock = [] { return last_tic_clock; };
  set_view_services(view);
  ActorServices actors = actor_services();
  actors.reset_third_person_view = &reset_third_person_view;
  set_actor_services(actors);
}

}  // namespace tolmar
