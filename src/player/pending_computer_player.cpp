// Until the computer players land, a driven player presses nothing.
#include "player/computer_player.h"

namespace tolmar {

void bot_build_input(int16_t, InputRecord& record) { record = InputRecord{}; }

}  // namespace tolmar
