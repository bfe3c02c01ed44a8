/*
 * Keeps a game's score limit in one atomic and combines it with an optional limit from the
 * environment. The environment text is parsed once per process, and the larger of the two numbers
 * wins, so the override can raise the stored limit but never lower it.
 */
#include "net/score_limit.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "runtime/utf8.h"

namespace tolmar {

std::atomic<int32_t> SCORE_LIMIT{0};

namespace {

std::once_flag OVERRIDE_ONCE;
std::atomic<int32_t> SCORE_LIMIT_OVERRIDE{0};

}  // namespace

void set_score_limit(int32_t limit) { SCORE_LIMIT.store(std::max(limit, 0)); }

uint8_t score_limit_byte() { return static_cast<uint8_t>(std::clamp(SCORE_LIMIT.load(), 0, 255)); }

std::optional<int32_t> parse_score_limit_override(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Ten digits fit easily in 64 bits, so the loop cannot overflow. Leading zeros count too:
  // "00000000001" is refused.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // Negating before the range check lets "-2147483648" through, while "2147483648" is refused.
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

int32_t read_score_limit_override() {
  std::call_once(OVERRIDE_ONCE, [] {
    const char* text = std::getenv("TOLMAR_FRAGLIMIT");
    if (!text || !is_valid_utf8(text)) return;
    SCORE_LIMIT_OVERRIDE.store(parse_score_limit_override(text).value_or(0));
  });
  return SCORE_LIMIT_OVERRIDE.load();
}

int32_t effective_score_limit() { return std::max(read_score_limit_override(), SCORE_LIMIT.load()); }

}  // namespace tolmar
