#include "engine_seams.h"

namespace tolmar {

void sample_and_send_input_seam() {}

void palette_upload_seam(const uint8_t*, int32_t, int32_t) {}

}  // namespace tolmar
