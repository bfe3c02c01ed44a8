#include "overlay/net_stats.h"

namespace tolmar {

// Seams: each does nothing until the statistics overlay module exists.
void record_frame_time() {}
void toggle_net_stats() {}
void draw_net_stats(const PictureView&, const PictureArea&) {}

}  // namespace tolmar
