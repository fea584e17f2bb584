// The process side of the terminal: the terminal modes saved at start and
// given back at the end, the signal handlers and the flags they leave for
// the input loop, and the emergency reset a crash signal writes before the
// process ends. Used by the ncurses port only.
#pragma once

#include <string_view>

namespace koredit::session {

// Saves the modes of the terminal on fd, to be given back by RestoreModes.
bool SaveModes(int fd);
// Raw input on the saved terminal: keys arrive as bytes (no signals from
// Ctrl+C or Ctrl+Z, no flow control on Ctrl+S and Ctrl+Q, Enter stays CR),
// without echo.
void SetRawModes();
// The saved modes, as they were; does nothing when none were saved.
void RestoreModes();

// Installs the handlers for break, resize, stop/continue, every signal
// whose default ends the process, and the crash signals (which give the
// terminal back in the handler), and ignores SIGPIPE; remembers what each
// replaces.
void InstallHandlers();
// Puts back the handlers that were there before.
void RemoveHandlers();
// The bytes a crash signal writes to fd before the saved modes go back.
void SetEmergencyReset(std::string_view bytes, int fd);

// Readable whenever a signal has come; DrainWake empties it.
int WakeFd();
void DrainWake();

bool TakeInterrupt();    // SIGINT came
// A signal that ends the program (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM,
// a real-time signal, ...), else 0; stays set.
int PendingEndSignal();
bool TakeResize();       // SIGWINCH came
bool TakeSuspend();      // SIGTSTP came
bool TakeContinue();     // SIGCONT came

}  // namespace koredit::session
