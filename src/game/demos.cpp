#include "game/demos.h"

namespace tolmar {

void open_demo_for_recording() {}

void record_demo_inputs() {}

void close_demo_recording() {}

void close_demo_playback() {}

}  // namespace tolmar
