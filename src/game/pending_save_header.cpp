// Until saved games come: no slot's header can be read.
#include "game/saves.h"

namespace tolmar {

int32_t read_save_header(int32_t, int32_t*, int32_t*, int32_t*, int32_t*) { return -1; }

}  // namespace tolmar
