#include "frame_end.h"

#include "engine_seams.h"
#include "game_clock.h"
#include "platform/present.h"
#include "runtime/cache.h"
#include "video.h"

namespace tolmar {

int32_t frames_presented;
int32_t last_age_clock;

namespace {

// The cache ages at most once per 8 clock counts (15 times a second).
constexpr int32_t AGE_INTERVAL = 8;

}  // namespace

void finish_frame() {
  if (video_mode_class == VIDEO_MODE_READY) {
    if (video_option == 6) {
      // The grey stereo pages have no display of their own: only the page turns.
      active_page ^= 1;
    } else {
      platform_show_frame(frame_pixels, frame_bytes_per_line, frame_width, frame_height);
    }
  }
  sample_and_send_input_seam();
  int32_t now = game_clock;
  if (now < last_age_clock || now >= last_age_clock + AGE_INTERVAL) {
    last_age_clock = now;
    cache_age_locks();
  }
  frames_presented += 1;
}

}  // namespace tolmar
