/*
 * Gives callers integer descriptors over operating-system files, and folder searches that fill a
 * caller's record entry by entry. rt_open puts each opened file in a table shared by the whole
 * process, and the calls that take a descriptor look it up there under one lock. Opening without
 * create falls back to a folder listing when the exact name is missing. A search collects and
 * sorts its matches at once, then hands them out one per call.
 */
#include "rt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "file_io.h"
#include "text_scan.h"
#include "utf8.h"

namespace tolmar {

struct FileSearchEntry {
  std::string name;
  uint64_t size = 0;
  bool folder = false;
};

namespace {

struct SearchState {
  std::vector<FileSearchEntry> entries;
  size_t next = 0;
};

struct RuntimeFileTable {
  std::mutex lock;
  std::map<int32_t, int> files;  // descriptor -> operating-system file
};

RuntimeFileTable& runtime_files() {
  static RuntimeFileTable table;
  return table;
}

std::mutex NEXT_RUNTIME_FD_LOCK;
int32_t NEXT_RUNTIME_FD = FIRST_RUNTIME_FD;

bool path_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The folder's entries in listing order, without "." and "..".
std::vector<std::string> list_folder(const std::string& folder) {
  // A folder that cannot be listed looks like an empty one to path lookup and search alike.
  Result<std::vector<std::string>> names = list_folder_entries(folder);
  return names ? std::move(names).value() : std::vector<std::string>{};
}

// Steps through pattern and name together and calls itself at a star for each tail of the name.
// When no tail fits, the star takes the whole rest, and just further stars may follow. So "*.txt"
// matches "a.txt" through the tail ".txt", while "*.*" does not match "readme", which has no dot.
bool wildcard_walk(const char* p, const char* n) {
  for (; *p; ++p) {
    if (*n == '\0') {
      if (*p != '*') return false;
      continue;
    }
    if (*p == '?') {
      ++n;
    } else if (*p == '*') {
      // Longest tail first; tails keep at least one character.
      for (const char* tail = n; *tail; ++tail)
        if (wildcard_walk(p + 1, tail)) return true;
      n += std::strlen(n);
    } else {
      if (fold_ascii(*p) != fold_ascii(*n)) return false;
      ++n;
    }
  }
  return *n == '\0';
}

// Runs fn(os_fd) under the table lock, or answers -1 for an unknown descriptor.
template <class Fn>
int32_t with_open_file(int32_t fd, Fn fn) {
  RuntimeFileTable& table = runtime_files();
  // The lock is held while fn runs, so no other thread can close the file in the middle of an
  // operation. The mutex is not recursive: fn must not call back into a function that takes it.
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.files.find(fd);
  if (it == table.files.end()) return -1;
  return fn(it->second);
}

void store_entry(FileSearchRecord* record, const FileSearchEntry& entry) {
  size_t len = std::min<size_t>(entry.name.size(), 255);
  std::memcpy(record->name, entry.name.data(), len);
  record->name[len] = '\0';
  record->size = static_cast<uint32_t>(entry.size);
  record->attributes = entry.folder ? 0x10 : 0;
}

}  // namespace

std::string decode_name(const char* name) {
  if (!name) return {};
  return decode_utf8(name);
}

std::string resolve_runtime_path(const char* raw) {
  std::string name = decode_name(raw);
  // An exact match wins. Otherwise just the last part is looked up in its folder, so the folder
  // part must already be spelled as it exists. With no match the name comes back unchanged.
  if (path_exists(name)) return name;
  size_t slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return name;
  std::string listed = folder.empty() ? std::string(".") : folder;
  // Both "/a.dat" and "a.dat" leave the folder empty; the slash at position 0 tells the root from
  // the current folder.
  if (slash == 0) listed = "/";
  for (const std::string& entry : list_folder(listed)) {
    if (names_match(entry, last)) {
      if (slash == std::string::npos) return entry;
      return name.substr(0, slash + 1) + entry;
    }
  }
  return name;
}

bool wildcard_match(const char* pattern, const char* name) {
  if (!pattern || !name || *pattern == '\0') return false;
  return wildcard_walk(pattern, name);
}

int32_t rt_open(const char* raw_name, int32_t flags) {
  int access = flags & RT_ACCESS_MASK;
  if (access == 3) return -1;
  bool append = flags & RT_APPEND, create = flags & RT_CREATE, truncate = flags & RT_TRUNCATE;
  bool exclusive = flags & RT_EXCLUSIVE;
  // The same refusals as the original platform's open.
  if ((create || truncate) && access == RT_READ) return -1;
  if (truncate && append) return -1;
  if (exclusive && !create) return -1;
  int oflags = O_CLOEXEC;
  oflags |= access == RT_READ ? O_RDONLY : access == RT_WRITE ? O_WRONLY : O_RDWR;
  if (append) oflags |= O_APPEND;
  if (create) oflags |= O_CREAT;
  if (truncate) oflags |= O_TRUNC;
  if (exclusive) oflags |= O_EXCL;
  // With create the name is used as given, without a search for an entry spelled differently.
  std::string path = create ? decode_name(raw_name) : resolve_runtime_path(raw_name);
  int os_fd;
  do {
    os_fd = ::open(path.c_str(), oflags, 0666);
  } while (os_fd < 0 && errno == EINTR);
  if (os_fd < 0) return -1;
  struct stat st;
  // A folder can be opened for reading, so the type is checked on the open file and folders are
  // turned away.
  if (::fstat(os_fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(os_fd);
    return -1;
  }
  // The number is taken after the open has succeeded, so failures use none up. Both locks are held
  // here, the counter's first; other code that needs both must keep that order.
  std::lock_guard<std::mutex> counter_guard(NEXT_RUNTIME_FD_LOCK);
  int32_t fd = NEXT_RUNTIME_FD++;
  RuntimeFileTable& table = runtime_files();
  std::lock_guard<std::mutex> table_guard(table.lock);
  table.files[fd] = os_fd;
  return fd;
}

int32_t rt_read(int32_t fd, void* buffer, int32_t count) {
  if (count <= 0) return 0;
  return with_open_file(fd, [&](int os_fd) -> int32_t {
    auto* out = static_cast<char*>(buffer);
    int32_t total = 0;
    // Reads on until the count is met or the file ends, with EPIPE taken as an end too, so a short
    // result means nothing more came. Another error returns -1 even after some bytes have reached
    // the buffer.
    while (total < count) {
      ssize_t got = ::read(os_fd, out + total, static_cast<size_t>(count - total));
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        if (errno == EPIPE) break;
        return -1;
      }
      total += static_cast<int32_t>(got);
    }
    return total;
  });
}

int32_t rt_write(int32_t fd, const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  return with_open_file(fd, [&](int os_fd) -> int32_t {
    const auto* in = static_cast<const char*>(buffer);
    int32_t done = 0;
    while (done < count) {
      ssize_t put = ::write(os_fd, in + done, static_cast<size_t>(count - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (put == 0) return -1;
      done += static_cast<int32_t>(put);
    }
    return count;
  });
}

int32_t rt_seek(int32_t fd, int32_t offset, int32_t whence) {
  return with_open_file(fd, [&](int os_fd) -> int32_t {
    off_t pos;
    // 1 moves from the current position, 2 from the end, and other values from the start, where a
    // negative offset counts as 0.
    if (whence == 1) pos = ::lseek(os_fd, offset, SEEK_CUR);
    else if (whence == 2) pos = ::lseek(os_fd, offset, SEEK_END);
    else pos = ::lseek(os_fd, offset < 0 ? 0 : offset, SEEK_SET);
    if (pos < 0) return -1;
    // Returns the low 32 bits: position 3000000000 comes back as -1294967296, and a cast to
    // uint32_t restores it.
    return static_cast<int32_t>(static_cast<uint32_t>(pos));
  });
}

int32_t rt_file_length(int32_t fd) {
  return with_open_file(fd, [&](int os_fd) -> int32_t {
    struct stat st;
    if (::fstat(os_fd, &st) != 0) return -1;
    return static_cast<int32_t>(static_cast<uint32_t>(st.st_size));
  });
}

int32_t rt_close(int32_t fd) {
  RuntimeFileTable& table = runtime_files();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.files.find(fd);
  if (it == table.files.end()) return -1;
  ::close(it->second);
  table.files.erase(it);
  return 0;
}

int32_t rt_unlink(const char* name) {
  return ::unlink(decode_name(name).c_str()) == 0 ? 0 : -1;
}

bool runtime_file_exists(const char* name) { return path_exists(resolve_runtime_path(name)); }

int32_t close_runtime_file(int32_t fd) { return rt_close(fd); }
int32_t runtime_file_length(int32_t fd) { return rt_file_length(fd); }

int32_t find_first_file(const char* raw_pattern, int32_t, FileSearchRecord* record) {
  std::string pattern = decode_name(raw_pattern);
  std::replace(pattern.begin(), pattern.end(), '\\', '/');
  size_t slash = pattern.rfind('/');
  std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash);
  std::string file_pattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  auto* state = new SearchState;
  if (!folder.empty()) {
    for (const std::string& name : list_folder(folder)) {
      if (!wildcard_match(file_pattern.c_str(), name.c_str())) continue;
      struct stat st;
      std::string full = folder + "/" + name;
      if (::lstat(full.c_str(), &st) != 0) continue;
      // A link to a folder does not count as a folder.
      state->entries.push_back({name, static_cast<uint64_t>(st.st_size), S_ISDIR(st.st_mode)});
    }
  }
  std::stable_sort(state->entries.begin(), state->entries.end(),
                   [](const FileSearchEntry& a, const FileSearchEntry& b) {
                     // Orders by unsigned bytes, then shorter first: "B" comes before "a", and
                     // "ab" before "abc". The result thus does not depend on the order of the
                     // listing.
                     int c = std::memcmp(a.name.data(), b.name.data(),
                                         std::min(a.name.size(), b.name.size()));
                     if (c != 0) return c < 0;
                     if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
                     if (a.size != b.size) return a.size < b.size;
                     return !a.folder && b.folder;
                   });
  // An earlier pointer is replaced, not freed: callers may hand in a record
  // whose state field was never initialised.
  record->search_state = state;
  return find_next_file(record);
}

int32_t find_next_file(FileSearchRecord* record) {
  auto* state = static_cast<SearchState*>(record->search_state);
  if (!state) return 1;
  // The state is freed here, once the entries run out, so a search has to be run until it returns
  // 1. The null pointer then makes further calls return 1 again.
  if (state->next >= state->entries.size()) {
    delete state;
    record->search_state = nullptr;
    return 1;
  }
  store_entry(record, state->entries[state->next++]);
  return 0;
}

}  // namespace tolmar
