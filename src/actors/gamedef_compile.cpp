// The script grammar: one keyword at a time with its arguments, conditions
// closed by back-patched skips, actors, states and the definitions of
// actions, moves and ais, comments and includes.
#include <cstdio>
#include <cstring>

#include "gamedef.h"
#include "gamedef_lexer.h"
#include "gamedef_tables.h"
#include "keywords.h"
#include "runtime/grp.h"

namespace tolmar {

namespace {

// Statements, blocks and includes compile recursively; this bounds the depth
// so that no script can exhaust the stack.
constexpr int32_t MAX_SCRIPT_NESTING = 500;
// Number of compile_keyword calls now open, across blocks, conditions and includes alike.
// compile_next_keyword raises and lowers it in the same call, so it is back at 0 once the
// outermost call returns.
int32_t NESTING = 0;

// Where the next include's text goes: after the text of the file being read.
int32_t INCLUDE_PLACE = 0;

bool next_is_comment() {
  int32_t k = peek_keyword();
  return k == keyword_index(Keyword::LineComment) || k == keyword_index(Keyword::BlockComment);
}

// Fills a reserved skip cell with the write position after one statement.
void compile_statement_after_skip(bool skip_comments) {
  // The cell is reserved before the statement because its target is unknown until the statement
  // has been compiled. With the write position at 40 and a statement that fills cells 41 to 45,
  // cell 40 ends up holding 46.
  int32_t skip = script_code_end;
  if (!emit_script_cell(0, true)) return;
  // Each call compiles a single keyword, so a comment standing before the statement must be used
  // up first. Otherwise the comment would count as the statement and the skip would jump over
  // nothing.
  while (skip_comments && !script_overflowed && next_is_comment())
    if (compile_next_keyword()) break;
  compile_next_keyword();
  script_cells[skip] = script_code_end;
}

// One cell with the OR of every value up to the next keyword.
void compile_flag_cell() {
  // The values 1 and 4 give one cell holding 5, and an empty list gives 0, so the cell is present
  // either way. It is a plain number and is not marked as a reference.
  ScriptCell flags = 0;
  while (!keyword_next()) flags |= read_script_value();
  emit_script_cell(flags, false);
}

// Any kind other than Number marks its cell as a reference. Stops at the first cell that cannot be
// written.
bool emit_cells(const ScriptCell* cells, const LabelKind* kinds, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (!emit_script_cell(cells[i], kinds[i] != LabelKind::Number)) return false;
  return true;
}

// Up to `count` values up to the next keyword, written as exactly `count`
// cells (missing ones 0), so a definition always has its full size.
void compile_padded_values(int32_t count) {
  // These buffers hold ACTION_DEF_CELLS entries, so `count`, including the one a PaddedCommand's
  // shape supplies, must not be larger.
  ScriptCell values[ACTION_DEF_CELLS] = {};
  LabelKind kinds[ACTION_DEF_CELLS] = {};
  // `tried` bounds the attempts while `got` counts the successes. A value that fails uses up an
  // attempt but no slot, so the next good one moves up into its place. A move with the single
  // value 10 is written as 10, 0.
  for (int32_t tried = 0, got = 0; tried < count && !keyword_next(); ++tried)
    if (take_script_value(&values[got], &kinds[got])) ++got;
  emit_cells(values, kinds, count);
}

// Every value up to the next keyword: the first count - 1 fill the cells in
// order, the rest are ORed into the last; missing ones stay 0.
void read_values_then_flags(ScriptCell* cells, LabelKind* kinds, int32_t count) {
  // With count 4, five values a b c 1 2 fill the cells with a, b, c and 3.
  for (int32_t got = 0; !keyword_next();) {
    ScriptCell value;
    LabelKind kind;
    if (!take_script_value(&value, &kind)) continue;
    if (got < count - 1) {
      cells[got] = value;
      kinds[got] = kind;
    } else {
      // The kind of the last cell is left as the caller set it, Number, because ORed flags are not
      // a reference.
      cells[count - 1] |= value;
    }
    ++got;
  }
}

// The compiled form is the keyword's cell, the arguments, the skip cell and then the statement to
// be skipped.
void compile_condition(Keyword k) {
  const KeywordShape& shape = script_keyword_shapes[keyword_index(k)];
  if (shape.form == KeywordForm::FlagCondition) {
    compile_flag_cell();
  } else {
    for (int32_t i = 0; i < shape.values; ++i) compile_number_or_label();
  }
  compile_statement_after_skip(true);
  // Counted after the statement, so that an 'else' behind it finds a condition to pair with. The
  // count stays at 255 instead of wrapping to 0, which would make a valid 'else' an error.
  if (script_if_count < UINT8_MAX) script_if_count++;
}

// Each 'else' uses up one counted condition. Without one its keyword cell is taken back, and the
// statement behind it is compiled as an ordinary one by the caller's loop.
void compile_else() {
  if (script_if_count == 0) {
    remove_last_script_cell();
    script_error("Found 'else' with no 'if'.");
    return;
  }
  script_if_count--;
  compile_statement_after_skip(false);
}

// Runs until a nested call reports a stop: the closing brace, the end of the text or a failure.
// That stop is not passed on, so a '}' ends just this block and the enclosing loop continues.
void compile_block() {
  script_brace_depth++;
  while (!compile_next_keyword()) {
  }
}

bool close_block() {
  // Lowered before the test, so an unmatched brace shows as -1. It still returns true and
  // therefore ends the loop that met it.
  script_brace_depth--;
  if (script_brace_depth < 0) script_error("Found more '}' than '{'.");
  return true;
}

// Writes the header only; the actor's code follows through later keywords until 'enda'. The user
// form has one more value, the kind, in front of the picture number.
void compile_actor(bool user) {
  const char* word = user ? "useritem" : "actor";
  if (script_in_state) script_error("Found '%s' within 'state'.", word);
  if (script_current_actor_def) script_error("Found '%s' within 'actor'.", word);
  script_brace_depth = 0;
  remove_last_script_cell();  // the header takes the keyword's place
  // Taken after the keyword cell is removed, so it is the index of the header's first cell.
  // Nothing may be emitted between here and emit_cells, or the picture would refer to the wrong
  // cell.
  int32_t header = script_code_end;
  ScriptCell kind = user ? read_script_value() : 0;
  ScriptCell picture = read_script_value();
  ScriptCell cells[ACTOR_HEADER_CELLS] = {};
  LabelKind kinds[ACTOR_HEADER_CELLS] = {};
  read_values_then_flags(cells, kinds, ACTOR_HEADER_CELLS);
  if (!emit_cells(cells, kinds, ACTOR_HEADER_CELLS)) return;
  // Tested only after the whole header has been read and written. A bad picture number thus costs
  // one error, and the actor still opens so that its code and 'enda' compile normally.
  if (picture < 0 || picture >= MAX_TILES) {
    script_error("Picture number %lld is out of range (0 to %d).", static_cast<long long>(picture), MAX_TILES - 1);
  } else {
    actor_code_by_picture[picture] = header;
    if (user) actor_kind_by_picture[picture] = static_cast<uint8_t>(kind);
  }
  // Conditions counted before this actor must not serve an 'else' inside it.
  script_if_count = 0;
  // Code begins at cell 1, so a header index is never 0 and 0 can stand for "no actor open".
  script_current_actor_def = header;
}

void compile_enda() {
  if (!script_current_actor_def) script_error("Found 'enda' without defining 'actor'.");
  if (script_brace_depth > 0) script_error("Found more '{' than '}' before 'enda'.");
  script_current_actor_def = 0;
}

// Decides whether 'action', 'move', 'ai' and 'state' define something or use something already
// defined.
bool inside_code() { return script_current_actor_def != 0 || script_in_state != 0; }

// Reads the pending label's name; false (after the error) when it is a keyword.
bool read_definition_name() {
  // The name lands in the pending slot and does not count as a label until commit_script_label. A
  // caller that only looks a name up leaves it uncommitted.
  read_label_name();
  if (script_overflowed) return false;
  const char* name = script_label_names[script_label_count];
  if (!is_script_keyword(name)) return true;
  script_error("Symbol '%s' is a key word.", name);
  return false;
}

// A top-level 'action', 'move' or 'ai': a label naming its cells.
void define_code_label(Keyword k) {
  remove_last_script_cell();
  if (!read_definition_name()) return;
  const char* name = script_label_names[script_label_count];
  // The first definition keeps the label. The values of a duplicate are still read and written
  // below, so that they are not taken for keywords.
  if (find_script_label(name) >= 0) {
    const char* word = k == Keyword::Action ? "action" : k == Keyword::Move ? "move" : "ai";
    script_warning("Duplicate %s '%s' ignored.", word, name);
  } else {
    // Committed before the values are emitted, while the write position is still the index of the
    // definition's first cell.
    commit_script_label(script_code_end, k == Keyword::Action ? LabelKind::Action
                                         : k == Keyword::Move ? LabelKind::Move
                                                              : LabelKind::Ai);
  }
  if (k == Keyword::Action) {
    compile_padded_values(ACTION_DEF_CELLS);
  } else if (k == Keyword::Move) {
    compile_padded_values(MOVE_DEF_CELLS);
  } else {
    ScriptCell cells[AI_DEF_CELLS] = {};
    LabelKind kinds[AI_DEF_CELLS] = {};
    read_values_then_flags(cells, kinds, AI_DEF_CELLS);
    emit_cells(cells, kinds, AI_DEF_CELLS);
  }
}

void compile_action_move_ai(Keyword k) {
  if (!inside_code()) {
    define_code_label(k);
    return;
  }
  // In code the argument is a single cell. 'move' adds a flag cell even when no flags are given,
  // so its size is fixed at three cells with the keyword.
  compile_number_or_label();
  if (k == Keyword::Move) compile_flag_cell();
}

void compile_state() {
  // Outside code this opens a state: the keyword cell is dropped and the label gets the index of
  // the state's first code cell. Inside an actor or another state it is a call, and the keyword
  // cell stays.
  if (!inside_code()) {
    remove_last_script_cell();
    read_label_name();
    if (script_overflowed) return;
    commit_script_label(script_code_end, LabelKind::State);
    script_in_state = 1;
    return;
  }
  if (!read_definition_name()) return;
  const char* name = script_label_names[script_label_count];
  // The search covers committed labels only, so a state has to be defined before the code that
  // calls it.
  int32_t label = find_script_label(name);
  if (label >= 0) {
    emit_script_cell(script_label_values[label], script_label_kinds[label] != LabelKind::Number);
  } else {
    script_error("State '%s' not found.", name);
    // The 0 keeps the keyword's argument cell in place after the error.
    emit_script_cell(0, false);
  }
}

void compile_ends() {
  if (!script_in_state) script_error("Found 'ends' with no 'state'.");
  if (script_brace_depth > 0) script_error("Found more '{' than '}' before 'ends'.");
  if (script_brace_depth < 0) script_error("Found more '}' than '{' before 'ends'.");
  script_in_state = 0;
}

void compile_define() {
  if (!read_definition_name()) return;
  const char* name = script_label_names[script_label_count];
  // Looked up before the value is read. The value of a duplicate is read all the same, to move
  // past it, and then dropped.
  bool duplicate = find_script_label(name) >= 0;
  if (duplicate) script_warning("Duplicate definition '%s' ignored.", name);
  ScriptCell value;
  LabelKind kind;
  take_script_value(&value, &kind);
  if (!duplicate) commit_script_label(value, kind);
  remove_last_script_cell();
}

void compile_block_comment() {
  remove_last_script_cell();
  int32_t first_line = script_line;
  advance_script_char();
  while (!at_script_end()) {
    if (script_char() == '*' && script_text[script_source_text + 1] == '/') {
      // Neither character is a line feed, so the cursor can move without counting lines.
      script_source_text += 2;
      return;
    }
    advance_script_char();
  }
  // The error should name the line where the comment opened, not the end of the text, so the line
  // number is swapped for the report and then put back.
  int32_t line = script_line;
  script_line = first_line;
  script_error("Found '/*' with no '*/'.");
  script_line = line;
}

// Reads the opened file to the include place; false (after the overflow
// error) when it does not fit.
bool read_include_text(int32_t handle, int32_t place) {
  int32_t length = group_file_length(handle);
  if (length < 0) length = 0;
  // Summed in 64 bits so that a huge length cannot overflow; the extra 1 is the terminator. At
  // place 393000 a file of 215 bytes just fits and one of 216 does not.
  if (int64_t(place) + length + 1 > SCRIPT_TEXT_BYTES) {
    script_overflow("Script text exceeds the limit of %d bytes.", SCRIPT_TEXT_BYTES);
    return false;
  }
  int32_t got = length > 0 ? group_read(handle, &script_text[place], length) : 0;
  // A failed or empty read leaves an empty text at this place.
  script_text[place + (got > 0 ? got : 0)] = '\0';
  return true;
}

void compile_include() {
  remove_last_script_cell();
  skip_to_token_char();
  int32_t length = copy_script_token();
  skip_script_token(length);
  if (script_overflowed) return;
  char name[SCRIPT_TOKEN_BYTES];
  std::memcpy(name, script_token, sizeof name);
  if (!is_plain_file_name(name)) {
    script_error("Include file name '%s' is not a plain file name.", name);
    return;
  }
  int32_t handle = group_open_file(name, script_from_group_only);
  if (handle < 0) {
    script_error("Could not find '%s'.", name);
    return;
  }
  std::printf("Including: '%s'.\n", name);
  // Included text lies behind its includer's, and the place is reset afterwards so the next
  // include reuses the space. With the main text's place at 1000, an include of 200 characters
  // puts a nested one at 1201, while a following sibling starts at 1000 again.
  int32_t place = INCLUDE_PLACE;
  bool loaded = read_include_text(handle, place);
  group_close_file(handle);
  if (!loaded) return;
  // Line, cursor and condition count belong to one text. Brace depth and the open actor or state
  // are not saved, so they carry over into the included file and back.
  int32_t saved_line = script_line, saved_cursor = script_source_text;
  uint8_t saved_if_count = script_if_count;
  script_line = 1;
  // An 'else' in the included file cannot pair with a condition of the includer.
  script_if_count = 0;
  script_source_text = place;
  INCLUDE_PLACE = place + static_cast<int32_t>(std::strlen(&script_text[place])) + 1;
  while (!compile_next_keyword()) {
  }
  script_total_lines += script_line;
  INCLUDE_PLACE = place;
  script_line = saved_line;
  script_source_text = saved_cursor;
  script_if_count = saved_if_count;
}

void compile_command(const KeywordShape& shape) {
  // The padded form stops at the next keyword and fills up with 0; the plain form asks for each of
  // its values.
  if (shape.form == KeywordForm::PaddedCommand) {
    compile_padded_values(shape.values);
    return;
  }
  for (int32_t i = 0; i < shape.values; ++i) compile_number_or_label();
}

// The grammar's own keywords; true when compiling of the current text stops.
bool compile_structure(Keyword k) {
  switch (k) {
    case Keyword::Else: compile_else(); break;
    case Keyword::OpenBrace: compile_block(); break;
    // Only this case can stop the caller's loop.
    case Keyword::CloseBrace: return close_block();
    case Keyword::Actor: compile_actor(false); break;
    case Keyword::UserActor: compile_actor(true); break;
    case Keyword::EndA: compile_enda(); break;
    case Keyword::Action:
    case Keyword::Move:
    case Keyword::Ai: compile_action_move_ai(k); break;
    case Keyword::State: compile_state(); break;
    case Keyword::EndS: compile_ends(); break;
    case Keyword::Define: compile_define(); break;
    case Keyword::LineComment:
      remove_last_script_cell();
      skip_to_line_feed();
      break;
    case Keyword::BlockComment: compile_block_comment(); break;
    case Keyword::Include: compile_include(); break;
    default: break;
  }
  return false;
}

bool compile_keyword(int32_t k) {
  const KeywordShape& shape = script_keyword_shapes[k];
  switch (shape.form) {
    case KeywordForm::Condition:
    case KeywordForm::FlagCondition: compile_condition(static_cast<Keyword>(k)); return false;
    case KeywordForm::Command:
    case KeywordForm::PaddedCommand: compile_command(shape); return false;
    case KeywordForm::Definition: compile_definition_keyword(k); return false;
    case KeywordForm::Structure: return compile_structure(static_cast<Keyword>(k));
  }
  return false;
}

}  // namespace

// Must be set after the main text is loaded and before the first keyword is compiled, or an
// include would overwrite text still being read.
void set_script_include_place(int32_t place) { INCLUDE_PLACE = place; }

bool compile_next_keyword() {
  // Both conditions persist, so once one holds, each enclosing loop also stops at its next call.
  if (script_errors > SCRIPT_ERROR_LIMIT || script_overflowed) return true;
  // A single character left over also counts as the end. An unclosed block or included file
  // finishes here too.
  if (at_script_end() || script_text[script_source_text + 1] == '\0') return true;
  if (NESTING >= MAX_SCRIPT_NESTING) {
    script_overflow("Statements nest deeper than %d levels.", MAX_SCRIPT_NESTING);
    return true;
  }
  int32_t k = compile_keyword_token();
  // No keyword came of this token, but the text goes on, so the caller continues.
  if (k < 0) return false;
  NESTING++;
  bool stop = compile_keyword(k);
  NESTING--;
  return stop;
}

}  // namespace tolmar
