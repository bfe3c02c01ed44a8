// The search for the data folder and the checks and copies of the archive.
// The first-run window, the last way to get the archive, is in firstrun.cpp.
#include "platform/datafolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "runtime/config.h"
#include "runtime/file_io.h"
#include "runtime/grp.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

// An unset or empty variable counts as none.
std::optional<std::string> env_folder(const char* name) {
  // The value is copied at once because a later change to the environment may invalidate the
  // pointer from getenv.
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// An empty folder leaves the name relative to the working directory, where adding a slash would
// move it to the root.
std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// stat follows symbolic links, so a link to a file counts as a file. A path that cannot be
// examined is of neither kind.
bool stat_says(const std::string& path, mode_t kind) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// Reads up to `count` bytes from the start; fewer at the end of the file.
size_t read_head(const std::string& path, uint8_t* buffer, size_t count) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  size_t got = 0;
  while (got < count) {
    ssize_t n = ::read(fd, buffer + got, count - got);
    // A read interrupted by a signal is tried again. Short reads go round the loop too, so a
    // result below `count` means the end of the file or an error.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return got;
}

// Megabytes are decimal here: 26,500,000 bytes are shown as "26.5".
std::string other_version_text(uint64_t size) {
  char megabytes[32];
  std::snprintf(megabytes, sizeof megabytes, "%.1f", static_cast<double>(size) / 1'000'000.0);
  return std::string("THAT TOLMAR.GRP IS ANOTHER VERSION (") + megabytes +
         " MB). THIS GAME NEEDS THE QUARTZ EDITION (1.4/1.5, 44.4 MB).";
}

// Every file of the "data" folder beside the program that the per-user
// folder lacks; abandoned at the first failed copy.
std::optional<std::string> copy_from_data_folder(const DataSearchPlaces& places) {
  if (!places.program_folder || !places.per_user) return std::nullopt;
  std::string data = join_path(*places.program_folder, "data");
  // The folder has to hold the archive; other files alone do not start a copy.
  if (!folder_has_group_file(data)) return std::nullopt;
  std::error_code ec;
  std::filesystem::create_directories(*places.per_user, ec);
  if (ec) return std::nullopt;
  Result<std::vector<std::string>> entries = list_folder_entries(data);
  if (!entries) return std::nullopt;
  for (const std::string& name : entries.value()) {
    std::string source = join_path(data, name), target = join_path(*places.per_user, name);
    struct stat st;
    // Files that the user's folder already has are left as they are, so only the gaps are filled.
    // A source that cannot be examined is skipped without ending the copy.
    if (!path_is_missing(target) || ::stat(source.c_str(), &st) != 0) continue;
    if (!copy_file_checked(source, target)) return std::nullopt;
  }
  return places.per_user;
}

// The first acceptable archive below a store entry named for the game.
std::optional<std::string> find_in_stores(const std::vector<std::string>& roots) {
  for (const std::string& root : roots) {
    Result<std::vector<std::string>> entries = list_folder_entries(root);
    // A store that is not installed has no root folder to list, so the search moves on to the next
    // one.
    if (!entries) continue;
    for (const std::string& name : entries.value()) {
      std::string text = decode_utf8(name);
      // Lowering the entry's name first makes the search for the word independent of case. Only
      // matching entries are searched in depth, which spares walking through every installed game.
      if (std::string_view(text_to_lower(text.data())).find(STORE_ENTRY_WORD) == std::string::npos) continue;
      if (auto found = search_install_folders(join_path(root, name), STORE_SEARCH_DEPTH)) return found;
    }
  }
  return std::nullopt;
}

}  // namespace

// The first variable that is set decides, without a look at whether the folder exists. With only
// HOME=/home/u the result is /home/u/.local/share/Tolmarian.
std::optional<std::string> per_user_data_folder() {
  if (auto appdata = env_folder("APPDATA")) return join_path(*appdata, "Tolmarian");
  if (auto data_home = env_folder("XDG_DATA_HOME")) return join_path(*data_home, "Tolmarian");
  if (auto home = env_folder("HOME")) return join_path(*home, ".local/share/Tolmarian");
  return std::nullopt;
}

std::vector<std::string> store_roots() {
  auto home = env_folder("HOME");
  if (!home) return {};
  return {join_path(*home, ".local/share/Steam/steamapps/common"), join_path(*home, ".steam/steam/steamapps/common"),
          join_path(*home, "GOG Games")};
}

std::optional<std::string> program_folder() {
  std::error_code ec;
  // The link names the running executable itself, so the result does not depend on the working
  // directory or on how the program was started.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !self.has_parent_path()) return std::nullopt;
  return self.parent_path().string();
}

DataSearchPlaces data_search_places(std::optional<std::string> data_option) {
  DataSearchPlaces places;
  places.data_option = std::move(data_option);
  const char* data_env = std::getenv("TOLMAR_DATA");
  // A value that is not valid UTF-8 is treated as if the variable were not set.
  if (data_env && is_valid_utf8(data_env)) places.data_env = data_env;
  places.program_folder = program_folder();
  places.per_user = per_user_data_folder();
  places.store_roots = store_roots();
  return places;
}

// The order is the priority, as the search takes the first folder that has the archive: the
// option, the variable, places relative to the working directory, those around the program, and
// last the per-user folder.
std::vector<std::string> data_folder_candidates(const DataSearchPlaces& places) {
  std::vector<std::string> candidates;
  if (places.data_option) candidates.push_back(*places.data_option);
  if (places.data_env) candidates.push_back(*places.data_env);
  candidates.insert(candidates.end(), {".", "GRP Files", "../GRP Files"});
  if (places.program_folder) {
    candidates.push_back(*places.program_folder);
    candidates.push_back(join_path(*places.program_folder, "../../../GRP Files"));
    candidates.push_back(join_path(*places.program_folder, "../../../../GRP Files"));
  }
  if (places.per_user) candidates.push_back(*places.per_user);
  return candidates;
}

// A folder that cannot be read counts as one without the archive. Only the name is looked at here,
// not the contents.
bool folder_has_group_file(const std::string& folder) {
  Result<std::optional<std::string>> entry = find_entry_ignoring_case(folder, GROUP_FILE_NAME);
  return entry && entry.value().has_value();
}

// `depth` is the number of folder levels still allowed below this one: at 0 only the files
// directly in the folder are tried. This limit also ends the walk when symbolic links form a loop.
std::optional<std::string> search_install_folders(const std::string& folder, int depth) {
  Result<std::vector<std::string>> entries = list_folder_entries(folder);
  if (!entries) return std::nullopt;
  // Files first, then sub-folders depth first.
  for (const std::string& name : entries.value()) {
    std::string path = join_path(folder, name);
    // check_group_file answers with a refusal text, so an empty answer means acceptance. It comes
    // last because it opens the file, which the tests of kind and name avoid for most entries.
    if (stat_says(path, S_IFREG) && names_match(decode_utf8(name), GROUP_FILE_NAME) && !check_group_file(path))
      return path;
  }
  if (depth <= 0) return std::nullopt;
  for (const std::string& name : entries.value()) {
    std::string path = join_path(folder, name);
    if (!stat_says(path, S_IFDIR)) continue;
    if (auto found = search_install_folders(path, depth - 1)) return found;
  }
  return std::nullopt;
}

// Returns the reason for refusing the file, or nothing when it is acceptable. The opening bytes
// are tested before the size, so a file of another kind is not reported as another version. The
// rest of the contents is not examined.
std::optional<std::string> check_group_file(const std::string& path) {
  uint8_t head[GROUP_MAGIC_LENGTH];
  size_t got = read_head(path, head, sizeof head);
  if (got < sizeof head || !has_group_magic({head, got})) return NOT_A_GROUP_FILE;
  struct stat st;
  // If the size cannot be read it becomes 0, and the file is refused.
  uint64_t size = ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  if (size == SUPPORTED_GROUP_SIZE) return std::nullopt;
  return other_version_text(size);
}

Result<std::string> copy_group_file_to_folder(const std::string& folder, const std::string& source) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error{ec.message()};
  // The copy always gets the standard name, however the source spelled its own.
  Status copied = copy_file_checked(source, join_path(folder, GROUP_FILE_NAME));
  if (!copied) return copied.error();
  std::string line = "game data copied from " + source + "\n";
  std::fputs(line.c_str(), stderr);
  return folder;
}

std::string path_display_text(const std::string& path) { return decode_utf8(path); }

// The tests run from the most basic to the most specific, so the message names the first thing
// that is wrong. No result means that the folder can be used.
std::optional<std::string> data_option_refusal(const std::string& folder) {
  std::string shown = "The --data folder " + path_display_text(folder);
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return shown + " does not exist.";
  if (!S_ISDIR(st.st_mode)) return shown + " is not a folder.";
  if (!folder_has_group_file(folder)) return shown + " holds no " + GROUP_FILE_NAME + ".";
  return std::nullopt;
}

// Goes from looking to copying: an archive already in a candidate folder is used in place, and
// only then is one copied from beside the program or from a store.
std::optional<std::string> find_data_folder_quietly(const DataSearchPlaces& places) {
  for (const std::string& candidate : data_folder_candidates(places))
    if (folder_has_group_file(candidate)) return candidate;
  if (auto copied = copy_from_data_folder(places)) return copied;
  // Without a per-user folder a store's archive would have nowhere to go, so the stores are not
  // searched.
  if (!places.per_user) return std::nullopt;
  auto found = find_in_stores(places.store_roots);
  if (!found) return std::nullopt;
  // Only the first archive found is tried; a failed copy goes on to the user.
  if (!copy_group_file_to_folder(*places.per_user, *found)) return std::nullopt;
  return places.per_user;
}

}  // namespace tolmar
