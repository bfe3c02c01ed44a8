#include "game_clock.h"

namespace tolmar {

std::atomic<int32_t> game_clock{0};

}  // namespace tolmar
