#include "gamedef.h"

namespace tolmar {

uint8_t script_from_group_only = 0;

}  // namespace tolmar
