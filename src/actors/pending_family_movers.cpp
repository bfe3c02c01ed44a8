// Until the families' own movers land, these actors stay where they are.
#include "actors/family_movers.h"

namespace tolmar {

void move_patrol_flyer(int16_t) {}
void move_face_crawler(int16_t) {}
void move_bomb(int16_t) {}

}  // namespace tolmar
