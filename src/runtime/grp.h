#pragma once
// Group archives: the game data file and the archives the command line adds.
// Two readers: the group layer (64 small handles, loose files first) and
// GroupArchive, a whole archive loaded in memory.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "result.h"

namespace tolmar {

inline constexpr char GROUP_MAGIC[] = "Orlendmagrav";
inline constexpr int GROUP_MAGIC_LENGTH = 12;
inline constexpr int MAX_GROUP_ARCHIVES = 4;
inline constexpr int MAX_GROUP_HANDLES = 64;
inline constexpr uint8_t LOOSE_FILE_ARCHIVE = 255;

// Group layer state, fixed tables for the whole run.
extern int32_t group_archive_count;
extern int32_t group_archive_fds[MAX_GROUP_ARCHIVES];
extern int32_t group_archive_member_counts[MAX_GROUP_ARCHIVES];
extern uint8_t* group_archive_directories[MAX_GROUP_ARCHIVES];
extern uint32_t* group_archive_offsets[MAX_GROUP_ARCHIVES];
extern uint32_t group_archive_positions[MAX_GROUP_ARCHIVES];
extern int32_t group_handles[MAX_GROUP_HANDLES];
extern uint8_t group_handle_archive[MAX_GROUP_HANDLES];
extern uint32_t group_handle_positions[MAX_GROUP_HANDLES];

int32_t group_add_archive(const char* file_name);
int32_t group_open_file(const char* file_name, uint8_t archives_only);
int32_t group_read(int32_t handle, void* buffer, int32_t count);
int32_t group_seek(int32_t handle, int32_t offset, int32_t whence);
int32_t group_file_length(int32_t handle);
void group_close_file(int32_t handle);
void group_close_archives();

struct GroupArchive {
  struct Member {
    uint64_t offset;
    uint64_t size;
  };
  std::vector<uint8_t> bytes;
  std::vector<std::string> names;  // upper-cased, directory order, duplicates kept
  std::unordered_map<std::string, Member> index;
};

Result<GroupArchive> open_group_archive(const std::string& path);
// Parses an archive already in memory (the bytes are taken over).
Result<GroupArchive> parse_group_archive(std::vector<uint8_t> bytes);
std::optional<std::span<const uint8_t>> group_archive_lookup(const GroupArchive& archive,
                                                             const std::string& name);
// True when the bytes begin with the archive magic.
bool has_group_magic(std::span<const uint8_t> head);

}  // namespace tolmar
