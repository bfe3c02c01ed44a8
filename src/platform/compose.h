#pragma once
// Inside the platform folder only: drawing an 8-bit frame into a 32-bit
// picture, shared by the window and the screenshots.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "overlay/picture.h"

namespace tolmar {

struct FrameImage {
  const uint8_t* pixels = nullptr;
  size_t length = 0;
  size_t width = 0;
  size_t height = 0;
  const std::array<uint32_t, 256>* palette = nullptr;
};

// The 4:3 picture inside a surface of width x height, centred.
PictureArea letterbox_area(size_t width, size_t height);

// Draws the frame scaled into the area (nearest neighbour), the overlay
// message box over it and the four overlay passes in their order. Answers
// false, drawing nothing, for an empty area or a frame shorter than its size.
bool compose_frame_picture(const FrameImage& frame, const PictureView& picture, const PictureArea& area);

// Counts presentations in 10-second periods and makes the "display:" line
// for each of the first six periods.
class DisplayStats {
 public:
  std::optional<std::string> count(bool presented, std::chrono::steady_clock::time_point now);

 private:
  std::mutex lock_;
  std::optional<std::chrono::steady_clock::time_point> period_start_;
  uint32_t frames_ = 0;
  uint32_t failures_ = 0;
  uint32_t reports_ = 0;
};

}  // namespace tolmar
