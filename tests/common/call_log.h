#pragma once
// What the fakes of a test fixture saw, one short text per call ("fire 5 0"),
// in call order; the fixture clears it in its set-up.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string>& calls() {
  static std::vector<std::string> list;
  return list;
}
inline std::string str(int64_t v) { return std::to_string(v); }
inline void record(const std::string& text) { calls().push_back(text); }
// How many calls start with the prefix.
inline int count_calls(const std::string& prefix) {
  int n = 0;
  for (const std::string& c : calls()) n += c.rfind(prefix, 0) == 0;
  return n;
}

}  // namespace testsupport
