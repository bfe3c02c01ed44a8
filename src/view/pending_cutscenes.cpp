// Until the cut-scene player lands, a cut-scene ends at once.
#include "view/screens.h"

namespace tolmar {

void play_cutscene(const char*, uint8_t) {}

}  // namespace tolmar
