// Until the menus land with it: the save and load pages' remembered row, always the first.
#include "view/menus.h"

namespace tolmar {

int16_t menu_cursor_saved = 0;

}  // namespace tolmar
