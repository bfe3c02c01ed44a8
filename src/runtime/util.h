#pragma once
// Small services the game and engine modules are written against: memory
// and file calls that succeed or end the program, the fatal exit with the
// game's shutdown hook, the argument search, text and number helpers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolmar {

// The game's argument vector: program name first, a null pointer last.
extern int32_t c_argc;
extern char** c_argv;

// Set by the menus when the next start should open the setup pages.
extern uint8_t SETUP_RELAUNCH;

// How the process ends, as the relaunch at exit and the user see it: in
// order (the default), in error (exit code not 0), or after only giving the
// information asked for on the command line (the help, the version).
enum class ProcessEnd : uint8_t { Orderly, Error, Information };
// Set by the game once its frame loop (play or a demo) runs. A start that
// fails before that would fail again in the relaunched copy, so it is not
// relaunched.
extern uint8_t PLAY_STARTED;
// Where the end's text goes besides standard error: the platform installs
// the message box for a desktop user here.
using ProcessEndNotice = void (*)(ProcessEnd end, const std::string& text);
void set_process_end_notice(ProcessEndNotice notice);
// Records how the process ends and hands the text to the installed notice.
// The caller has written the text to standard error (or the log) already
// and ends the process next.
void announce_process_end(ProcessEnd end, const std::string& text);
ProcessEnd process_end();

inline constexpr int32_t HEAP_BUDGET_BYTES = 0x4000000;

void* SafeMalloc(int32_t size);
void* SafeRealloc(void** block, int32_t size);
void free_runtime_block(void* block);
int32_t SafeOpenRead(const char* name);
int32_t SafeOpenWrite(const char* name);
int32_t SafeOpenAppend(const char* name);
void SafeRead(int32_t fd, void* buffer, int32_t count);
void SafeWrite(int32_t fd, const void* buffer, int32_t count);

void set_exit_hook(void (*hook)());
[[noreturn]] void fatal_exit(const char* message);

// The game installs its exit routine here (it never returns). The requests
// end the game through it with the text " "; with no game running they end
// the process with code 0.
using GameExitRoutine = void (*)(const char* message);
void set_game_exit_routine(GameExitRoutine routine);
[[noreturn]] void request_game_exit();
// Sets SETUP_RELAUNCH first, so the next start opens the setup pages.
[[noreturn]] void request_setup_relaunch();

int32_t find_command_line_switch(const char* name);

int32_t approx_distance_2d(int32_t dx, int32_t dy);
int32_t approx_distance_3d(int32_t dx, int32_t dy, int32_t dz);

int32_t from_little_endian_32(int32_t value);
int32_t from_little_endian_16(int32_t value);
int32_t from_big_endian_32(int32_t value);
int32_t from_big_endian_16(int32_t value);

int32_t parse_hex_text(const char* text);
int32_t parse_number_text(const char* text);
std::string format_integer_radix(int64_t value, int32_t radix);
char* integer_to_text(int32_t value, char* buffer, int32_t radix);

int32_t compare_text_ignoring_case(const char* a, const char* b);
int32_t compare_prefix_ignoring_case(const char* a, const char* b, int32_t n);
int32_t text_sign(int32_t value);
char* text_to_lower(char* text);
char* text_to_upper(char* text);

int32_t available_heap_bytes();

// An instant of the monotonic clock.
struct FrameTimeStamp {
  uint64_t seconds = 0;
  uint32_t nanoseconds = 0;  // below 1,000,000,000
};

// A walk over a circular queue of time stamps, oldest first: the stretch from
// the head to the end of the storage, then the one from its start.
struct FrameTimeCursor {
  std::span<const FrameTimeStamp> first;
  std::span<const FrameTimeStamp> second;
  size_t first_position = 0;
  size_t second_position = 0;
};

// The cursor over `length` entries of `storage` from `head` on, wrapping.
FrameTimeCursor frame_time_cursor(std::span<const FrameTimeStamp> storage, size_t head, size_t length);

// The next entry at most one second older than `present` (a later entry
// counts as no age), or none; the cursor moves past what it looked at.
std::optional<FrameTimeStamp> find_frame_time_within_second(FrameTimeCursor& cursor, FrameTimeStamp present);

// The overlay font's glyphs are tiles 2822..2915, one per character 33..126.
inline constexpr uint32_t FONT_GLYPH_TILE_OFFSET = 2789;

// Appends the character's glyph: a copy of its tile's width, height and
// pixels, or an empty glyph for a character without a tile. Exactly one glyph
// per call, so the list stays aligned with the characters given.
template <class Tile, class Glyph>
void append_font_glyph(uint32_t character, std::span<const Tile> tiles, std::vector<Glyph>& glyphs) {
  Glyph glyph{};
  glyph.width = 0;
  glyph.height = 0;
  glyph.pixels.clear();
  if (character >= 33 && character <= 126 && character + FONT_GLYPH_TILE_OFFSET < tiles.size()) {
    const Tile& tile = tiles[character + FONT_GLYPH_TILE_OFFSET];
    glyph.width = tile.width;
    glyph.height = tile.height;
    glyph.pixels.assign(tile.pixels.begin(), tile.pixels.end());
  }
  glyphs.push_back(std::move(glyph));
}

}  // namespace tolmar
