#include "screen_capture.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "palette.h"
#include "runtime/file_io.h"
#include "runtime/rt.h"
#include "video.h"

namespace tolmar {

int16_t capture_number;

namespace {

constexpr int32_t HEADER_BYTES = 128;
constexpr int32_t DIGITS_AT = 4;
constexpr int32_t LAST_NUMBER = 9999;
constexpr int32_t LONGEST_RUN = 63;
constexpr uint8_t RUN_MARK = 192;  // a byte at or above it starts a run
constexpr uint8_t PALETTE_MARK = 12;

// Offsets of the fields set per capture.
constexpr int32_t X_MAX_AT = 8;
constexpr int32_t Y_MAX_AT = 10;
constexpr int32_t H_RESOLUTION_AT = 12;
constexpr int32_t V_RESOLUTION_AT = 14;
constexpr int32_t BYTES_PER_LINE_AT = 66;

void put_u16(uint8_t* p, int32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

constexpr std::array<uint8_t, HEADER_BYTES> make_template() {
  std::array<uint8_t, HEADER_BYTES> h{};
  h[0] = 10;  // manufacturer
  h[1] = 5;   // version
  h[2] = 1;   // run-length encoded
  h[3] = 8;   // bits per pixel
  auto put = [&h](int32_t at, int32_t v) {
    h[at] = static_cast<uint8_t>(v & 255);
    h[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put(X_MAX_AT, 319);
  put(Y_MAX_AT, 199);
  put(H_RESOLUTION_AT, 320);
  put(V_RESOLUTION_AT, 200);
  // The 16-colour palette: a grey ramp 0..120.
  for (int32_t i = 0; i < 16; ++i) h[16 + 3 * i] = h[17 + 3 * i] = h[18 + 3 * i] = static_cast<uint8_t>(8 * i);
  h[65] = 1;  // colour planes
  put(BYTES_PER_LINE_AT, 320);
  return h;
}

// The picture is made whole in memory, then written in one piece.
class PictureBytes {
 public:
  void put(uint8_t byte) { bytes_.push_back(static_cast<char>(byte)); }
  void put(const uint8_t* bytes, int32_t count) { bytes_.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A PCX line holds an even number of bytes: odd widths get one pad byte.
int32_t bytes_per_line() { return (frame_width + 1) & ~1; }

void encode_line(PictureBytes& out, const uint8_t* line, int32_t length) {
  for (int32_t i = 0; i < length;) {
    uint8_t value = line[i];
    int32_t run = 1;
    while (i + run < length && run < LONGEST_RUN && line[i + run] == value) ++run;
    if (run >= 2 || value >= RUN_MARK) out.put(static_cast<uint8_t>(RUN_MARK + run));
    out.put(value);
    i += run;
  }
}

std::string encode_capture() {
  PictureBytes out;
  std::array<uint8_t, HEADER_BYTES> header = pcx_header_template;
  put_u16(&header[X_MAX_AT], frame_width - 1);
  put_u16(&header[Y_MAX_AT], frame_height - 1);
  put_u16(&header[H_RESOLUTION_AT], frame_width);
  put_u16(&header[V_RESOLUTION_AT], frame_height);
  put_u16(&header[BYTES_PER_LINE_AT], bytes_per_line());
  out.put(header.data(), HEADER_BYTES);
  std::vector<uint8_t> line(static_cast<size_t>(bytes_per_line()), 0);
  for (int32_t y = 0; y < frame_height; ++y) {
    std::memcpy(line.data(), frame_pixels + row_offset[y], static_cast<size_t>(frame_width));
    encode_line(out, line.data(), bytes_per_line());
  }
  out.put(PALETTE_MARK);
  for (const uint8_t* entry : display_palette) {
    // Entries are blue, green, red in 6 bits.
    out.put(static_cast<uint8_t>(entry[2] << 2));
    out.put(static_cast<uint8_t>(entry[1] << 2));
    out.put(static_cast<uint8_t>(entry[0] << 2));
  }
  return out.bytes();
}

void put_digits(char* name, int32_t number) {
  name[DIGITS_AT] = static_cast<char>('0' + number / 1000 % 10);
  name[DIGITS_AT + 1] = static_cast<char>('0' + number / 100 % 10);
  name[DIGITS_AT + 2] = static_cast<char>('0' + number / 10 % 10);
  name[DIGITS_AT + 3] = static_cast<char>('0' + number % 10);
}

// The picture under the first free number from capture_number on. A full
// disk leaves no file: the picture gets its name only once it is whole.
bool create_next_free(char* name, const std::string& picture, int32_t& number) {
  for (number = capture_number; number <= LAST_NUMBER; ++number) {
    put_digits(name, number);
    // Any case of the name counts as taken, as on a case-blind file system.
    if (runtime_file_exists(name)) continue;
    Result<NewFile> made = create_file_with_contents(decode_name(name), picture);
    if (!made) {
      std::printf("%s\n", made.error().text.c_str());
      return false;
    }
    // Made by someone else in the meantime: try the next number.
    if (made.value() == NewFile::Created) return true;
  }
  return false;
}

}  // namespace

const std::array<uint8_t, 128> pcx_header_template = make_template();

int32_t capture_screen_pcx(char* name, int32_t flag) {
  if (video_mode_class != VIDEO_MODE_READY || !frame_pixels || !name || std::strlen(name) < DIGITS_AT + 4) return -1;
  if (capture_number < 0) return -1;
  int32_t number = 0;
  if (!create_next_free(name, encode_capture(), number)) return -1;
  capture_number = static_cast<int16_t>(number + 1);
  return 0;
}

int32_t write_frame_pcx(int32_t fd) {
  if (video_mode_class != VIDEO_MODE_READY || !frame_pixels) return -1;
  std::string picture = encode_capture();
  auto size = static_cast<int32_t>(picture.size());
  return rt_write(fd, picture.data(), size) == size ? 0 : -1;
}

}  // namespace tolmar
