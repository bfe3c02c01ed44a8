// Copying the invitation for friends and pasting what a friend sent, through
// the window system's clipboard.
#include "frontend/clipboard.h"

#include "net/game_code.h"
#include "platform/clipboard.h"
#include "runtime/text_filters.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"

namespace tolmar {

namespace {

// An address or host name is at most this long, as in the CODE field.
constexpr size_t PASTED_ADDRESS_LIMIT = 80;

bool is_code_run_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

std::optional<std::string_view> first_filled_line(std::string_view text) {
  for (std::string_view line : split_lines(text)) {
    std::string_view trimmed = trim_white_space(line);
    if (!trimmed.empty()) return trimmed;
  }
  return std::nullopt;
}

}  // namespace

bool copy_to_clipboard(const std::string& text) { return set_clipboard_text(text); }

std::optional<std::string> game_code_from_clipboard_text(std::string_view bytes) {
  std::string text = decode_utf8(bytes);
  std::optional<std::string_view> line = first_filled_line(text);
  if (!line) return std::nullopt;
  // An invitation sentence holds the code as one of its runs; the words
  // around it are no codes.
  size_t start = 0;
  while (start < line->size()) {
    size_t end = start;
    while (end < line->size() && is_code_run_char((*line)[end])) ++end;
    if (end > start)
      if (std::optional<GameCode> code = parse_game_code(line->substr(start, end - start))) return code->text();
    start = end + 1;
  }
  return keep_visible_ascii(*line, PASTED_ADDRESS_LIMIT);
}

std::optional<std::string> paste_game_code() {
  std::optional<std::string> text = clipboard_text();
  if (!text) return std::nullopt;
  return game_code_from_clipboard_text(*text);
}

}  // namespace tolmar
