#pragma once
// The large families of the active actors whose behaviour is built in and
// replaces their script: the patrol flyer, the face-latching crawler and the
// bombs (the thrown bomb, the proximity mine, the bouncing bomb). The
// active actors' mover calls one of them for each such actor, once per
// tick. Main thread only.
#include <cstdint>

namespace tolmar {

void move_patrol_flyer(int16_t actor);
void move_face_crawler(int16_t actor);
void move_bomb(int16_t actor);

}  // namespace tolmar
