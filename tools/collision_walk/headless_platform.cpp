// The walk runs the simulation alone, without a window: the engine's few
// calls into the platform (showing a frame, uploading a palette, resizing the
// frame) land here and do nothing, as they do when no window is open, and a
// question is asked on the console only.
#include "platform/message_box.h"
#include "platform/platform.h"
#include "platform/present.h"

namespace tolmar {

void platform_show_frame(const uint8_t*, int32_t, int32_t, int32_t) {}

bool load_vga_palette_and_present(int32_t, int32_t, const uint8_t*) { return false; }

bool resize_frame_buffer(int32_t, int32_t) { return false; }

std::optional<bool> ask_in_message_box(const std::string&) { return std::nullopt; }

}  // namespace tolmar
