// The group layer over an archive file. A refused archive leaves the layer's
// tables as they were, and the in-memory reader refuses it too; an accepted
// one serves every member's bytes exactly, reads and seeks staying inside
// the member.
#include <algorithm>
#include <cstring>

#include "fuzz_support.h"
#include "runtime/bytes.h"
#include "runtime/grp.h"
#include "runtime/text_scan.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr uint32_t MEMBERS_CHECKED = 64;

std::string entry_name(const uint8_t* entry) {
  size_t n = 0;
  while (n < 12 && entry[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(entry), n);
}

void check_refused() {
  FUZZ_CHECK(group_archive_count == 0);
  FUZZ_CHECK(group_archive_fds[0] == -1);
  FUZZ_CHECK(group_archive_directories[0] == nullptr && group_archive_offsets[0] == nullptr);
  FUZZ_CHECK(group_archive_member_counts[0] == 0);
}

// Opens entry i by its name; the layer answers the last entry whose name
// begins with it, and must serve that entry's bytes.
void check_member(std::span<const uint8_t> file, uint32_t count, uint32_t i) {
  std::string name = entry_name(file.data() + 16 + 16 * i);
  if (name.empty()) return;
  int32_t h = group_open_file(name.c_str(), 1);
  FUZZ_CHECK(h >= 0);
  uint32_t j = static_cast<uint32_t>(group_handles[h]);
  FUZZ_CHECK(j >= i && j < count);
  FUZZ_CHECK(names_match(entry_name(file.data() + 16 + 16 * j).substr(0, name.size()), name));
  uint64_t offset = 16 + 16 * uint64_t{count};
  for (uint32_t k = 0; k < j; ++k) offset += read_u32le(file.data() + 16 + 16 * k + 12);
  const int32_t size = static_cast<int32_t>(read_u32le(file.data() + 16 + 16 * j + 12));
  FUZZ_CHECK(group_file_length(h) == size);

  std::vector<uint8_t> got(static_cast<size_t>(size) + 1);
  int32_t first = size / 3;
  FUZZ_CHECK(group_read(h, got.data(), first) == first);
  FUZZ_CHECK(group_read(h, got.data() + first, size + 1 - first) == size - first);
  FUZZ_CHECK(std::equal(got.begin(), got.begin() + size, file.begin() + static_cast<ptrdiff_t>(offset)));
  FUZZ_CHECK(group_read(h, got.data(), 1) == 0);
  FUZZ_CHECK(group_seek(h, -1, 0) == -1);
  FUZZ_CHECK(group_read(h, got.data(), 1) == 0);
  if (size > 0) {
    FUZZ_CHECK(group_seek(h, -1, 2) == size - 1);
    FUZZ_CHECK(group_read(h, got.data(), 4) == 1 && got[0] == file[offset + size - 1]);
  }
  group_close_file(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_group_layer();
  std::span<const uint8_t> file(data, size);
  write_file("fuzz.grp", file);
  const bool sound = parse_group_archive(Bytes(file.begin(), file.end())).ok();
  int32_t fd = group_add_archive("fuzz.grp");
  if (fd < 0) {
    FUZZ_CHECK(!sound);
    check_refused();
    return 0;
  }
  FUZZ_CHECK(sound);
  FUZZ_CHECK(group_archive_count == 1 && group_archive_fds[0] == fd);
  const uint32_t count = read_u32le(data + 12);
  FUZZ_CHECK(group_archive_member_counts[0] == static_cast<int32_t>(count));
  for (uint32_t i = 0; i < std::min(count, MEMBERS_CHECKED); ++i) check_member(file, count, i);
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add("sample-archive", seeds.sample_archive());
  // A small archive of the sample's short members, and one with a member
  // whose name is a prefix of a later one's.
  Bytes small(GROUP_MAGIC, GROUP_MAGIC + GROUP_MAGIC_LENGTH);
  put_u32(small, 3);
  const char* names[] = {"VERSION.TXT\0", "PAL\0\0\0\0\0\0\0\0\0", "PALETTE.DAT\0"};
  for (uint32_t k = 0; k < 3; ++k) {
    small.insert(small.end(), names[k], names[k] + 12);
    put_u32(small, 2 + k);
  }
  for (uint8_t b = 0; b < 9; ++b) small.push_back(static_cast<uint8_t>('a' + b));
  seeds.add("small-archive", small);
  Bytes empty(GROUP_MAGIC, GROUP_MAGIC + GROUP_MAGIC_LENGTH);
  put_u32(empty, 0);
  seeds.add("empty-archive", empty);
}
