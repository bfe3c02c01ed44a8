#pragma once
// Demos: every player's input records from the start of a level, with the
// settings that start the same game again. Recording writes "demo1.dmo";
// playing one back feeds its records into the input ring and runs the
// ordinary ticks, so the game plays out again exactly. The title loop plays
// demo1 .. demo9 in turn (or the file "/d" named) behind the menus. Main
// thread only.
#include <cstdint>
#include <cstdio>
#include <string>

#include "actors/game_settings.h"
#include "actors/input_record.h"

namespace tolmar {

inline constexpr uint8_t DEMO_FORMAT_VERSION = 116;
// Input records a batch holds at most.
inline constexpr int32_t DEMO_BATCH_INPUTS = 2520;
inline constexpr int32_t DEMO_HEADER_BYTES = 674;  // before the players' aiming bytes
inline constexpr int32_t DEMO_INPUT_BYTES = 12;

// A demo header as read, checked before any setting changes.
struct DemoHeader {
  uint32_t inputs = 0;
  uint8_t version = 0, episode = 0, level = 0, skill = 0, game_mode = 0, friendly_fire = 0;
  uint16_t player_count = 0, no_enemies = 0;
  int32_t enemy_respawn = 0, item_respawn = 0, inventory_respawn = 0, computer_opponents = 0, always_run = 0;
  char names[SETTINGS_PLAYER_ROWS][PLAYER_NAME_SIZE] = {};
  char map_name[SETTINGS_TEXT_SIZE] = {};
  uint8_t aiming[MAX_PLAYERS] = {};
};

// Reads the header (and the players' aiming bytes) from a group-file
// handle: empty when it can be played, else why not (version, player count
// 1..16, strings terminated, the map a plain file name, the record count).
std::string read_demo_header(int32_t handle, DemoHeader& header);

extern InputRecord demo_buffer[DEMO_BATCH_INPUTS];
// Records recorded so far.
extern int32_t demo_input_total;
// The file being recorded, null when none.
extern std::FILE* demo_file;
// The group-file handle of the demo being played, -1 for none.
extern int32_t demo_read_handle;
// The next demo to play, 1..9.
extern uint8_t demo_number;

// At a level start while recording is asked for.
void open_demo_for_recording();
// After the tick's inputs are taken.
void record_demo_inputs();
// Writes what is buffered and the record count; nothing unless recording.
void close_demo_recording();
void close_demo_playback();
// Opens demo n (0..10; 10 is "demox.dmo", 1 the "/d" file when one was
// named) and starts its game: 1, or 0 when it cannot be played (missing, a
// header that is damaged or names no level of this game's data, damaged
// records found before), with a log line for a refused header.
int32_t open_demo_for_playback(int32_t number);
// 0 when a game was started (or the program is to quit), 1 when a demo
// ended without the menus open.
int32_t play_demos();

// With no demo to play: the screen fades to black, the border and the menus
// are drawn under the base palette, and it fades back.
void show_menus_without_demo();
// Escape during the title loop's demos: menu page 0 opens on its
// remembered row over the demo, with the next sound of the menus' list.
void open_title_menu_on_escape();

// One frame of the title loop's menus: the message entry while it is open
// (closing it returns to the menus), else the menus, and with more than one
// player the SendMessage key opens the entry.
void title_menus_or_message();

// The records one batch of the player count holds: a whole number of ticks.
int32_t demo_batch_capacity(int32_t player_count);
// Reads the next batch of `count` records (whole ticks) of the demo being
// played; false at a damaged or missing batch.
bool read_demo_batch(InputRecord* records, int32_t count);
// The demo being played has damaged records: the log says so, once, and
// the demo is not opened again in this run. The caller ends its playback.
void set_aside_damaged_demo();

}  // namespace tolmar
