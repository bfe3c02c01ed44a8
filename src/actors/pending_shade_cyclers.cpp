// Until the shade cyclers' mover lands: the records it will run, empty until the level scan fills them.
#include "shade_cyclers.h"

namespace tolmar {

ShadeCycler shade_cyclers[MAX_SHADE_CYCLERS] = {};
int16_t shade_cycler_count = 0;

}  // namespace tolmar
