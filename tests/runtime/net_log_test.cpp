/*
 * Fixes the text of a log line, its path to standard error and the behaviour of the millisecond
 * clock. Formatting is tested as a plain function of elapsed time and text, while real output is
 * caught from a forked child through a pipe.
 */
#include "runtime/net_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

using namespace tolmar;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(NetLog, LineFormat) {
  struct Case {
    nanoseconds elapsed;
    const char* text;
    const char* line;
  } cases[] = {
      {milliseconds(3500), "net: score limit 20", "[   3.50] net: score limit 20\n"},
      {nanoseconds(0), "", "[   0.00] \n"},
      {milliseconds(59994), "x", "[  59.99] x\n"},
      {seconds(10000) + milliseconds(250), "long run", "[10000.25] long run\n"},  // widens, never cuts
      {-seconds(1), "clock behind", "[   0.00] clock behind\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_net_log_line(c.elapsed, c.text), c.line) << c.text;
}

// A child process, so that its start instant is fresh: the first line is
// stamped 0.00 and goes to standard error as one whole line.
TEST(NetLog, FirstLineOfAProcessIsStampedZeroAndWrittenWhole) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fds[1], STDERR_FILENO);
    net_log("hud: on");
    net_log("second");
    // Leaves without running the exit handlers or flushing the buffers inherited from the test
    // program.
    _exit(0);
  }
  // The parent must drop its own write end, or the read loop below would never see the end of the
  // pipe.
  close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // The 19 characters reach just into the second line, whose stamp is left open because time may
  // have passed.
  ASSERT_EQ(out.substr(0, 19), "[   0.00] hud: on\n[");
  EXPECT_NE(out.find("] second\n"), std::string::npos);
}

TEST(NetLog, MillisecondClockCountsFromTheStartInstant) {
  auto start = start_instant();
  EXPECT_EQ(start_instant(), start);  // set once
  uint64_t a = milliseconds_since_start();
  usleep(20000);
  uint64_t b = milliseconds_since_start();
  // The bounds leave a millisecond of slack below the 20 slept and plenty above for a busy
  // machine.
  EXPECT_GE(b - a, 19u);
  EXPECT_LT(b - a, 2000u);
}
