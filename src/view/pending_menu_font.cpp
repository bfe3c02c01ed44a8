// Until the menu framework lands, the menu font draws nothing and ends where
// it began.
#include "view/menus.h"

namespace tolmar {

int32_t draw_big_font_text(int32_t x, int32_t, int8_t, uint8_t, const char*) { return x; }

}  // namespace tolmar
