#pragma once
// Configuration scripts: INI-style texts held as ordered sections of ordered
// "key = value" entries, reached by integer handles. Comments, blank lines and
// lines of other shapes are dropped when a text is parsed. Names are matched
// with only the ASCII letters folded. Main thread only.
//
// A handle that is not open makes every call answer 0, null or 1 (for the
// number reads) and change nothing. Null names and texts count as empty.
#include <cstdint>

namespace tolmar {

int32_t ini_new();
// -1 when the file cannot be read. The path is used as given.
int32_t ini_open_file(const char* path);
int32_t ini_from_text(const char* text, int32_t length);
void ini_release(int32_t handle);
// Rebuilds the text from sections and entries and replaces the file; a
// failure is printed on standard error.
void ini_store_file(int32_t handle, const char* path);

int32_t ini_count_sections(int32_t handle);
const char* ini_section_at(int32_t handle, int32_t index);
int32_t ini_count_entries(int32_t handle, const char* section);
const char* ini_entry_key_at(int32_t handle, const char* section, int32_t index);

// The whole value, valid until the next raw read on the script or its release.
const char* ini_read_raw(int32_t handle, const char* section, const char* key);
// The first word (and the second) of the value, cut to the destination's
// size and always terminated; a missing entry leaves the destinations alone.
void ini_read_text(int32_t handle, const char* section, const char* key, char* destination,
                   int32_t destination_size);
void ini_read_two_texts(int32_t handle, const char* section, const char* key, char* destination1,
                        int32_t destination1_size, char* destination2, int32_t destination2_size);
// 0 and the number stored, or 1 and nothing stored.
int32_t ini_read_int(int32_t handle, const char* section, const char* key, int32_t* destination);
// The flag (0 or 1) stored and returned, or ini_read_int's failure.
int32_t ini_read_flag(int32_t handle, const char* section, const char* key, int32_t* destination);

void ini_write_int(int32_t handle, const char* section, const char* key, int32_t value,
                   int32_t hex);
void ini_write_flag(int32_t handle, const char* section, const char* key, int32_t flag);
void ini_write_text(int32_t handle, const char* section, const char* key, const char* text);
void ini_write_two_texts(int32_t handle, const char* section, const char* key, const char* text1,
                         const char* text2);
void ini_write_raw(int32_t handle, const char* section, const char* key, const char* text);
void ini_add_section(int32_t handle, const char* name);

}  // namespace tolmar
