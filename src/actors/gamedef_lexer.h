#pragma once
// The script compiler's own lexer and cell writer, shared by its files
// (the grammar in gamedef_compile.cpp, the definition keywords in
// gamedef_definitions.cpp). Not for other folders.
#include <cstdint>

#include "gamedef.h"

namespace tolmar {

// The read cursor: an index into script_text. Every text ends with a NUL,
// and no scan moves past it.
extern int32_t script_source_text;
// The current token (NUL-terminated).
extern char script_token[SCRIPT_TOKEN_BYTES];
// Set when a table filled up: compiling stops.
extern bool script_overflowed;
// The kind of the label the last value came from (Number for a literal).
extern LabelKind script_last_value_kind;

inline char script_char() { return script_text[script_source_text]; }
inline bool at_script_end() { return script_text[script_source_text] == '\0'; }

bool is_token_char(char c);
bool is_letter_or_digit(char c);

// Moves one character on, counting a line feed; never past the end.
void advance_script_char();
// Skips to the next token character, counting line feeds.
void skip_to_token_char();
// Skips blanks (spaces only).
void skip_script_blanks();
// Skips to the line feed that ends the line, not past it.
void skip_to_line_feed();
// Copies the token at the cursor into script_token without moving; its length.
int32_t copy_script_token();
// Moves past the token at the cursor (or past `length` characters of it).
void skip_script_token(int32_t length);

// Index of the next token among the keywords, -1 when it is none, 0 at the
// end of the text; the cursor does not move.
int32_t peek_keyword();
// True when a keyword (or the end of the text) comes next.
bool keyword_next();
// Reads a name into the pending label slot.
void read_label_name();
// Appends one value cell: a label's value or a number. False when nothing
// was appended (an undefined parameter, the end of the text, a full table).
bool compile_number_or_label();
// Appends the index of the keyword at the cursor and returns it, or -1.
int32_t compile_keyword_token();

// Reads the next value and takes it back out of the cells. False when none
// was read (the value is then 0). `kind` tells what the value names.
bool take_script_value(ScriptCell* value, LabelKind* kind);
// The same, 0 when none was read.
ScriptCell read_script_value();

// Cell writer. False (after one overflow error) when the cells are full.
bool emit_script_cell(ScriptCell value, bool is_reference);
void remove_last_script_cell();
// Commits the pending label with the value.
void commit_script_label(ScriptCell value, LabelKind kind);

// Messages, each one line on standard output carrying the current line.
void script_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void script_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An error after which compiling stops: a table or the text is full.
void script_overflow(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the first include's text goes: right after the main file's text.
void set_script_include_place(int32_t place);

// True for a name that may be opened as a file: no folder separator, no
// "..", not empty.
bool is_plain_file_name(const char* name);

}  // namespace tolmar
