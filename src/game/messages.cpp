#include "game/messages.h"

#include "game/game_exit.h"
#include "platform/present.h"

namespace tolmar {

void receive_game_packets() {
  platform_idle();
  check_quick_exit();
}

void exchange_player_info() {}

}  // namespace tolmar
