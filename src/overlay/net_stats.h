#pragma once
// The network statistics overlay as the platform calls it. Its module is not
// built yet: these are seams that do nothing until it exists.
#include "overlay/picture.h"

namespace tolmar {

// Notes the instant of a shown frame for the frame-rate figures.
void record_frame_time();
// Shows or hides the statistics panel (Ctrl+I).
void toggle_net_stats();
// Draws the panel when it is shown.
void draw_net_stats(const PictureView& picture, const PictureArea& area);

}  // namespace tolmar
