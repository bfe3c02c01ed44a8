#pragma once
// The game script: the compiled script cells, the per-picture actor tables,
// the label table and the compiler that fills them from "GAME.CON" and the
// files it includes. Main thread only.
//
// A script cell holds a keyword index, a number, or a reference to another
// cell. A reference is the index of the cell it names; 0 never names code
// (code begins at cell 1), so 0 doubles as "none". Saved games store each
// reference cell as its byte offset from cell 0 (index x 8), which is why the
// compiler marks every reference cell in `script_reference_map`.
#include <cstdint>

#include "engine/tiles.h"

namespace tolmar {

using ScriptCell = int64_t;

inline constexpr int32_t SCRIPT_CELL_COUNT = 20460;
inline constexpr int32_t SCRIPT_CODE_START = 1;
inline constexpr int32_t SCRIPT_CELL_BYTES = 8;
// The capacities of the compiler's working memory: the text of the main
// script with its includes, the label names (63 characters each), a token.
inline constexpr int32_t SCRIPT_TEXT_BYTES = 393216;
inline constexpr int32_t MAX_SCRIPT_LABELS = 2816;
inline constexpr int32_t SCRIPT_LABEL_BYTES = 64;
inline constexpr int32_t SCRIPT_TOKEN_BYTES = 2048;
// Compiling stops once the error count passes this.
inline constexpr int32_t SCRIPT_ERROR_LIMIT = 12;

// The four cells in front of an actor's code, reached by actor_code_by_picture.
inline constexpr int32_t ACTOR_HEADER_STRENGTH = 0;
inline constexpr int32_t ACTOR_HEADER_ACTION = 1;  // reference to an action, or 0
inline constexpr int32_t ACTOR_HEADER_MOVE = 2;    // reference to a move, or 0
inline constexpr int32_t ACTOR_HEADER_FLAGS = 3;
inline constexpr int32_t ACTOR_HEADER_CELLS = 4;
// Cells of the definitions that 'action', 'move' and 'ai' write.
inline constexpr int32_t ACTION_DEF_CELLS = 5;  // first frame, frames, views, step, delay
inline constexpr int32_t MOVE_DEF_CELLS = 2;    // horizontal, vertical velocity
inline constexpr int32_t AI_DEF_CELLS = 3;      // action, move, move flags

// Cell 0 holds a reference to the first cell after the code.
extern ScriptCell script_cells[SCRIPT_CELL_COUNT];
// 1 where a cell holds a reference, else 0.
extern uint8_t script_reference_map[SCRIPT_CELL_COUNT];
// The write position while compiling; afterwards the end of the code.
extern int32_t script_code_end;

// Per picture: the reference of its ActorHeader (0 = none), and the kind that
// 'useractor' gave it (0 otherwise). Cleared before every compile.
extern ScriptCell actor_code_by_picture[MAX_TILES];
extern uint8_t actor_kind_by_picture[MAX_TILES];

// One table of labels for 'define', 'action', 'move', 'ai' and 'state'. The
// slot at script_label_count is the pending one that a name is read into.
extern char script_label_names[MAX_SCRIPT_LABELS][SCRIPT_LABEL_BYTES];
extern ScriptCell script_label_values[MAX_SCRIPT_LABELS];
// What a label names: a number ('define'), or the cells of an action, move,
// ai or state (a reference). A 'define' of a label takes that label's kind.
enum class LabelKind : uint8_t { Number, Action, Move, Ai, State };
extern LabelKind script_label_kinds[MAX_SCRIPT_LABELS];
extern int32_t script_label_count;

// The text: the main file at script_text_start, its includes after it.
extern char script_text[SCRIPT_TEXT_BYTES];
extern int32_t script_text_start;
extern int32_t script_text_length;

// Compiler state. Line numbers are 32-bit so that long scripts never report
// a wrapped line.
extern int32_t script_line;
extern int32_t script_total_lines;
extern uint8_t script_warnings;  // stops at 255
extern uint8_t script_errors;
extern int32_t script_current_actor_def;  // header of the open actor, 0 = none
extern uint8_t script_in_state;
extern int16_t script_brace_depth;
extern uint8_t script_if_count;

// 1 once the user accepted the archive's copies of the script files: script
// files, sounds and demos then come from the game data archive only. Callers
// of group_open_file pass it as the archives-only argument.
extern uint8_t script_from_group_only;

// The script files that the archive's copies are made of.
inline constexpr int32_t SCRIPT_FILE_COUNT = 3;
extern const char* const script_file_names[SCRIPT_FILE_COUNT];

// Compiles the main script file and its includes into the script cells,
// printing every message on standard output. May end the game through the
// exit seam (missing scripts, errors the user does not take the defaults
// for); when a test's exit handler returns, so does the compiler.
void compile_game_script(const char* file_name);
// The start-up's compile: compile_game_script, and once more when that call
// switched to the archive's copies.
void compile_startup_script(const char* file_name);
// Writes the archive's copies of the script files that the current folder
// lacks, each through a temporary name and a rename.
void copy_scripts_from_group();
// Compiles one keyword with its arguments; true when compiling of the
// current text stops (end of text, '}', too many errors or a full table).
bool compile_next_keyword();

// The label's index among the committed labels, first match, or -1.
int32_t find_script_label(const char* name);
// True when the text is one of the keywords.
bool is_script_keyword(const char* text);

}  // namespace tolmar
