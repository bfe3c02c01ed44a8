#pragma once
// Computer-controlled players: the input sampling builds the record of
// every player it drives from what that player sees. Main thread only.
#include <cstdint>

#include "actors/input_record.h"

namespace tolmar {

// Fills the player's input record of the next tick.
void bot_build_input(int16_t player, InputRecord& record);

}  // namespace tolmar
