// Until the warp elevators land, the linked ones keep the heights of the map.
#include "player/sector.h"

namespace tolmar {

void align_warp_elevators() {}

}  // namespace tolmar
