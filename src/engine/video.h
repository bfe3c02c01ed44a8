#pragma once
// Video state that the palette code reads; the video set-up owns and sets it.
#include <cstdint>

namespace tolmar {

// 1 configured size, 2 320x200, 6 320x200 grey stereo; 0 before the first set-up.
extern uint8_t video_option;
inline constexpr int32_t VIDEO_MODE_READY = 200;
// VIDEO_MODE_READY once the 8-bit mode is set up.
extern int32_t video_mode_class;

}  // namespace tolmar
