// The group layer: the game's second file system over loose files and the
// members of up to four open archives.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bytes.h"
#include "grp.h"
#include "rt.h"
#include "util.h"

namespace tolmar {

// Slots in use, counting one whose file could not be opened, so code walking the slots also tests
// the descriptor.
int32_t group_archive_count = 0;
int32_t group_archive_fds[MAX_GROUP_ARCHIVES] = {-1, -1, -1, -1};
int32_t group_archive_member_counts[MAX_GROUP_ARCHIVES] = {};
uint8_t* group_archive_directories[MAX_GROUP_ARCHIVES] = {};
// Running sums of member sizes, counted from the first body, with one extra entry for the end:
// sizes 10, 20 and 5 give 0, 10, 30, 35, so member i spans offsets[i] to offsets[i + 1].
uint32_t* group_archive_offsets[MAX_GROUP_ARCHIVES] = {};
// Where each archive's descriptor stands, counted from the first body; handles on one archive
// share that descriptor, so group_read compares before it seeks.
uint32_t group_archive_positions[MAX_GROUP_ARCHIVES] = {};
// -1 marks a free handle; otherwise this is a loose file's descriptor, or a member's index in its
// archive's directory, as group_handle_archive tells.
int32_t group_handles[MAX_GROUP_HANDLES] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
uint8_t group_handle_archive[MAX_GROUP_HANDLES] = {};
uint32_t group_handle_positions[MAX_GROUP_HANDLES] = {};

namespace {

constexpr int DIRECTORY_ENTRY_SIZE = 16;
constexpr int GROUP_NAME_LENGTH = 12;

[[noreturn]] void group_fatal(const char* message) {
  std::fputs(message, stdout);
  std::fflush(stdout);
  announce_process_end(ProcessEnd::Error, message);
  std::exit(1);
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool valid_handle(int32_t handle) {
  return handle >= 0 && handle < MAX_GROUP_HANDLES && group_handles[handle] != -1;
}

bool is_member(int32_t handle) { return group_handle_archive[handle] != LOOSE_FILE_ARCHIVE; }

// Refuses an archive whose directory or members do not lie inside the file.
int32_t refuse_archive(int32_t slot, const char* name, const char* why) {
  // The caller has freed its own arrays, none yet published in the slot, and the count was not
  // raised, so the next archive added takes this slot.
  std::fprintf(stderr, "Group file %s refused: %s\n", name ? name : "", why);
  rt_close(group_archive_fds[slot]);
  group_archive_fds[slot] = -1;
  return -1;
}

void release_slot_tables(int32_t slot) {
  delete[] group_archive_directories[slot];
  delete[] group_archive_offsets[slot];
  group_archive_directories[slot] = nullptr;
  group_archive_offsets[slot] = nullptr;
}

// Last entry of the archive whose name begins with the given name, or -1.
int32_t find_member(int32_t slot, const char* name, size_t length) {
  const uint8_t* dir = group_archive_directories[slot];
  // Walks backward so the later of two duplicates wins. Only the given letters are compared:
  // "LEVEL" also finds "LEVEL1.MAP". The caller keeps length within 12, inside the entry.
  for (int32_t i = group_archive_member_counts[slot] - 1; i >= 0; --i) {
    const char* entry = reinterpret_cast<const char*>(dir + size_t(i) * DIRECTORY_ENTRY_SIZE);
    size_t k = 0;
    while (k < length && upper(name[k]) == upper(entry[k])) ++k;
    if (k == length) return i;
  }
  return -1;
}

bool archive_searchable(int32_t slot) {
  return group_archive_fds[slot] != -1 && group_archive_member_counts[slot] > 0;
}

}  // namespace

int32_t group_add_archive(const char* file_name) {
  if (group_archive_count >= MAX_GROUP_ARCHIVES) return -1;
  int32_t slot = group_archive_count;
  // Read-only: the layer never writes, and a read-only archive must work.
  int32_t fd = rt_open(file_name, RT_READ);
  group_archive_fds[slot] = fd;
  if (fd < 0) {
    group_archive_count++;
    return -1;
  }
  // Zero means the first body: the header and directory reads below leave the descriptor exactly
  // there, so a first read at offset 0 needs no seek.
  group_archive_positions[slot] = 0;
  uint8_t header[16] = {};
  int32_t got = rt_read(fd, header, sizeof header);
  if (got < GROUP_MAGIC_LENGTH || std::memcmp(header, GROUP_MAGIC, GROUP_MAGIC_LENGTH) != 0) {
    rt_close(fd);
    group_archive_fds[slot] = -1;
    return -1;
  }
  uint64_t length = static_cast<uint32_t>(rt_file_length(fd));
  uint32_t n = read_u32le(header + 12);
  // 64-bit arithmetic, since 16 * n can pass 32 bits: 0x10000000 entries would wrap to 0 and slip
  // under the length test. Three entries give 16 + 48 = 64.
  uint64_t bodies_start = 16 + uint64_t(DIRECTORY_ENTRY_SIZE) * n;
  if (got < 16 || bodies_start > length || n > 0x7FFFFFFF)
    return refuse_archive(slot, file_name, "its directory runs past the end of the file");

  uint8_t* dir = new (std::nothrow) uint8_t[size_t(n) * DIRECTORY_ENTRY_SIZE + 1];
  uint32_t* offsets = new (std::nothrow) uint32_t[size_t(n) + 1];
  if (!dir || !offsets) group_fatal("Not enough memory for file grouping system\n");
  int32_t want = static_cast<int32_t>(n * DIRECTORY_ENTRY_SIZE);
  if (rt_read(fd, dir, want) != want) {
    delete[] dir;
    delete[] offsets;
    return refuse_archive(slot, file_name, "its directory is cut short");
  }
  uint64_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* entry = dir + size_t(i) * DIRECTORY_ENTRY_SIZE;
    offsets[i] = static_cast<uint32_t>(sum);
    // The size must be read before the next line, which clears its low byte to end the name.
    sum += read_u32le(entry + GROUP_NAME_LENGTH);
    entry[GROUP_NAME_LENGTH] = 0;  // every name now ends by byte 12
  }
  // The sum is 64-bit, so huge sizes cannot wrap past this test; once it passes, the sum is below
  // the 32-bit length and every stored offset is exact.
  if (bodies_start + sum > length) {
    delete[] dir;
    delete[] offsets;
    return refuse_archive(slot, file_name, "its members run past the end of the file");
  }
  offsets[n] = static_cast<uint32_t>(sum);
  group_archive_directories[slot] = dir;
  group_archive_offsets[slot] = offsets;
  group_archive_member_counts[slot] = static_cast<int32_t>(n);
  group_archive_count++;
  return fd;
}

int32_t group_open_file(const char* file_name, uint8_t archives_only) {
  // Takes the highest free handle, so the first open gets 63. Nothing is stored in it until a file
  // is found, so a failed open leaves it free.
  int32_t handle = MAX_GROUP_HANDLES - 1;
  while (handle >= 0 && group_handles[handle] != -1) --handle;
  if (handle < 0) group_fatal("TOO MANY FILES OPEN IN FILE GROUPING SYSTEM!");

  const char* name = file_name ? file_name : "";
  size_t length = std::strlen(name);
  int32_t found_slot = -1, member = -1;
  if (!archives_only) {
    int32_t fd = rt_open(name, RT_READ);
    if (fd >= 0) {
      group_handles[handle] = fd;
      group_handle_archive[handle] = LOOSE_FILE_ARCHIVE;
      group_handle_positions[handle] = 0;
      return handle;
    }
  }
  // The empty name matches nothing; a name longer than an entry never matches.
  if (length == 0 || length > GROUP_NAME_LENGTH) return -1;
  if (archives_only) {
    // Only the first archive added is searched here; the loop below goes from the newest to the
    // oldest, so a later archive's member hides an earlier one's.
    if (group_archive_count > 0 && archive_searchable(0)) {
      member = find_member(0, name, length);
      found_slot = member >= 0 ? 0 : -1;
    }
  } else {
    for (int32_t slot = group_archive_count - 1; slot >= 0 && member < 0; --slot) {
      if (!archive_searchable(slot)) continue;
      member = find_member(slot, name, length);
      if (member >= 0) found_slot = slot;
    }
  }
  if (member < 0) return -1;
  group_handles[handle] = member;
  group_handle_archive[handle] = static_cast<uint8_t>(found_slot);
  group_handle_positions[handle] = 0;
  return handle;
}

int32_t group_read(int32_t handle, void* buffer, int32_t count) {
  if (!valid_handle(handle)) return -1;
  if (!is_member(handle)) return rt_read(group_handles[handle], buffer, count);
  int32_t slot = group_handle_archive[handle];
  int32_t fd = group_archive_fds[slot];
  // Member handles outlive group_close_archives; reading one then looks like end of file.
  if (fd == -1) return 0;
  const uint32_t* offsets = group_archive_offsets[slot];
  int32_t member = group_handles[handle];
  // With offsets 0, 10, 30, 35, position 4 in member 1 gives wanted 14 and left 16. A position
  // sought past the end makes left negative and reads 0 bytes.
  int64_t wanted = int64_t(group_handle_positions[handle]) + offsets[member];
  int64_t left = int64_t(offsets[member + 1]) - wanted;
  if (count <= 0 || left <= 0) return 0;
  if (uint32_t(wanted) != group_archive_positions[slot] || wanted > UINT32_MAX) {
    int64_t file_pos = wanted + 16 + int64_t(group_archive_member_counts[slot]) * DIRECTORY_ENTRY_SIZE;
    rt_seek(fd, static_cast<int32_t>(file_pos), 0);
    group_archive_positions[slot] = static_cast<uint32_t>(wanted);
  }
  int32_t take = static_cast<int32_t>(count < left ? count : left);
  int32_t got = rt_read(fd, buffer, take);
  if (got <= 0) return got < 0 ? -1 : 0;
  // Both advance by what was really read, not by what was asked, so after a short read the next
  // call carries on at the right byte.
  group_handle_positions[handle] += static_cast<uint32_t>(got);
  group_archive_positions[slot] += static_cast<uint32_t>(got);
  return got;
}

int32_t group_seek(int32_t handle, int32_t offset, int32_t whence) {
  if (!valid_handle(handle)) return -1;
  if (!is_member(handle)) return rt_seek(group_handles[handle], offset, whence);
  int32_t slot = group_handle_archive[handle];
  if (group_archive_fds[slot] == -1) return -1;
  // For a member only the handle's own position moves; the descriptor stays put until the next
  // group_read. With whence 2, length 20 and offset -5 give 15.
  int64_t pos = group_handle_positions[handle];
  if (whence == 0) pos = offset;
  else if (whence == 1) pos += offset;
  else if (whence == 2) pos = int64_t(group_file_length(handle)) + offset;
  // A position before the member's start is refused and changes nothing.
  if (pos < 0 || pos > INT32_MAX) return -1;
  group_handle_positions[handle] = static_cast<uint32_t>(pos);
  return static_cast<int32_t>(pos);
}

int32_t group_file_length(int32_t handle) {
  if (!valid_handle(handle)) return -1;
  if (!is_member(handle)) return rt_file_length(group_handles[handle]);
  const uint32_t* offsets = group_archive_offsets[group_handle_archive[handle]];
  if (!offsets) return 0;
  int32_t member = group_handles[handle];
  return static_cast<int32_t>(offsets[member + 1] - offsets[member]);
}

void group_close_file(int32_t handle) {
  if (!valid_handle(handle)) return;
  // A member borrows its archive's descriptor, which other handles may share, so only a loose
  // file's is closed.
  if (!is_member(handle)) rt_close(group_handles[handle]);
  group_handles[handle] = -1;
}

void group_close_archives() {
  for (int32_t slot = group_archive_count - 1; slot >= 0; --slot) {
    // Skips slots already closed, so a second call frees nothing twice.
    if (group_archive_fds[slot] == -1) continue;
    release_slot_tables(slot);
    rt_close(group_archive_fds[slot]);
    group_archive_fds[slot] = -1;
  }
}

}  // namespace tolmar
