#pragma once
// Small services the game and engine modules are written against: memory
// and file calls that succeed or end the program, the fatal exit with the
// game's shutdown hook, the argument search, text and number helpers.
#include <cstdint>
#include <string>

namespace tolmar {

// The game's argument vector: program name first, a null pointer last.
extern int32_t c_argc;
extern char** c_argv;

// Set by the menus when the next start should open the setup pages.
extern uint8_t SETUP_RELAUNCH;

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

}  // namespace tolmar
