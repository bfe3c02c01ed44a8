// Runs the system's traceroute as a child process and reads its output.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <vector>

#include "net/route_trace.h"

// POSIX leaves this declaration to the program; posix_spawnp hands it to the child as its
// environment.
extern char** environ;

namespace tolmar {

namespace {

constexpr size_t MAX_OUTPUT = 64 * 1024;

// Tests the shape alone: four groups of one to three digits. "1.2.3" fails on the dot count and
// "1..2.3" at the second dot.
bool is_dotted_ipv4(std::string_view word) {
  int dots = 0, digits = 0;
  for (char c : word) {
    if (c == '.') {
      if (digits == 0) return false;
      ++dots;
      digits = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && ++digits <= 3) {
      continue;
    } else {
      return false;
    }
  }
  return dots == 3 && digits > 0;
}

// The words are views into the line, valid only as long as the tool's output is.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    size_t end = at;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// Reads the child's output until it closes the pipe or the time is up.
std::string read_all(int fd, std::chrono::milliseconds limit) {
  std::string out;
  auto end = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  for (;;) {
    // Worked out anew on each round, so interrupted calls and slow output do not stretch the
    // limit.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd waiting{fd, POLLIN, 0};
    int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Past the cap the output is still read but thrown away, or the child would block on a full
    // pipe. The size is tested before the append, so the result may exceed the cap by less than
    // one buffer.
    if (out.size() < MAX_OUTPUT) out.append(buffer, static_cast<size_t>(got));
  }
  return out;
}

// Waits a moment for the tool to end; one that outlives that (it is our own
// child) is ended.
void reap_child(pid_t pid) {
  // Fifty tries 10 ms apart, about half a second. waitpid gives 0 while the child runs; after a
  // kill, the blocking call collects it so that no zombie stays.
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) != 0) return;
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace

std::string route_trace_hop_lines(std::string_view tool_output) {
  std::string out;
  size_t start = 0;
  while (start < tool_output.size()) {
    size_t end = tool_output.find('\n', start);
    if (end == std::string_view::npos) end = tool_output.size();
    auto words = words_of(tool_output.substr(start, end - start));
    start = end + 1;
    // Drops the tool's heading and blank lines: a hop line starts with a word of digits only.
    if (words.empty() || words[0].find_first_not_of("0123456789") != std::string_view::npos) continue;
    std::string_view address = "Request timed out.";
    // The first dotted word wins. A time such as "0.512" has one dot and is passed over; "3  *"
    // has no address and keeps the timeout text.
    for (size_t i = 1; i < words.size(); ++i)
      if (is_dotted_ipv4(words[i])) {
        address = words[i];
        break;
      }
    out += std::string(words[0]) + "  " + std::string(address) + "\n";
  }
  return out;
}

std::optional<std::string> run_route_trace(const Ipv4Address& target, int max_hops, std::chrono::milliseconds wait) {
  int pipe_fds[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy made on descriptor 1 does not
  // inherit the flag.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string hops = std::to_string(max_hops);
  // Rounded up to whole seconds, at least one: 1500 ms becomes 2, 0 becomes 1.
  std::string seconds = std::to_string(std::max<long>(1, static_cast<long>((wait.count() + 999) / 1000)));
  std::string destination = ipv4_text(target);
  // Numeric output, one probe per hop.
  const char* argv[] = {"traceroute", "-n", "-q", "1", "-m", hops.c_str(), "-w", seconds.c_str(), destination.c_str(),
                        nullptr};
  pid_t pid = 0;
  int spawned = ::posix_spawnp(&pid, "traceroute", &actions, nullptr, const_cast<char**>(argv), environ);
  // The child has its own copy by now. If our write end stayed open, read_all would never see the
  // end of the output and would run to its limit.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return std::nullopt;
  }
  // Two waits more than there are hops: 5 hops at 1000 ms allow 7 s.
  std::string output = read_all(pipe_fds[0], wait * (max_hops + 2));
  ::close(pipe_fds[0]);
  reap_child(pid);
  return route_trace_hop_lines(output);
}

}  // namespace tolmar
