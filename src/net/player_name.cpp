/*
 * Turns typed text into a player name that is never empty: it filters and shortens first, then
 * trims blanks, then strips leading marks, and capitalizes last.
 */
#include "net/player_name.h"

#include "runtime/text_filters.h"

namespace tolmar {

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string clean_player_name(std::string_view name) {
  std::string kept = sanitize_name_chars(name, 10);
  // The trimming only narrows a view of this string, so it must outlive that view.
  std::string_view s = kept;
  while (!s.empty() && is_white(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_white(s.back())) s.remove_suffix(1);
  while (!s.empty() && (s.front() == '-' || s.front() == '.')) s.remove_prefix(1);
  if (s.empty()) return "BRAX";
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace tolmar
