#pragma once
// Screenshots of the 8-bit frame as numbered PCX pictures in the data folder.
#include <array>
#include <cstdint>

namespace tolmar {

// The number the next capture tries first; 0 at program start.
extern int16_t capture_number;
// The 128-byte header every capture starts from (a 320 x 200 frame).
extern const std::array<uint8_t, 128> pcx_header_template;

// Writes the frame to the first free name from capture_number on: positions
// 4..7 of the writable name template ("brax0000.pcx") take the number's four
// digits. An existing file is never replaced. 0, or -1 when no frame is set
// up, the template is shorter than 8 characters, every number up to 9999 is
// taken, the file cannot be created or a write falls short (the counter then
// stays, the reason is printed, and no file is left: the picture is written
// under a temporary name and named only once whole). The flag has no effect
// on an 8-bit frame.
int32_t capture_screen_pcx(char* name, int32_t flag);
// Writes the frame as one PCX picture to an open runtime descriptor; 0, or
// -1 when no frame is set up or a write falls short.
int32_t write_frame_pcx(int32_t fd);

}  // namespace tolmar
