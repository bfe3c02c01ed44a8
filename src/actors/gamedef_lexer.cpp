// The script compiler's lexer: tokens, label names, values and keywords read
// from script_text at the cursor, and the cell writer with its messages.
#include "gamedef_lexer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "keywords.h"

namespace tolmar {

int32_t script_source_text = 0;
char script_token[SCRIPT_TOKEN_BYTES] = {};
bool script_overflowed = false;
LabelKind script_last_value_kind = LabelKind::Number;

namespace {

// Where a name goes when the label table is full (after the overflow error),
// so that readers of the pending slot never index past the table.
char OVERFLOW_LABEL_SLOT[SCRIPT_LABEL_BYTES] = {};

// A name is read into the slot just past the committed labels and becomes a label only when
// commit_script_label raises the count. Until then the next read overwrites it.
char* pending_label_slot() {
  return script_label_count < MAX_SCRIPT_LABELS ? script_label_names[script_label_count] : OVERFLOW_LABEL_SLOT;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Prints script_line as it stands at the call. A token holds no line feed, so a message may come
// before or after its token is skipped.
void print_message(const char* kind, const char* format, va_list args) {
  std::printf("  * %s(L%d) ", kind, script_line);
  std::vprintf(format, args);
  std::printf("\n");
}

void count_error() {
  // The count stops at 255, because a byte that wrapped to 0 would look like no errors at all.
  if (script_errors < UINT8_MAX) script_errors++;
}

// Length of the run of token characters at the position.
int32_t token_length_at(int32_t pos) {
  // The closing NUL is no token character, so the scan ends there at the latest. The result is 0
  // when the position holds no token.
  int32_t n = 0;
  while (is_token_char(script_text[pos + n])) ++n;
  return n;
}

int32_t copy_token_at(int32_t pos) {
  int32_t n = token_length_at(pos);
  // A token of exactly SCRIPT_TOKEN_BYTES characters is already too long, as the NUL needs a byte.
  // The full length is still returned, so callers must test script_overflowed before using the
  // token.
  if (n >= SCRIPT_TOKEN_BYTES) {
    script_overflow("Token exceeds the limit of %d characters.", SCRIPT_TOKEN_BYTES - 1);
    script_token[0] = '\0';
    return n;
  }
  std::memcpy(script_token, &script_text[pos], static_cast<size_t>(n));
  script_token[n] = '\0';
  return n;
}

// The match is exact, including case. The index found is also the value that compile_keyword_token
// writes as the instruction's cell.
int32_t keyword_of(const char* text) {
  for (int32_t k = 0; k < SCRIPT_KEYWORD_COUNT; ++k)
    if (std::strcmp(text, script_keywords[k]) == 0) return k;
  return -1;
}

// Decimal reading of an optional minus sign and the leading digits; wraps
// in 64 bits rather than overflowing.
ScriptCell parse_script_number(const char* text) {
  bool negative = *text == '-';
  if (negative) ++text;
  uint64_t magnitude = 0;
  while (is_digit(*text)) magnitude = magnitude * 10 + static_cast<uint64_t>(*text++ - '0');
  // For "-12" the magnitude is 12 and 0 - 12 wraps to the pattern of -12. A minus sign without
  // digits gives 0.
  return static_cast<ScriptCell>(negative ? 0 - magnitude : magnitude);
}

void report_bad_keyword_token() {
  const char* t = script_token;
  size_t n = std::strlen(t);
  // Braces, slashes and stars are token characters, so "{move" arrives as one token that matches
  // no keyword. These cases split off the first one or two characters to show where the space
  // belongs.
  if (t[0] == '{' && n > 1)
    script_error("Expecting a SPACE or CR between '{' and '%s'.", t + 1);
  else if (t[0] == '}' && n > 1)
    script_error("Expecting a SPACE or CR between '}' and '%s'.", t + 1);
  else if (n > 2 && (std::strncmp(t, "//", 2) == 0 || std::strncmp(t, "/*", 2) == 0 ||
                     std::strncmp(t, "*/", 2) == 0))
    script_error("Expecting a SPACE between '%.2s' and '%s'.", t, t + 2);
  else
    script_error("Expecting key word, but found '%s'.", t);
}

}  // namespace

bool is_letter_or_digit(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// strchr also finds the terminator of its own string, so without the NUL test the end of the text
// would count as a token character and scans would run past it.
bool is_token_char(char c) { return is_letter_or_digit(c) || (c != '\0' && std::strchr("*-./_{}", c)); }

void advance_script_char() {
  char c = script_char();
  if (c == '\0') return;
  if (c == '\n') script_line++;
  script_source_text++;
}

void skip_to_token_char() {
  while (!at_script_end() && !is_token_char(script_char())) advance_script_char();
}

// A space never changes the line count, so the cursor can move directly.
void skip_script_blanks() {
  while (script_char() == ' ') script_source_text++;
}

// The line feed itself is left for advance_script_char, which counts it.
void skip_to_line_feed() {
  while (!at_script_end() && script_char() != '\n') script_source_text++;
}

int32_t copy_script_token() { return copy_token_at(script_source_text); }

void skip_script_token(int32_t length) {
  for (int32_t i = 0; i < length && !at_script_end(); ++i) advance_script_char();
}

int32_t peek_keyword() {
  // 0 is a valid index, so keyword_next is true after an overflow and at the end of the text. A
  // loop that reads values until a keyword comes therefore ends in both cases.
  if (script_overflowed) return 0;
  int32_t pos = script_source_text;
  while (script_text[pos] != '\0' && !is_token_char(script_text[pos])) ++pos;
  if (script_text[pos] == '\0') return 0;
  // The cursor stays, but script_token now holds the peeked token, so an earlier token must be
  // used before peeking.
  copy_token_at(pos);
  if (script_overflowed) return 0;
  return keyword_of(script_token);
}

bool keyword_next() { return peek_keyword() != -1; }

void read_label_name() {
  char* slot = pending_label_slot();
  // Emptied first, so a read that fails at once leaves no earlier name in the slot.
  slot[0] = '\0';
  if (script_label_count >= MAX_SCRIPT_LABELS) {
    script_overflow("Too many labels (limit %d).", MAX_SCRIPT_LABELS);
    return;
  }
  while (!at_script_end() && !is_letter_or_digit(script_char())) advance_script_char();
  int32_t n = 0;
  // The line feed that ends a name is counted once, when the next read passes it.
  for (char c = script_char(); c != '\0' && c != ' ' && c != '\r' && c != '\n'; c = script_char()) {
    // The last byte is kept for the NUL. The name is cut there, and the overflow stops further
    // compiling.
    if (n == SCRIPT_LABEL_BYTES - 1) {
      slot[n] = '\0';
      script_overflow("Label name exceeds the limit of %d characters.", SCRIPT_LABEL_BYTES - 1);
      return;
    }
    slot[n++] = c;
    script_source_text++;
  }
  slot[n] = '\0';
}

bool compile_number_or_label() {
  skip_to_token_char();
  if (at_script_end()) return false;
  int32_t length = copy_script_token();
  if (script_overflowed) return false;
  // This tests the name read before the value, not the value's own token, so a keyword used as a
  // name is reported when its value is compiled.
  if (keyword_of(pending_label_slot()) >= 0) {
    script_error("Symbol '%s' is a key word.", pending_label_slot());
    skip_script_token(length);
  }
  // Labels are searched before numbers are tried, so a label whose name begins with a digit wins
  // over the number.
  int32_t label = find_script_label(script_token);
  bool appended = false;
  script_last_value_kind = LabelKind::Number;
  if (label >= 0) {
    script_last_value_kind = script_label_kinds[label];
    appended = emit_script_cell(script_label_values[label], script_last_value_kind != LabelKind::Number);
  } else if (script_token[0] == '-' || is_digit(script_token[0])) {
    appended = emit_script_cell(parse_script_number(script_token), false);
  } else {
    // No cell is appended for an unknown name, but its token is still skipped below, so reading
    // goes on behind it.
    script_error("Parameter '%s' is undefined.", script_token);
  }
  skip_script_token(length);
  return appended;
}

int32_t compile_keyword_token() {
  skip_to_token_char();
  if (at_script_end()) return -1;
  int32_t length = copy_script_token();
  if (script_overflowed) return -1;
  int32_t k = keyword_of(script_token);
  // Skipped even when it is no keyword, so the next call does not meet it again. script_token
  // keeps the copy for the message.
  skip_script_token(length);
  if (k >= 0) return emit_script_cell(k, false) ? k : -1;
  report_bad_keyword_token();
  return -1;
}

bool take_script_value(ScriptCell* value, LabelKind* kind) {
  *value = 0;
  *kind = LabelKind::Number;
  if (!compile_number_or_label()) return false;
  *value = script_cells[script_code_end - 1];
  *kind = script_last_value_kind;
  // Reached only after a successful append. Removing after a failed one would take away a cell
  // that belongs to earlier code.
  remove_last_script_cell();
  return true;
}

ScriptCell read_script_value() {
  ScriptCell value;
  LabelKind kind;
  // The result can be ignored because the value is set to 0 before anything is read.
  take_script_value(&value, &kind);
  return value;
}

bool emit_script_cell(ScriptCell value, bool is_reference) {
  if (script_code_end >= SCRIPT_CELL_COUNT) {
    script_overflow("Compiled code exceeds the limit of %d cells.", SCRIPT_CELL_COUNT);
    return false;
  }
  script_cells[script_code_end] = value;
  // The map runs parallel to the cells, so both are written here and both are cleared on removal.
  script_reference_map[script_code_end] = is_reference ? 1 : 0;
  script_code_end++;
  return true;
}

void remove_last_script_cell() {
  if (script_code_end <= SCRIPT_CODE_START) return;
  script_code_end--;
  script_cells[script_code_end] = 0;
  script_reference_map[script_code_end] = 0;
}

void commit_script_label(ScriptCell value, LabelKind kind) {
  // The overflow was already reported by read_label_name, which must run first because the name is
  // not passed here.
  if (script_label_count >= MAX_SCRIPT_LABELS) return;
  script_label_values[script_label_count] = value;
  script_label_kinds[script_label_count] = kind;
  script_label_count++;
}

void script_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  print_message("ERROR!", format, args);
  va_end(args);
  count_error();
}

void script_warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  print_message("WARNING.", format, args);
  va_end(args);
  if (script_warnings < UINT8_MAX) script_warnings++;
}

void script_overflow(const char* format, ...) {
  // Only the first overflow is printed and counted.
  if (script_overflowed) return;
  script_overflowed = true;
  va_list args;
  va_start(args, format);
  print_message("ERROR!", format, args);
  va_end(args);
  count_error();
}

bool is_plain_file_name(const char* name) {
  // Only the whole names "." and ".." are refused here, so "a..b" passes. The separators and the
  // colon are searched for below.
  if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strpbrk(name, "/\\:") == nullptr;
}

int32_t find_script_label(const char* name) {
  // Covers committed labels only, so a pending name is not found. Of two equal names the earlier
  // one wins.
  for (int32_t i = 0; i < script_label_count; ++i)
    if (std::strcmp(script_label_names[i], name) == 0) return i;
  return -1;
}

bool is_script_keyword(const char* text) { return keyword_of(text) >= 0; }

}  // namespace tolmar
