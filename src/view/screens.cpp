/*
 * Both functions return at once, drawing nothing and waiting for no key.
 */
#include "view/screens.h"

namespace tolmar {

void show_title_sequence() {}

void show_level_end_screens(uint8_t) {}

}  // namespace tolmar
