#include "view/menus.h"

namespace tolmar {

int32_t menu_page = MAIN_MENU_PAGE;
int16_t menu_cursor = 0;
int32_t menu_prev_page = -1;

int16_t set_menu_page(int32_t page) {
  menu_page = page;
  menu_cursor = 0;
  return menu_cursor;
}

void read_save_slot_names() {}

}  // namespace tolmar
