#pragma once
// The tables that the script's definition keywords fill: levels, episode and
// skill names, quotes, sound definitions, songs, and the rule values of
// 'gamestartup'. They live here, beside the compiler that fills them, so that
// the game flow, the view and the sound module (all above this folder) read
// them from one place. Zero at start except where noted; every compile starts
// from those values.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t VOLUME_COUNT = 4;
inline constexpr int32_t LEVELS_PER_VOLUME = 11;
inline constexpr int32_t LEVEL_TABLE_SIZE = VOLUME_COUNT * LEVELS_PER_VOLUME;
inline constexpr int32_t LEVEL_FILE_BYTES = 128;
inline constexpr int32_t TITLE_BYTES = 33;
inline constexpr int32_t SKILL_COUNT = 5;
inline constexpr int32_t QUOTE_COUNT = 192;
inline constexpr int32_t QUOTE_BYTES = 64;
inline constexpr int32_t SOUND_COUNT = 450;
inline constexpr int32_t SOUND_FILE_BYTES = 14;
inline constexpr int32_t MUSIC_TABLE_SIZE = 48;
inline constexpr int32_t MUSIC_FILE_BYTES = 13;
// Songs of volume 0 (title and front screens) come first; volume v >= 1
// starts at entry MUSIC_FIRST_LEVEL_SONG + 11 x (v - 1).
inline constexpr int32_t MUSIC_FRONT_SONGS = 4;
inline constexpr int32_t MUSIC_FIRST_LEVEL_SONG = 4;
inline constexpr int32_t MUSIC_MAX_VOLUME = 4;
inline constexpr int32_t WEAPON_COUNT = 12;  // weapon numbers 0..11
inline constexpr int32_t BLAST_RADIUS_COUNT = 7;
inline constexpr int32_t GAMESTARTUP_VALUE_COUNT = 30;
inline constexpr int32_t DEAD_BODY_LIMIT_MAX = 1024;

// Levels, index volume x 11 + level. Times are in 26ths of a second.
extern char level_map_files[LEVEL_TABLE_SIZE][LEVEL_FILE_BYTES];
extern int32_t level_par_times[LEVEL_TABLE_SIZE];
extern int32_t level_maker_times[LEVEL_TABLE_SIZE];
extern char level_titles[LEVEL_TABLE_SIZE][TITLE_BYTES];
extern char episode_titles[VOLUME_COUNT][TITLE_BYTES];
extern char skill_titles[SKILL_COUNT][TITLE_BYTES];

// Quote texts keep the carriage return that ended their line.
extern char quote_texts[QUOTE_COUNT][QUOTE_BYTES];

// Sound definitions; their meaning belongs to the sound module.
extern char sound_file_names[SOUND_COUNT][SOUND_FILE_BYTES];
extern int16_t sound_pitch_low[SOUND_COUNT];
extern int16_t sound_pitch_high[SOUND_COUNT];
extern uint8_t sound_priorities[SOUND_COUNT];
extern uint8_t sound_flags[SOUND_COUNT];
extern int16_t sound_distance_offsets[SOUND_COUNT];

extern char music_file_names[MUSIC_TABLE_SIZE][MUSIC_FILE_BYTES];

// The rule values of 'gamestartup' (value 0, the players' default visibility,
// goes to the game settings through the visibility seam; value 4 is read and
// not used).
extern int32_t startup_values;      // 1: strength and damage of several spawned objects
extern int32_t max_health;          // 2
extern int32_t start_armor;         // 3
extern int32_t respawn_delay;       // 5: 768 at start
extern int32_t movement_friction;   // 6: 16.16, 52224 at start
extern int32_t gravity_constant;    // 7
extern int32_t blast_radii[BLAST_RADIUS_COUNT];  // 8..14
extern int32_t ammo_limit[WEAPON_COUNT];         // 15..23 weapons 1..9, 24 weapon 11
extern uint8_t breakable_props;     // 25
extern int32_t projectile_bounces;  // 26: 3 at start
extern uint8_t own_shot_hurts_owner;  // 27
extern int16_t dead_body_limit;     // 28: clamped to 0..1024, 64 at start
extern uint8_t display_mode_2567;   // 29

// Puts every table above back to its start value. A compile begins with it,
// so that a script refused for the archive's copies leaves nothing behind.
void clear_definition_tables();

// Fills the tables of one definition keyword whose cell the compiler has
// just read (and removed); reads its arguments from the script text.
void compile_definition_keyword(int32_t keyword);

}  // namespace tolmar
