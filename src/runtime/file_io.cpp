#include "file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tolmar {

namespace {

Error failure(const std::string& path, const char* what, int err) {
  return Error{path + ": " + what + ": " + std::strerror(err)};
}

// Closes the descriptor when it goes out of scope.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside the target, created exclusively; its name in `name`.
int create_temporary(const std::string& path, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Fills and renames the temporary; on failure returns the errno and what failed.
const char* write_and_rename(int fd, const std::string& temp, const std::string& path,
                             std::string_view bytes) {
  struct stat old;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      ::fchmod(fd, old.st_mode & 07777) != 0)
    return "cannot set permissions";
  if (!write_all(fd, bytes)) return "cannot write";
  if (::fsync(fd) != 0) return "cannot flush";
  if (::rename(temp.c_str(), path.c_str()) != 0) return "cannot replace";
  return nullptr;
}

// Moves the finished temporary to the path unless the path is taken; the
// errno of the failure, or 0.
int place_without_replacing(const std::string& temp, const std::string& path) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that flag: a hard link never replaces either.
  if (::link(temp.c_str(), path.c_str()) != 0) return errno;
  ::unlink(temp.c_str());
  return 0;
}

// Copies the rest of `from` into `to`; the errno of the failure, or 0.
int copy_stream(int from, int to) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (!write_all(to, std::string_view(buffer.data(), static_cast<size_t>(n)))) return errno ? errno : EIO;
  }
}

// Fills the temporary from the source and renames it over the target.
int fill_and_rename(int source, off_t size, int fd, const std::string& temp, const std::string& target) {
  errno = 0;
  if (int err = copy_stream(source, fd)) return err;
  struct stat copied;
  if (::fstat(fd, &copied) != 0) return errno;
  // A source that changed under us (or a short write nobody noticed) is refused.
  if (copied.st_size != size) return EIO;
  if (::fsync(fd) != 0) return errno;
  if (::rename(temp.c_str(), target.c_str()) != 0) return errno;
  return 0;
}

}  // namespace

Result<std::vector<std::string>> list_folder_entries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return Error{std::strerror(errno)};
  std::vector<std::string> names;
  errno = 0;
  while (struct dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  int err = errno;
  ::closedir(dir);
  if (err != 0) return Error{std::strerror(err)};
  return names;
}

Status copy_file_checked(const std::string& source, const std::string& target) {
  // Non-blocking so that a pipe in the source's place cannot hang the copy.
  FdCloser from{::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (from.fd < 0) return Error{std::strerror(errno)};
  struct stat st;
  if (::fstat(from.fd, &st) != 0) return Error{std::strerror(errno)};
  if (S_ISDIR(st.st_mode)) return Error{std::strerror(EISDIR)};
  if (!S_ISREG(st.st_mode)) return Error{std::strerror(EINVAL)};
  std::string temp;
  int fd = create_temporary(target, temp);
  if (fd < 0) return Error{std::strerror(errno)};
  int err = fill_and_rename(from.fd, st.st_size, fd, temp, target);
  ::close(fd);
  if (err != 0) {
    ::unlink(temp.c_str());
    return Error{std::strerror(err)};
  }
  FdCloser folder{::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd >= 0) ::fsync(folder.fd);
  return ok_status();
}

Result<std::string> read_whole_file(const std::string& path) {
  // Non-blocking so that a pipe in the file's place cannot hang the reader.
  FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return failure(path, "cannot open", errno);
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return failure(path, "cannot read", errno);
  if (!S_ISREG(st.st_mode)) return Error{path + ": not a regular file"};
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure(path, "cannot read", errno);
    if (n == 0) return bytes;
    if (bytes.size() + static_cast<size_t>(n) > WHOLE_FILE_LIMIT)
      return Error{path + ": larger than " + std::to_string(WHOLE_FILE_LIMIT) + " bytes"};
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

bool path_is_missing(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

Status replace_file_contents(const std::string& path, std::string_view bytes) {
  std::string temp;
  int fd = create_temporary(path, temp);
  if (fd < 0) return failure(path, "cannot create a temporary file", errno);
  const char* what = write_and_rename(fd, temp, path, bytes);
  int err = errno;
  ::close(fd);
  if (what) {
    ::unlink(temp.c_str());
    return failure(path, what, err);
  }
  // Make the rename itself durable.
  FdCloser folder{::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd >= 0) ::fsync(folder.fd);
  return ok_status();
}

Result<NewFile> create_file_with_contents(const std::string& path, std::string_view bytes) {
  std::string temp;
  int fd = create_temporary(path, temp);
  if (fd < 0) return failure(path, "cannot create a temporary file", errno);
  const char* what = nullptr;
  int err = 0;
  if (!write_all(fd, bytes)) what = "cannot write";
  else if (::fsync(fd) != 0) what = "cannot flush";
  if (what) err = errno;
  ::close(fd);
  if (!what) {
    err = place_without_replacing(temp, path);
    if (err == EEXIST) {
      ::unlink(temp.c_str());
      return NewFile::NameTaken;
    }
    if (err != 0) what = "cannot name";
  }
  if (what) {
    ::unlink(temp.c_str());
    return failure(path, what, err);
  }
  FdCloser folder{::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd >= 0) ::fsync(folder.fd);
  return NewFile::Created;
}

}  // namespace tolmar
