// Until the fonts land, proportional text draws nothing.
#include "view/fonts.h"

namespace tolmar {

void draw_proportional_text_pal(int32_t, int32_t, const char*, int8_t, uint8_t) {}

}  // namespace tolmar
