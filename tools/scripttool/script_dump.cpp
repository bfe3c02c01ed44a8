/*
 * Turns the state a script compile leaves in global tables into plain text lines on a given
 * stream. The code cells need decoding: helpers first gather which cells are data and where states
 * begin, and a single forward walk then uses both to tell instructions from data. Labels, pictures
 * and definition tables are printed straight from their arrays by index. Nothing here changes the
 * compiled state, so the four print functions depend only on a finished compile, not on each
 * other.
 */
#include "script_dump.h"

#include <cstdint>
#include <map>
#include <string>

#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/keywords.h"

namespace scripttool {

using namespace tolmar;

namespace {

// Cells that are data rather than instructions: actor headers and the
// definitions of actions, moves and ais.
struct DataSpan {
  // Length of the span from its first cell, which is the map key in data_spans().
  int32_t cells;
  std::string note;
};

// Maps the first cell of each data block to its length and note. Labels are entered after actor
// headers and by assignment, so where two entries share a start cell the later one replaces the
// earlier.
std::map<int32_t, DataSpan> data_spans() {
  std::map<int32_t, DataSpan> spans;
  for (int32_t p = 0; p < MAX_TILES; ++p) {
    // A picture without a positive header cell has no header to mark, even if its kind is set.
    if (actor_code_by_picture[p] <= 0) continue;
    spans[static_cast<int32_t>(actor_code_by_picture[p])] = {
        ACTOR_HEADER_CELLS, "header of picture " + std::to_string(p) + " kind " +
                                std::to_string(actor_kind_by_picture[p])};
  }
  for (int32_t i = 0; i < script_label_count; ++i) {
    LabelKind kind = script_label_kinds[i];
    // Number and state labels get 0 cells and are left out below: a number's value is no cell
    // position, and a state starts with ordinary instructions.
    int32_t cells = kind == LabelKind::Action ? ACTION_DEF_CELLS
                    : kind == LabelKind::Move ? MOVE_DEF_CELLS
                    : kind == LabelKind::Ai   ? AI_DEF_CELLS
                                              : 0;
    const char* word = kind == LabelKind::Action ? "action " : kind == LabelKind::Move ? "move " : "ai ";
    if (cells > 0) spans[static_cast<int32_t>(script_label_values[i])] = {cells, word + std::string(script_label_names[i])};
  }
  return spans;
}

// Here emplace keeps the first label when two states share a start cell, unlike the assignment in
// data_spans().
std::map<int32_t, std::string> state_starts() {
  std::map<int32_t, std::string> starts;
  for (int32_t i = 0; i < script_label_count; ++i)
    if (script_label_kinds[i] == LabelKind::State)
      starts.emplace(static_cast<int32_t>(script_label_values[i]), script_label_names[i]);
  return starts;
}

// Cells of the instruction that begins with the keyword.
int32_t instruction_cells(int32_t k) {
  // The length must match what the compiler emitted, since one wrong length shifts the decoding of
  // the cells that follow.
  if (script_keyword_shapes[k].form == KeywordForm::Definition) {
    return k == keyword_index(Keyword::GameStartup) ? 2 : 1;
  }
  return 1 + keyword_code_cells(k);
}

void print_cell(std::FILE* out, int32_t i, const std::string& note) {
  std::fprintf(out, "%5d %12lld %s%s%s\n", i, static_cast<long long>(script_cells[i]),
               script_reference_map[i] ? "R" : "-", note.empty() ? "" : " ", note.c_str());
}

// Keeps each text on one printable line: a tab comes out as \x09 and a quote gains a backslash.
// Bytes are read as unsigned so that 0xe9 prints as \xe9 and is not sign-extended, which also
// keeps the escape within buf.
std::string quoted(const char* text) {
  std::string out = "\"";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    char buf[8];
    if (*p == '\r') out += "\\r";
    else if (*p == '\n') out += "\\n";
    else if (*p == '"' || *p == '\\') out += std::string("\\") + static_cast<char>(*p);
    else if (*p < 32 || *p > 126) std::snprintf(buf, sizeof buf, "\\x%02x", *p), out += buf;
    else out += static_cast<char>(*p);
  }
  return out + "\"";
}

void print_values(std::FILE* out, const char* name, const int32_t* values, int32_t count) {
  std::fprintf(out, "%s", name);
  for (int32_t i = 0; i < count; ++i) std::fprintf(out, " %d", values[i]);
  std::fprintf(out, "\n");
}

}  // namespace

void print_cells(std::FILE* out) {
  int32_t end = script_code_end;
  std::fprintf(out, "cells %d\n", end);
  print_cell(out, 0, "code end");
  std::map<int32_t, DataSpan> spans = data_spans();
  std::map<int32_t, std::string> states = state_starts();
  // The loop header has no step; the inner loop advances i, so a length below 1 would never end.
  for (int32_t i = SCRIPT_CODE_START; i < end;) {
    // Spans are looked up before keywords because a data cell may hold a small number that would
    // pass for a keyword index.
    auto span = spans.find(i);
    int32_t length = 1;
    std::string note;
    if (span != spans.end()) {
      length = span->second.cells;
      note = span->second.note;
    } else {
      ScriptCell k = script_cells[i];
      // Tested on the cell's full value before it is narrowed to an index; other cells print as
      // one-cell "?" entries.
      bool keyword = k >= 0 && k < SCRIPT_KEYWORD_COUNT;
      length = keyword ? instruction_cells(static_cast<int32_t>(k)) : 1;
      note = keyword ? script_keywords[k] : "?";
      auto state = states.find(i);
      if (state != states.end()) note = "state " + state->second + ": " + note;
    }
    // Only the first cell carries the note, and a block that would run past the end is cut there:
    // length 4 at cell 98 with end 100 prints 98 and 99.
    for (int32_t j = 0; j < length && i < end; ++j, ++i) print_cell(out, i, j == 0 ? note : "");
  }
}

void print_labels(std::FILE* out) {
  // Indexed by the label kind's numeric value, so the words must keep the enum's order and a new
  // kind needs its own word.
  static const char* const KINDS[] = {"number", "action", "move", "ai", "state"};
  std::fprintf(out, "labels %d\n", script_label_count);
  for (int32_t i = 0; i < script_label_count; ++i)
    std::fprintf(out, "%5d %-24s %-6s %lld\n", i, script_label_names[i],
                 KINDS[static_cast<int>(script_label_kinds[i])], static_cast<long long>(script_label_values[i]));
}

void print_pictures(std::FILE* out) {
  std::fprintf(out, "pictures\n");
  for (int32_t p = 0; p < MAX_TILES; ++p)
    if (actor_code_by_picture[p] || actor_kind_by_picture[p])
      std::fprintf(out, "picture %d header %lld kind %d\n", p, static_cast<long long>(actor_code_by_picture[p]),
                   actor_kind_by_picture[p]);
}

void print_tables(std::FILE* out) {
  std::fprintf(out, "tables\n");
  for (int32_t v = 0; v < VOLUME_COUNT; ++v)
    if (episode_titles[v][0]) std::fprintf(out, "volume %d %s\n", v, quoted(episode_titles[v]).c_str());
  for (int32_t s = 0; s < SKILL_COUNT; ++s)
    if (skill_titles[s][0]) std::fprintf(out, "skill %d %s\n", s, quoted(skill_titles[s]).c_str());
  // A level is listed when any of its four fields is set, so a par time without a map file still
  // shows.
  for (int32_t l = 0; l < LEVEL_TABLE_SIZE; ++l)
    if (level_map_files[l][0] || level_titles[l][0] || level_par_times[l] || level_maker_times[l])
      std::fprintf(out, "level %d file %s par %d maker %d title %s\n", l, quoted(level_map_files[l]).c_str(),
                   level_par_times[l], level_maker_times[l], quoted(level_titles[l]).c_str());
  for (int32_t q = 0; q < QUOTE_COUNT; ++q)
    if (quote_texts[q][0]) std::fprintf(out, "quote %d %s\n", q, quoted(quote_texts[q]).c_str());
  for (int32_t s = 0; s < SOUND_COUNT; ++s)
    if (sound_file_names[s][0])
      std::fprintf(out, "sound %d %s low %d high %d priority %d flags %d distance %d\n", s,
                   quoted(sound_file_names[s]).c_str(), sound_pitch_low[s], sound_pitch_high[s],
                   sound_priorities[s], sound_flags[s], sound_distance_offsets[s]);
  for (int32_t m = 0; m < MUSIC_TABLE_SIZE; ++m)
    if (music_file_names[m][0]) std::fprintf(out, "music %d %s\n", m, quoted(music_file_names[m]).c_str());
  std::fprintf(out, "startup visibility %d values %d max_health %d start_armor %d respawn_delay %d\n",
               game_settings.default_visibility, startup_values, max_health, start_armor, respawn_delay);
  std::fprintf(out, "startup friction %d gravity %d\n", movement_friction, gravity_constant);
  print_values(out, "startup blast_radii", blast_radii, BLAST_RADIUS_COUNT);
  print_values(out, "startup ammo_limit", ammo_limit, WEAPON_COUNT);
  std::fprintf(out,
               "startup breakable_props %d projectile_bounces %d own_shot_hurts_owner %d dead_body_limit %d "
               "display_mode_2567 %d\n",
               breakable_props, projectile_bounces, own_shot_hurts_owner, dead_body_limit, display_mode_2567);
}

}  // namespace scripttool
