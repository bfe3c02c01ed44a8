// Until the sprite frame animation lands, every collected sprite is drawn as
// the engine collected it.
#include "view/frame_view.h"

namespace tolmar {

uint8_t drawing_reflection = 0;

void choose_sprite_frames(int32_t, int32_t, int16_t, int32_t) {}

}  // namespace tolmar
