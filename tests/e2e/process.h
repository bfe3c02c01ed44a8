#pragma once
// Child processes for the end-to-end tests: started with extra environment,
// their output sent to files, waited for with a time limit, and killed when
// a test ends early.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "wait_until.h"

namespace e2e {

using Env = std::vector<std::pair<std::string, std::string>>;

// How a child starts besides its arguments and added environment.
struct Launch {
  std::string err_path = "/dev/null";
  int keep_fd = -1;
  std::string cwd;                 // empty: the test's own folder
  std::vector<std::string> unset;  // variables taken out of the environment
};

class Process {
 public:
  Process(const std::vector<std::string>& argv, const Env& env, const std::string& err_path = "/dev/null",
          int keep_fd = -1)
      : Process(argv, env, Launch{err_path, keep_fd, "", {}}) {}
  Process(const std::vector<std::string>& argv, const Env& env, const Launch& launch) {
    pid_ = fork();
    if (pid_ != 0) return;
    const std::string& err_path = launch.err_path;
    int keep_fd = launch.keep_fd;
    for (const std::string& name : launch.unset) unsetenv(name.c_str());
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    if (!launch.cwd.empty() && chdir(launch.cwd.c_str()) != 0) _exit(126);
    FILE* err = std::freopen(err_path.c_str(), "w", stderr);
    FILE* out = std::freopen("/dev/null", "w", stdout);
    (void)err, (void)out;
    for (int fd = 3; fd < 256; ++fd)
      if (fd != keep_fd) close(fd);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  ~Process() {
    if (pid_ <= 0 || exited_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  void signal(int sig) const { kill(pid_, sig); }
  // The exit code, or none when it did not exit normally within the limit
  // (looked at once at least, so a limit of 0 asks whether it has ended).
  std::optional<int> wait_exit(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return std::nullopt;
      }
      if (std::chrono::steady_clock::now() >= end) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

// Looks at files the program writes: not more often than every 50 ms.
inline bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return testsupport::wait_until(done, limit, std::chrono::milliseconds(50));
}

}  // namespace e2e
