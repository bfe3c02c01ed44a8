/*
 * Saves what the frame shows as numbered bitmap files while TOLMAR_SHOTS names a folder. Each call
 * of capture_screenshots reads its settings from the environment again, checks a clock shared by
 * the whole process and, when a shot is due, composes the frame into its own pixel buffer, encodes
 * that and writes it. The parsing, naming and encoding functions keep no state, so they can be
 * called in any order.
 */
#include "platform/screenshot.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/compose.h"
#include "platform/platform_state.h"
#include "platform/test_hooks.h"
#include "runtime/net_log.h"

namespace tolmar {

namespace {

constexpr size_t BMP_HEADER_SIZE = 54;
constexpr size_t MAX_SHOT_SIDE = 16384;
constexpr uint64_t MAX_SHOT_FILE = uint64_t{1} << 31;

// Guards SCREENSHOT_CLOCK. The capture holds it until its file is written, so two shots never
// overlap.
std::mutex SCREENSHOT_CLOCK_LOCK;
// Empty until the first shot, which is therefore due at once.
std::optional<std::chrono::steady_clock::time_point> SCREENSHOT_CLOCK;

// Rounds three bytes per pixel up to a multiple of 4: width 5 needs 15 bytes and gets 16.
size_t bmp_row_size(size_t width) { return (3 * width + 3) / 4 * 4; }

void put_le(std::vector<uint8_t>& out, size_t offset, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close comes first so that it happens even after a short write; its result counts because
  // buffered bytes may fail only then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

std::optional<uint64_t> parse_unsigned_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // Parsing stops at the first foreign character, so "12a" is caught by the end check and a number
  // too big for 64 bits by the error code.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

ShotSize screenshot_size(std::optional<std::string_view> text, ShotSize frame) {
  if (!text) return frame;
  size_t x = text->find('x');
  if (x == std::string_view::npos) return frame;
  auto w = parse_unsigned_decimal(text->substr(0, x));
  auto h = parse_unsigned_decimal(text->substr(x + 1));
  if (!w || !h || *w == 0 || *h == 0 || *w > MAX_SHOT_SIDE || *h > MAX_SHOT_SIDE) return frame;
  if (BMP_HEADER_SIZE + *h * bmp_row_size(*w) >= MAX_SHOT_FILE) return frame;
  return {static_cast<size_t>(*w), static_cast<size_t>(*h)};
}

uint64_t screenshot_interval(std::optional<std::string_view> text) {
  auto v = text ? parse_unsigned_decimal(*text) : std::nullopt;
  return v ? *v : 2000;
}

std::string screenshot_file_name(std::string_view folder, uint64_t ms) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%07llu", static_cast<unsigned long long>(ms));
  return std::string(folder) + "/shot_" + digits + ".bmp";
}

std::vector<uint8_t> encode_bmp24(const uint32_t* pixels, size_t width, size_t height) {
  size_t row = bmp_row_size(width);
  std::vector<uint8_t> out(BMP_HEADER_SIZE + height * row, 0);
  out[0] = 'B';
  out[1] = 'M';
  put_le(out, 2, out.size(), 4);
  put_le(out, 10, BMP_HEADER_SIZE, 4);
  put_le(out, 14, 40, 4);
  put_le(out, 18, width, 4);
  put_le(out, 22, height, 4);  // positive: rows stored bottom-up
  put_le(out, 26, 1, 2);
  put_le(out, 28, 24, 2);
  put_le(out, 34, height * row, 4);
  put_le(out, 38, 2835, 4);
  put_le(out, 42, 2835, 4);
  for (size_t y = 0; y < height; ++y) {
    // The top row lands last in the file: with height 2, y = 0 goes one row past the header and y
    // = 1 directly after it.
    uint8_t* dst = &out[BMP_HEADER_SIZE + (height - 1 - y) * row];
    for (size_t x = 0; x < width; ++x) {
      uint32_t p = pixels[y * width + x];
      // Blue is stored first: 0x00112233 becomes 33 22 11, and the top byte is dropped.
      dst[3 * x] = static_cast<uint8_t>(p);
      dst[3 * x + 1] = static_cast<uint8_t>(p >> 8);
      dst[3 * x + 2] = static_cast<uint8_t>(p >> 16);
    }
  }
  return out;
}

void capture_screenshots(const PlatformState& state) {
  auto folder = environment_text("TOLMAR_SHOTS");
  if (!folder) return;
  std::lock_guard lock(SCREENSHOT_CLOCK_LOCK);
  auto now = std::chrono::steady_clock::now();
  auto interval = std::chrono::milliseconds(screenshot_interval(environment_text("TOLMAR_SHOT_MS")));
  if (SCREENSHOT_CLOCK && now - *SCREENSHOT_CLOCK < interval) return;
  // Set before the work, so a shot that fails or has no size still uses up its interval.
  SCREENSHOT_CLOCK = now;
  ShotSize size = screenshot_size(environment_text("TOLMAR_SHOT_SIZE"), {state.width, state.height});
  if (size.width == 0 || size.height == 0) return;
  std::vector<uint32_t> pixels(size.width * size.height, 0);
  PictureView picture{pixels.data(), pixels.size(), size.width, size.height};
  FrameImage frame{state.frame.data(), state.frame.size(), state.width, state.height, &state.palette};
  compose_frame_picture(frame, picture, {0, 0, size.width, size.height});
  // A shot that cannot be written is lost; the run goes on.
  (void)write_whole_file(screenshot_file_name(*folder, milliseconds_since_start()),
                         encode_bmp24(pixels.data(), size.width, size.height));
}

}  // namespace tolmar
