#pragma once
// Tests that may send beyond loopback run in a network namespace of their
// own: ctest runs every test in a process of its own, which moves into a
// fresh namespace with only loopback up before anything else. Needs root,
// as the test environment is.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace nettest {

// Runs `ip` with the arguments; true when it succeeded.
inline bool ip(const std::string& args) { return std::system(("ip " + args + " >/dev/null 2>&1").c_str()) == 0; }

// Use with ASSERT_NO_FATAL_FAILURE before the test opens any socket. A
// session hosted or joined by code here looks for a relay and STUN servers
// that do not exist, never the built-in ones, unless the test set its own.
inline void enter_private_network() {
  ASSERT_EQ(unshare(CLONE_NEWNET), 0) << "cannot make a network namespace: " << std::strerror(errno);
  ASSERT_TRUE(ip("link set lo up"));
  setenv("TOLMAR_RELAY_URL", "https://relay.invalid", 0);
  setenv("TOLMAR_STUN_SERVERS", "", 0);
}

// A veth pair inside the namespace, both ends up with the given addresses
// (each with its prefix, "10.9.0.1/24").
inline void add_veth_pair(const std::string& a, const std::string& a_address, const std::string& b,
                          const std::string& b_address) {
  ASSERT_TRUE(ip("link add " + a + " type veth peer name " + b));
  ASSERT_TRUE(ip("addr add " + a_address + " dev " + a));
  ASSERT_TRUE(ip("addr add " + b_address + " dev " + b));
  ASSERT_TRUE(ip("link set " + a + " up"));
  ASSERT_TRUE(ip("link set " + b + " up"));
}

// Names looked up from here on come from `lines` instead of /etc/hosts:
// the test moves into a mount namespace of its own and binds a file of
// those lines over it.
inline void use_hosts_lines(const std::string& lines) {
  ASSERT_EQ(unshare(CLONE_NEWNS), 0) << "cannot make a mount namespace: " << std::strerror(errno);
  ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
  char path[] = "/tmp/tolmar-hosts-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  close(fd);
  std::ofstream(path) << lines;
  ASSERT_EQ(mount(path, "/etc/hosts", nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  // The mount keeps the file's contents; the name is no longer needed.
  unlink(path);
}

}  // namespace nettest
