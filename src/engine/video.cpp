#include "video.h"

namespace tolmar {

uint8_t video_option;
int32_t video_mode_class;

}  // namespace tolmar
