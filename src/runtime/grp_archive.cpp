// GroupArchive: a whole archive read into memory, members found by name.
#include <cstring>
#include <fstream>
#include <iterator>

#include "bytes.h"
#include "grp.h"
#include "utf8.h"

namespace tolmar {

namespace {

std::string upper_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Directory names are Latin-1; kept as UTF-8 text, ASCII letters upper-cased.
std::string member_name(const uint8_t* entry) {
  std::string name;
  for (int i = 0; i < GROUP_MAGIC_LENGTH && entry[i] != 0; ++i) append_utf8(name, entry[i]);
  return upper_ascii(name);
}

}  // namespace

bool has_group_magic(std::span<const uint8_t> head) {
  return head.size() >= size_t(GROUP_MAGIC_LENGTH) &&
         std::memcmp(head.data(), GROUP_MAGIC, GROUP_MAGIC_LENGTH) == 0;
}

Result<GroupArchive> parse_group_archive(std::vector<uint8_t> bytes) {
  if (bytes.size() < 16 || !has_group_magic(bytes))
    return Error{"not a Orlendmagrav GRP file"};
  const uint64_t size = bytes.size();
  const uint32_t n = read_u32le(bytes.data() + 12);
  GroupArchive archive;
  // Never trust the count for an allocation: each entry needs 16 bytes of file.
  const uint64_t plausible = (size - 16) / 16;
  archive.index.reserve(static_cast<size_t>(n < plausible ? n : plausible));
  uint64_t body = 16 + uint64_t(n) * 16;
  // The whole directory must lie inside the file before any body is looked at.
  if (size < body) return Error{"truncated directory"};
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t* entry = bytes.data() + 16 + 16 * i;
    uint64_t member_size = read_u32le(entry + 12);
    if (body + member_size > size) return Error{"file body past end of GRP"};
    std::string name = member_name(entry);
    archive.names.push_back(name);
    archive.index[name] = GroupArchive::Member{body, member_size};
    body += member_size;
  }
  archive.bytes = std::move(bytes);
  return archive;
}

Result<GroupArchive> open_group_archive(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot open " + path + ": " + std::strerror(errno)};
  // Read in large pieces: byte by byte, an archive of megabytes takes a
  // second in a sanitized build.
  std::vector<uint8_t> bytes;
  char piece[65536];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) bytes.insert(bytes.end(), piece, piece + in.gcount());
  if (in.bad()) return Error{"cannot read " + path};
  return parse_group_archive(std::move(bytes));
}

std::optional<std::span<const uint8_t>> group_archive_lookup(const GroupArchive& archive,
                                                             const std::string& name) {
  auto it = archive.index.find(upper_ascii(name));
  if (it == archive.index.end()) return std::nullopt;
  return std::span<const uint8_t>(archive.bytes.data() + it->second.offset, it->second.size);
}

}  // namespace tolmar
