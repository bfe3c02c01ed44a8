// The in-memory archive reader. A refusal carries a text; an accepted
// archive keeps every directory name, upper-cased and valid UTF-8, and each
// name finds the bytes of the last entry of that name, inside the archive.
#include <algorithm>

#include "fuzz_support.h"
#include "runtime/bytes.h"
#include "runtime/grp.h"
#include "runtime/utf8.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

// Accepted archives are compared with figures worked out again from the raw input, not from the
// reader's own index. The entry count is matched against the header before check_name runs,
// because check_name reads directory entries from the input by that count. Each check walks the
// directory, so the cap of 256 names bounds the work.
constexpr size_t NAMES_CHECKED = 256;

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void check_name(const GroupArchive& archive, std::span<const uint8_t> input, size_t i) {
  const std::string& name = archive.names[i];
  FUZZ_CHECK(is_valid_utf8(name));
  FUZZ_CHECK(std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
  size_t last = i;
  for (size_t k = i + 1; k < archive.names.size(); ++k)
    if (archive.names[k] == name) last = k;
  // Data starts after a 16-byte header and 16 bytes per entry, and members follow in directory
  // order. With two entries of size 1, entry 1 lies at 48 + 1 = 49. The 64-bit sum keeps large
  // 32-bit sizes from wrapping.
  uint64_t offset = 16 + 16 * uint64_t{archive.names.size()};
  for (size_t k = 0; k < last; ++k) offset += read_u32le(input.data() + 16 + 16 * k + 12);
  const uint64_t size = read_u32le(input.data() + 16 + 16 * last + 12);
  auto found = group_archive_lookup(archive, lower_ascii(name));
  FUZZ_CHECK(found.has_value());
  FUZZ_CHECK(found->size() == size);
  // Comparing addresses, not contents, tells apart duplicates that hold equal bytes.
  FUZZ_CHECK(found->data() == archive.bytes.data() + offset);
  FUZZ_CHECK(offset + size <= archive.bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  Result<GroupArchive> parsed = parse_group_archive(Bytes(input.begin(), input.end()));
  if (!parsed) {
    FUZZ_CHECK(!parsed.error().text.empty());
    return 0;
  }
  const GroupArchive& archive = parsed.value();
  FUZZ_CHECK(std::equal(archive.bytes.begin(), archive.bytes.end(), input.begin(), input.end()));
  FUZZ_CHECK(archive.names.size() == read_u32le(data + 12));
  // Repeated names may share one index entry, so the index can be smaller.
  FUZZ_CHECK(archive.index.size() <= archive.names.size());
  for (size_t i = 0; i < std::min(archive.names.size(), NAMES_CHECKED); ++i) check_name(archive, input, i);
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add("sample-archive", seeds.sample_archive());
  Bytes latin(GROUP_MAGIC, GROUP_MAGIC + GROUP_MAGIC_LENGTH);
  put_u32(latin, 2);
  const char* names[] = {"caf\xE9.txt\0\0\0\0", "CAF\xC9.TXT\0\0\0\0"};
  for (const char* name : names) {
    // Copies a fixed 12 bytes, including the zero padding.
    latin.insert(latin.end(), name, name + 12);
    put_u32(latin, 1);
  }
  latin.push_back('x');
  latin.push_back('y');
  seeds.add("latin1-names", latin);
}
