#pragma once
// Writes a group archive from named members.
#include <cstdint>
#include <string>
#include <vector>

namespace sampledata {

struct Member {
  std::string name;  // at most 12 characters
  std::vector<uint8_t> bytes;
};

class GroupWriter {
 public:
  void add(const std::string& name, std::vector<uint8_t> bytes);
  void add_text(const std::string& name, const std::string& text);
  const std::vector<Member>& members() const { return members_; }
  std::vector<uint8_t> build() const;
  bool write(const std::string& path) const;

 private:
  std::vector<Member> members_;
};

}  // namespace sampledata
