/*
 * Collects named byte blocks in memory and, on each build or write, lays them out anew as one
 * archive image in the order they were added.
 */
#include "grp_writer.h"

#include <cstdio>
#include <stdexcept>

namespace sampledata {

namespace {
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  // Low byte first: 0x01020304 goes out as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

void GroupWriter::add(const std::string& name, std::vector<uint8_t> bytes) {
  if (name.empty() || name.size() > 12) throw std::invalid_argument("member name must be 1..12 characters: " + name);
  members_.push_back({name, std::move(bytes)});
}

void GroupWriter::add_text(const std::string& name, const std::string& text) {
  add(name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> GroupWriter::build() const {
  const std::string magic = "Orlendmagrav";
  std::vector<uint8_t> out(magic.begin(), magic.end());
  put_u32(out, static_cast<uint32_t>(members_.size()));
  for (const Member& m : members_) {
    for (size_t i = 0; i < 12; ++i) out.push_back(i < m.name.size() ? static_cast<uint8_t>(m.name[i]) : 0);
    put_u32(out, static_cast<uint32_t>(m.bytes.size()));
  }
  // The directory holds sizes but no offsets, so the data must keep its order: for members of 10
  // and 20 bytes it starts at 16 + 2 * 16 = 48, the second at 58.
  for (const Member& m : members_) out.insert(out.end(), m.bytes.begin(), m.bytes.end());
  return out;
}

bool GroupWriter::write(const std::string& path) const {
  std::vector<uint8_t> bytes = build();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

}  // namespace sampledata
