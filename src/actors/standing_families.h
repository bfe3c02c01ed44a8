#pragma once
// The standing objects whose behaviour is large enough for a file of its
// own: the crane and the trip bomb. The standing objects' mover calls one of
// them for each such object, once per tick, after recording its position at
// the start of the tick. Main thread only.
#include <cstdint>

namespace tolmar {

void move_crane(int16_t crane);
void move_trip_bomb(int16_t bomb);

}  // namespace tolmar
