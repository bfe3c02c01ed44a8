#include "engine_seams.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "runtime/util.h"

namespace tolmar {

void sample_and_send_input_seam() {}

void palette_upload_seam(const uint8_t*, int32_t, int32_t) {}

namespace {

struct InterimObject {
  uint8_t** handle;
  std::unique_ptr<uint8_t[]> bytes;
};

std::vector<InterimObject>& interim_objects() {
  static std::vector<InterimObject> objects;
  return objects;
}

}  // namespace

void interim_cache_allocate(uint8_t** handle, int32_t bytes, uint8_t* lock) {
  if (*lock == 0) fatal_exit("ALLOCACHE CALLED WITH LOCK OF 0!");
  // Rounded to 16 bytes as the cache rounds, so readers see the same slack.
  size_t rounded = (static_cast<size_t>(bytes < 0 ? 0 : bytes) + 15) & ~size_t{15};
  auto block = std::make_unique<uint8_t[]>(rounded == 0 ? 16 : rounded);
  *handle = block.get();
  interim_objects().push_back({handle, std::move(block)});
}

void interim_cache_init(uint8_t*, int32_t) { interim_cache_reset(); }

void interim_cache_remove_object(const uint8_t* object) {
  auto& objects = interim_objects();
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].bytes.get() != object) continue;
    if (*objects[i].handle == object) *objects[i].handle = nullptr;
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void interim_cache_reset() {
  for (InterimObject& object : interim_objects()) {
    if (*object.handle == object.bytes.get()) *object.handle = nullptr;
  }
  interim_objects().clear();
}

}  // namespace tolmar
