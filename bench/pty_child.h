// The benchmarks' way of running the real program: koredit started in a
// pseudo-terminal (80 x 25 unless told) with a fixed environment, the clock
// they time it by.
#pragma once

#include <pty.h>
#include <sys/types.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace koredit_bench {

inline double NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Child {
  pid_t pid = -1;
  int master = -1;  // our side of the pseudo-terminal
  double startMs = 0;
};

// Starts argv[0] with argv and env on a new pseudo-terminal of cols x rows;
// on a failure says so as who and ends the benchmark.
inline Child StartInPty(const char* who, std::vector<std::string> argv, std::vector<std::string> env,
                        unsigned short cols = 80, unsigned short rows = 25) {
  std::vector<char*> argp;
  std::vector<char*> envp;
  for (std::string& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  winsize size{};
  size.ws_row = rows;
  size.ws_col = cols;
  Child c;
  int slave = -1;
  const auto fail = [who](const char* call) {
    std::fprintf(stderr, "%s: %s: %s\n", who, call, std::strerror(errno));
    std::exit(1);
  };
  if (::openpty(&c.master, &slave, nullptr, nullptr, &size) != 0) fail("openpty");
  c.startMs = NowMs();
  c.pid = ::fork();
  if (c.pid < 0) fail("fork");
  if (c.pid == 0) {
    ::close(c.master);
    if (::login_tty(slave) != 0) ::_exit(126);
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
  ::close(slave);
  return c;
}

}  // namespace koredit_bench
