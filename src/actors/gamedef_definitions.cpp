// The definition keywords: level, volume, skill, quote, sound and music
// definitions and the start-up values. Their texts are read character by
// character from the script, not as tokens; every number is checked against
// its table before anything is stored.
#include <cstdio>
#include <cstring>

#include "game_settings.h"
#include "gamedef_lexer.h"
#include "gamedef_tables.h"
#include "keywords.h"

namespace tolmar {

// These tables hold what the definition keywords read. clear_definition_tables empties them before
// each compile, then compile_definition_keyword fills them one definition at a time. Map file, par
// time, maker time and title share one index, volume * LEVELS_PER_VOLUME + level. A definition
// with a bad number is still read to its end, so the compiler continues at the right spot, but is
// not stored.
char level_map_files[LEVEL_TABLE_SIZE][LEVEL_FILE_BYTES] = {};
int32_t level_par_times[LEVEL_TABLE_SIZE] = {};
int32_t level_maker_times[LEVEL_TABLE_SIZE] = {};
char level_titles[LEVEL_TABLE_SIZE][TITLE_BYTES] = {};
char episode_titles[VOLUME_COUNT][TITLE_BYTES] = {};
char skill_titles[SKILL_COUNT][TITLE_BYTES] = {};
char quote_texts[QUOTE_COUNT][QUOTE_BYTES] = {};
// The sound tables run in parallel, indexed by sound number. define_sound fills a row only when
// both number and file name are accepted.
char sound_file_names[SOUND_COUNT][SOUND_FILE_BYTES] = {};
int16_t sound_pitch_low[SOUND_COUNT] = {};
int16_t sound_pitch_high[SOUND_COUNT] = {};
uint8_t sound_priorities[SOUND_COUNT] = {};
uint8_t sound_flags[SOUND_COUNT] = {};
int16_t sound_distance_offsets[SOUND_COUNT] = {};
char music_file_names[MUSIC_TABLE_SIZE][MUSIC_FILE_BYTES] = {};

// The start values of the rule values that are not 0.
constexpr int32_t START_RESPAWN_DELAY = 768;
constexpr int32_t START_MOVEMENT_FRICTION = 52224;
constexpr int32_t START_PROJECTILE_BOUNCES = 3;
constexpr int16_t START_DEAD_BODY_LIMIT = 64;

int32_t startup_values = 0;
int32_t max_health = 0;
int32_t start_armor = 0;
// Starts at the same value that clear_definition_tables restores; the two must stay in step.
int32_t respawn_delay = START_RESPAWN_DELAY;
int32_t movement_friction = START_MOVEMENT_FRICTION;
int32_t gravity_constant = 0;
int32_t blast_radii[BLAST_RADIUS_COUNT] = {};
int32_t ammo_limit[WEAPON_COUNT] = {};
uint8_t breakable_props = 0;
int32_t projectile_bounces = START_PROJECTILE_BOUNCES;
uint8_t own_shot_hurts_owner = 0;
int16_t dead_body_limit = START_DEAD_BODY_LIMIT;
uint8_t display_mode_2567 = 0;

namespace {

constexpr int32_t TITLE_LIMIT = TITLE_BYTES - 1;       // characters copied before the error
constexpr int32_t SOUND_NAME_LIMIT = SOUND_FILE_BYTES - 1;
constexpr int32_t MUSIC_NAME_LIMIT = MUSIC_FILE_BYTES - 1;

// Narrowing keeps the low bits and reports nothing: low8 turns 300 into 44, and low32 turns
// 4294967297 into 1.
int32_t low32(ScriptCell v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
int16_t low16(ScriptCell v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
uint8_t low8(ScriptCell v) { return static_cast<uint8_t>(v); }

// Changes ASCII letters only; other characters pass through unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The end of the text counts as a line end, so the loops built on this cannot run past the text.
// The line feed itself is not consumed.
bool line_ends_here() { return at_script_end() || script_char() == '\n'; }

// Compares the full 64-bit value before any narrowing, so 4294967296 is not mistaken for 0.
bool in_range(ScriptCell v, int32_t count) { return v >= 0 && v < count; }

// A value that must index a table; the error names the table's range.
bool check_number(ScriptCell v, int32_t count, const char* what) {
  if (in_range(v, count)) return true;
  script_error("%s number %lld is out of range (0 to %d).", what, static_cast<long long>(v), count - 1);
  return false;
}

// The copy has no bound of its own: `text` must already fit the field, which the callers ensure
// with a local buffer of the field's size. With `store` false the field keeps its content.
void store_text(char* field, const char* text, bool store) {
  if (store) std::strcpy(field, text);
}

// The rest of the line, upper-cased, without its last character (the
// carriage return of the line end). A title of 32 characters or more is an
// error and keeps 31.
void read_title(char* field, const char* what, bool store) {
  char title[TITLE_BYTES] = {};
  int32_t n = 0;
  while (!line_ends_here()) {
    title[n++] = upper(script_char());
    script_source_text++;
    if (n == TITLE_LIMIT) {
      script_error("%s name exceeds character size limit of %d.", what, TITLE_LIMIT);
      // The rest of the line is skipped, or its words would be compiled as keywords.
      skip_to_line_feed();
      title[TITLE_LIMIT - 1] = '\0';
      store_text(field, title, store);
      return;
    }
  }
  // Reading stops at the line feed, so the last character taken is the carriage return, and the
  // terminator replaces it. An empty line gives an empty title.
  title[n > 0 ? n - 1 : 0] = '\0';
  store_text(field, title, store);
}

// A time written MM?SS, in 26ths of a second. The digits are not checked;
// characters past the line's end count as '0'.
int32_t read_time() {
  // Five characters are taken by position; the third is the separator and may be anything. "01:45"
  // gives 1 minute and 45 seconds, so 26 * 105 = 2730.
  int32_t c[5];
  for (int32_t& d : c) {
    // The cursor stays at the line end, so a short time does not eat into the next line.
    if (line_ends_here()) {
      d = '0';
      continue;
    }
    d = static_cast<signed char>(script_char());
    script_source_text++;
  }
  int32_t minutes = 10 * (c[0] - '0') + (c[1] - '0');
  int32_t seconds = 10 * (c[3] - '0') + (c[4] - '0');
  return 26 * (60 * minutes + seconds);
}

// The level's map file name: up to a blank or the line's end; 128 characters
// or more is an error and keeps 127.
void read_level_file(char* name) {
  int32_t n = 0;
  while (!line_ends_here() && script_char() != ' ') {
    name[n++] = script_char();
    script_source_text++;
    // The buffer is full at this point. The remainder of the name is skipped so that the par time
    // is read from the right place, and `n` steps back to make room for the terminator.
    if (n == LEVEL_FILE_BYTES) {
      script_error("Level file name exceeds character size limit of %d.", LEVEL_FILE_BYTES);
      while (!line_ends_here() && script_char() != ' ') script_source_text++;
      n = LEVEL_FILE_BYTES - 1;
      break;
    }
  }
  name[n] = '\0';
}

void define_level_name() {
  ScriptCell volume = read_script_value();
  ScriptCell level = read_script_value();
  // A bad volume ends the test, so the level number is then not checked and one error is printed.
  bool store = check_number(volume, VOLUME_COUNT, "Volume") && check_number(level, LEVELS_PER_VOLUME, "Level");
  // The 0 only keeps the array expressions below valid when nothing is to be stored; row 0 is not
  // written in that case.
  int32_t index = store ? static_cast<int32_t>(volume * LEVELS_PER_VOLUME + level) : 0;
  skip_script_blanks();
  char file[LEVEL_FILE_BYTES];
  read_level_file(file);
  // A refused name also keeps the times and the title from being stored, although they are still
  // read.
  if (store && !is_plain_file_name(file)) {
    script_error("Level file name '%s' is not a plain file name.", file);
    store = false;
  }
  store_text(level_map_files[index], file, store);
  skip_script_blanks();
  int32_t par = read_time();
  skip_script_blanks();
  int32_t maker = read_time();
  if (store) level_par_times[index] = par, level_maker_times[index] = maker;
  skip_script_blanks();
  // The title is optional. Without one the row keeps what it had, which is empty after the
  // clearing unless an earlier definition set it.
  if (!line_ends_here()) read_title(level_titles[index], "Level", store);
}

// Serves volume and skill titles alike; `count` must be the number of rows in `titles`, since it
// is the only bound on the index.
void define_titled(char (*titles)[TITLE_BYTES], int32_t count, const char* what) {
  ScriptCell n = read_script_value();
  bool store = check_number(n, count, what);
  skip_script_blanks();
  read_title(titles[store ? n : 0], what, store);
}

void define_quote() {
  ScriptCell n = read_script_value();
  // A bad number does not end the definition: the text is still read to the line's end and then
  // dropped.
  bool store = in_range(n, QUOTE_COUNT);
  if (!store) script_error("Quote amount exceeds limit of %d characters.", QUOTE_COUNT);
  skip_script_blanks();
  char text[QUOTE_BYTES] = {};
  int32_t length = 0;
  // Unlike a title, a quote keeps its letter case and its last character.
  while (!line_ends_here()) {
    text[length++] = script_char();
    script_source_text++;
    // The buffer is full, so the last character read gives way to the terminator.
    if (length == QUOTE_BYTES) {
      script_error("Quote exceeds character size limit of %d.", QUOTE_BYTES);
      skip_to_line_feed();
      length = QUOTE_BYTES - 1;
      break;
    }
  }
  text[length] = '\0';
  store_text(quote_texts[store ? n : 0], text, store);
}

// The sound's file name runs to the next blank, across line ends; 13
// characters are reported (the name printed first) and kept.
void read_sound_file(char* name) {
  int32_t n = 0;
  while (!at_script_end() && script_char() != ' ') {
    name[n++] = script_char();
    // The name may run across line ends, so the cursor moves by the call that keeps the line
    // number right, not by a plain increment.
    advance_script_char();
    // Stopping at SOUND_NAME_LIMIT leaves exactly one byte for the terminator.
    if (n == SOUND_NAME_LIMIT) {
      name[n] = '\0';
      std::printf("%s\n", name);
      script_error("Sound filename exceeded limit of %d characters.", SOUND_NAME_LIMIT);
      while (!at_script_end() && script_char() != ' ') advance_script_char();
      return;
    }
  }
  name[n] = '\0';
}

void define_sound() {
  ScriptCell n = read_script_value();
  bool store = in_range(n, SOUND_COUNT);
  if (!store) script_error("Exceeded sound limit of %d.", SOUND_COUNT);
  skip_script_blanks();
  char file[SOUND_FILE_BYTES];
  read_sound_file(file);
  if (store && !is_plain_file_name(file)) {
    script_error("Sound file name '%s' is not a plain file name.", file);
    store = false;
  }
  // The five numbers are read in the script's order, and before the test of `store`, so that those
  // of a refused sound are not left behind to be taken for keywords.
  ScriptCell low = read_script_value(), high = read_script_value(), priority = read_script_value();
  ScriptCell flags = read_script_value(), offset = read_script_value();
  if (!store) return;
  std::strcpy(sound_file_names[n], file);
  sound_pitch_low[n] = low16(low);
  sound_pitch_high[n] = low16(high);
  sound_priorities[n] = low8(priority);
  sound_flags[n] = low8(flags);
  sound_distance_offsets[n] = low16(offset);
}

void define_music() {
  ScriptCell volume = read_script_value();
  // Volume numbers run from 0 to MUSIC_MAX_VOLUME inclusive, hence the + 1.
  bool store = check_number(volume, MUSIC_MAX_VOLUME + 1, "Music volume");
  // Volume 0 fills the table from its start. Volume 1 begins at MUSIC_FIRST_LEVEL_SONG, and each
  // further volume begins LEVELS_PER_VOLUME entries later.
  int32_t first = !store || volume == 0 ? 0 : MUSIC_FIRST_LEVEL_SONG + LEVELS_PER_VOLUME * static_cast<int32_t>(volume - 1);
  for (int32_t i = 0; i < LEVELS_PER_VOLUME && !keyword_next(); ++i) {
    skip_to_token_char();
    int32_t length = copy_script_token();
    skip_script_token(length);
    // The token is already consumed, and a skipped name still uses up its position, so the names
    // behind it keep their own entries.
    if (!store || script_overflowed) continue;
    if (!is_plain_file_name(script_token)) {
      script_error("Music file name '%s' is not a plain file name.", script_token);
      continue;
    }
    // A longer name is cut to the field.
    std::snprintf(music_file_names[first + i], MUSIC_FILE_BYTES, "%.*s", MUSIC_NAME_LIMIT, script_token);
  }
}

// A value's position in the script alone decides where it goes, so adding or removing one means
// renumbering the indexes that follow.
void store_startup_values(const ScriptCell (&v)[GAMESTARTUP_VALUE_COUNT]) {
  game_settings.default_visibility = low32(v[0]);
  startup_values = low32(v[1]);
  max_health = low32(v[2]);
  start_armor = low32(v[3]);
  respawn_delay = low32(v[5]);
  movement_friction = low32(v[6]);
  gravity_constant = low32(v[7]);
  for (int32_t i = 0; i < BLAST_RADIUS_COUNT; ++i) blast_radii[i] = low32(v[8 + i]);
  // Weapons 1 to 9 take v[15] to v[23], and v[24] goes to weapon 11. Entries not named here keep
  // the 0 from the clearing.
  for (int32_t weapon = 1; weapon <= 9; ++weapon) ammo_limit[weapon] = low32(v[14 + weapon]);
  ammo_limit[11] = low32(v[24]);
  breakable_props = low8(v[25]);
  projectile_bounces = low32(v[26]);
  own_shot_hurts_owner = low8(v[27]);
  ScriptCell bodies = v[28];
  // Limited before narrowing to 16 bits: -5 becomes 0, and 65536 becomes the maximum instead of
  // wrapping to 0.
  dead_body_limit = static_cast<int16_t>(bodies > DEAD_BODY_LIMIT_MAX ? DEAD_BODY_LIMIT_MAX : bodies < 0 ? 0 : bodies);
  display_mode_2567 = low8(v[29]);
}

// The keyword cell and the last value stay in the code (two cells, never run).
void define_startup_values() {
  ScriptCell values[GAMESTARTUP_VALUE_COUNT] = {};
  LabelKind last_kind;
  // The number of values is fixed and the loop does not look for the next keyword, so the script
  // must supply them all.
  for (int32_t i = 0; i < GAMESTARTUP_VALUE_COUNT - 1; ++i) values[i] = read_script_value();
  // The last value is read together with its kind because it alone is also written as a cell,
  // which needs to know whether it is a reference.
  take_script_value(&values[GAMESTARTUP_VALUE_COUNT - 1], &last_kind);
  emit_script_cell(values[GAMESTARTUP_VALUE_COUNT - 1], last_kind != LabelKind::Number);
  store_startup_values(values);
}

}  // namespace

// Without this a second compile, such as the one after switching to the archive's copies, would
// keep entries that its own script does not define.
void clear_definition_tables() {
  std::memset(level_map_files, 0, sizeof level_map_files);
  std::memset(level_par_times, 0, sizeof level_par_times);
  std::memset(level_maker_times, 0, sizeof level_maker_times);
  std::memset(level_titles, 0, sizeof level_titles);
  std::memset(episode_titles, 0, sizeof episode_titles);
  std::memset(skill_titles, 0, sizeof skill_titles);
  std::memset(quote_texts, 0, sizeof quote_texts);
  std::memset(sound_file_names, 0, sizeof sound_file_names);
  std::memset(sound_pitch_low, 0, sizeof sound_pitch_low);
  std::memset(sound_pitch_high, 0, sizeof sound_pitch_high);
  std::memset(sound_priorities, 0, sizeof sound_priorities);
  std::memset(sound_flags, 0, sizeof sound_flags);
  std::memset(sound_distance_offsets, 0, sizeof sound_distance_offsets);
  std::memset(music_file_names, 0, sizeof music_file_names);
  std::memset(blast_radii, 0, sizeof blast_radii);
  std::memset(ammo_limit, 0, sizeof ammo_limit);
  game_settings.default_visibility = 0;
  startup_values = max_health = start_armor = gravity_constant = 0;
  // These values do not start at 0, so they are set one by one; a script without the start-up
  // keyword runs with them.
  respawn_delay = START_RESPAWN_DELAY;
  movement_friction = START_MOVEMENT_FRICTION;
  projectile_bounces = START_PROJECTILE_BOUNCES;
  dead_body_limit = START_DEAD_BODY_LIMIT;
  breakable_props = own_shot_hurts_owner = display_mode_2567 = 0;
}

void compile_definition_keyword(int32_t keyword) {
  Keyword k = static_cast<Keyword>(keyword);
  // Definitions fill tables and leave no code, so the cell already written for the keyword is
  // taken back before the arguments are read.
  if (k != Keyword::GameStartup) remove_last_script_cell();
  switch (k) {
    case Keyword::DefineLevelName: define_level_name(); break;
    case Keyword::DefineVolumeName: define_titled(episode_titles, VOLUME_COUNT, "Volume"); break;
    case Keyword::DefineSkillName: define_titled(skill_titles, SKILL_COUNT, "Skill"); break;
    case Keyword::DefineQuote: define_quote(); break;
    case Keyword::DefineSound: define_sound(); break;
    case Keyword::Music: define_music(); break;
    // Whatever follows on the line is ignored.
    case Keyword::BetaName: skip_to_line_feed(); break;
    case Keyword::GameStartup: define_startup_values(); break;
    default: break;
  }
}

}  // namespace tolmar
