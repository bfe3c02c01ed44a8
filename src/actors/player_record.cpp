#include "player_record.h"

namespace tolmar {

PlayerState players[MAX_PLAYERS];

}  // namespace tolmar
