#pragma once
// Files by small integer descriptor, as the game and engine modules use them.
// Descriptors start at 3 and are never handed out twice in one run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolmar {

inline constexpr int32_t FIRST_RUNTIME_FD = 3;

// Open flag word bits.
inline constexpr int32_t RT_ACCESS_MASK = 0x3;
inline constexpr int32_t RT_READ = 0;
inline constexpr int32_t RT_WRITE = 1;
inline constexpr int32_t RT_READ_WRITE = 2;
inline constexpr int32_t RT_APPEND = 0x8;
inline constexpr int32_t RT_CREATE = 0x100;
inline constexpr int32_t RT_TRUNCATE = 0x200;
// With create: fail when the file exists, so that nothing is ever overwritten.
inline constexpr int32_t RT_EXCLUSIVE = 0x400;

struct FileSearchEntry;

// Caller-owned record of a folder search, laid out for the game modules.
struct FileSearchRecord {
  uint8_t reserved[21];
  uint8_t attributes;  // 0x10 folder, 0 file
  uint8_t write_time[6];
  uint32_t size;       // low 32 bits of the entry's size
  char name[256];
  void* search_state;  // remaining entries, owned by the search
};
static_assert(offsetof(FileSearchRecord, attributes) == 21);
static_assert(offsetof(FileSearchRecord, write_time) == 22);
static_assert(offsetof(FileSearchRecord, size) == 28);
static_assert(offsetof(FileSearchRecord, name) == 32);
static_assert(offsetof(FileSearchRecord, search_state) == 288);
// The record stays in memory: its last field is as wide as a pointer.
static_assert(sizeof(FileSearchRecord) == 288 + sizeof(void*));

int32_t rt_open(const char* name, int32_t flags);
int32_t rt_read(int32_t fd, void* buffer, int32_t count);
int32_t rt_write(int32_t fd, const void* buffer, int32_t count);
int32_t rt_seek(int32_t fd, int32_t offset, int32_t whence);
int32_t rt_file_length(int32_t fd);
int32_t rt_close(int32_t fd);
int32_t rt_unlink(const char* name);
bool runtime_file_exists(const char* name);
int32_t close_runtime_file(int32_t fd);
int32_t runtime_file_length(int32_t fd);

// 0 when an entry was stored in the record, 1 when there is none.
int32_t find_first_file(const char* pattern, int32_t attribute_mask, FileSearchRecord* record);
int32_t find_next_file(FileSearchRecord* record);

std::string resolve_runtime_path(const char* name);
bool wildcard_match(const char* pattern, const char* name);

// Text of a NUL-terminated 8-bit name decoded as UTF-8, invalid sequences
// replaced by U+FFFD; a null name is the empty text.
std::string decode_name(const char* name);

}  // namespace tolmar
