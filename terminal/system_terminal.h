// The terminal of the system koredit runs on, and the system's side of a
// run around it, as main uses them. Each system's backend provides all of
// it: terminal/ncurses_terminal.cpp on Linux, terminal/console_terminal.cpp
// on Windows.
//
// Order of use: a SystemRun for the whole of main, then ProgramArguments;
// for the editor TerminalProblem (before any file is touched), then
// StartTerminal; at every end HoldEndingSignals, then RestoreTerminal
// (idempotent), then what the end keeps and says, then EndRun last.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tui/terminal.h"

namespace koredit {

// What every run needs of the system from its first line to its last,
// whatever it does (a verb or the editor). On Linux a write past the
// file-size limit fails (EFBIG, a full disk to the saves) instead of ending
// the process half-way through it. On Windows the standard streams carry
// the program's bytes as they are, with no CR put before each line end, so
// that an export to standard output is the same file as on Linux; a
// console shows them as UTF-8 (the names koredit prints) for the run and
// gets its own code page back at the end.
class SystemRun {
 public:
  SystemRun();
  ~SystemRun();
  SystemRun(const SystemRun&) = delete;
  SystemRun& operator=(const SystemRun&) = delete;
};

// The arguments after the program's name in UTF-8, the program's own
// encoding of names: on Linux as they come; on Windows from the UTF-16
// command line that wmain is given, whatever the console's code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);
std::vector<std::string> ProgramArguments(int argc, wchar_t** argv);

// Empty when the terminal can be used; otherwise one line saying why not.
std::string TerminalProblem();

// Brings the terminal up for the editor. Throws ProgramExit (status 1, with
// a message) when it cannot be used.
std::unique_ptr<Terminal> StartTerminal();

// Gives the terminal back as it was. Safe to call more than once and when
// the terminal was never started.
void RestoreTerminal();

// From here to EndRun the ending signals (on Linux SIGHUP, SIGTERM, SIGINT
// and SIGQUIT) wait, so that what the end keeps and says is not cut short;
// held before RestoreTerminal, a hang-up that comes as the terminal's
// handlers go waits too. On Windows the console's control handler holds a
// closing window open until EndRun by itself.
void HoldEndingSignals();

// The last step of a run, once its end is kept and said. On Linux signal
// (unless 0) is raised again with its default action, and ends the process
// as the ending signals held come through. On Windows a closing window is
// let close, and a window koredit has to itself (started from Explorer)
// waits for a key so that the last lines can be read before it closes; the
// status is all a Windows process ends with.
void EndRun(int signal);

}  // namespace koredit
