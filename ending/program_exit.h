// How a run ends: the ProgramExit thrown from wherever the run stops (a way
// out of the menu, a failure, a break, an ending signal or the terminal
// closed) up to main, which
// gives the terminal back, says what the end carries and exits with its
// status.
#pragma once

#include <csignal>
#include <string>

namespace koredit {

// main restores the terminal, prints message (if any) on standard error
// and, after a normal end (status 0), what the run wrote on standard
// output, and exits with status.
struct ProgramExit {
  int status = 0;
  std::string message;
  int signal = 0;  // a termination signal to raise again once the terminal is back
  // The terminal went (its input ended or failed, or a write to it did)
  // with no signal to say so: the end keeps what a hang-up keeps.
  bool terminalClosed = false;
};

constexpr int kExitFailure = 1;

// The signal of a hang-up: the terminal gone, or on Windows (which has no
// such signal) the console window closed, the user logging off or the
// system shutting down.
#ifdef SIGHUP
constexpr int kHangUpSignal = SIGHUP;
#else
constexpr int kHangUpSignal = 1;
#endif

}  // namespace koredit
