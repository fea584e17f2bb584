#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

namespace koredit::session {
namespace {

// Everything here is read by signal handlers, so it is plain static data.
termios gSavedModes{};
int gTtyFd = -1;
volatile std::sig_atomic_t gHaveSavedModes = 0;

std::array<char, 1024> gResetBytes{};
std::size_t gResetLength = 0;
int gResetFd = -1;

volatile std::sig_atomic_t gInterrupt = 0;
volatile std::sig_atomic_t gEndSignal = 0;
volatile std::sig_atomic_t gResize = 0;
volatile std::sig_atomic_t gSuspend = 0;
volatile std::sig_atomic_t gContinue = 0;

int gWakePipe[2] = {-1, -1};

// How each signal is met. A flag signal only leaves a flag for the input
// loop: a break, a resize, a stop or a continue, or the end of the program,
// which main carries out once the terminal is given back (every signal
// whose default is to end the process and that is not a fault of the
// program itself). A crash signal gives the terminal back in the handler,
// then ends the process by its default action. SIGPIPE is ignored: a write
// to a closed pipe fails instead.
enum class Reaction { kNone, kFlag, kCrash, kIgnore };

constexpr int kFlagSignals[] = {SIGINT,  SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGHUP, SIGQUIT,   SIGUSR1, SIGUSR2,
                                SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR, SIGSTKFLT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr int kIgnoredSignals[] = {SIGPIPE};

std::array<Reaction, NSIG> gReaction{};
std::array<struct sigaction, NSIG> gPrevious{};
bool gInstalled = false;

// Every signal that has a reaction, the real-time ones (whose default ends
// the process) among the flag signals.
void FillReactions() {
  gReaction.fill(Reaction::kNone);
  for (int sig : kFlagSignals) gReaction[static_cast<std::size_t>(sig)] = Reaction::kFlag;
  for (int sig = SIGRTMIN; sig <= SIGRTMAX && sig < NSIG; ++sig) gReaction[static_cast<std::size_t>(sig)] = Reaction::kFlag;
  for (int sig : kCrashSignals) gReaction[static_cast<std::size_t>(sig)] = Reaction::kCrash;
  for (int sig : kIgnoredSignals) gReaction[static_cast<std::size_t>(sig)] = Reaction::kIgnore;
}

// The crash handler runs on its own stack, so that a stack overflow can
// still give the terminal back.
alignas(16) std::array<char, 64 * 1024> gAltStack{};

void Wake() {
  if (gWakePipe[1] >= 0) {
    const char byte = 1;
    const ssize_t ignored = ::write(gWakePipe[1], &byte, 1);
    (void)ignored;
  }
}

void OnFlagSignal(int sig) {
  const int savedErrno = errno;
  switch (sig) {
    case SIGINT: gInterrupt = 1; break;
    case SIGWINCH: gResize = 1; break;
    case SIGTSTP: gSuspend = 1; break;
    case SIGCONT: gContinue = 1; break;
    default: gEndSignal = sig; break;
  }
  Wake();
  errno = savedErrno;
}

void OnCrashSignal(int sig) {
  if (gResetFd >= 0 && gResetLength > 0) {
    const ssize_t ignored = ::write(gResetFd, gResetBytes.data(), gResetLength);
    (void)ignored;
  }
  if (gHaveSavedModes != 0) ::tcsetattr(gTtyFd, TCSANOW, &gSavedModes);
  // Let the signal end the process as it would have: the default action
  // takes over once this handler returns (or the fault repeats).
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void MakeWakePipe() {
  if (gWakePipe[0] >= 0) return;
  if (::pipe(gWakePipe) != 0) {
    gWakePipe[0] = gWakePipe[1] = -1;
    return;
  }
  for (int fd : gWakePipe) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

bool TakeFlag(volatile std::sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

}  // namespace

bool SaveModes(int fd) {
  if (::tcgetattr(fd, &gSavedModes) != 0) return false;
  gTtyFd = fd;
  gHaveSavedModes = 1;
  return true;
}

void SetRawModes() {
  if (gHaveSavedModes == 0) return;
  termios raw{};
  if (::tcgetattr(gTtyFd, &raw) != 0) return;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(gTtyFd, TCSANOW, &raw);
}

void RestoreModes() {
  if (gHaveSavedModes == 0) return;
  while (::tcsetattr(gTtyFd, TCSANOW, &gSavedModes) != 0 && errno == EINTR) {
  }
}

void InstallHandlers() {
  if (gInstalled) return;
  MakeWakePipe();
  stack_t stack{};
  stack.ss_sp = gAltStack.data();
  stack.ss_size = gAltStack.size();
  ::sigaltstack(&stack, nullptr);

  FillReactions();
  for (int sig = 1; sig < NSIG; ++sig) {
    const Reaction reaction = gReaction[static_cast<std::size_t>(sig)];
    if (reaction == Reaction::kNone) continue;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    switch (reaction) {
      case Reaction::kFlag:
        action.sa_handler = OnFlagSignal;
        action.sa_flags = 0;  // no restart: a wait in poll wakes up
        break;
      case Reaction::kCrash:
        action.sa_handler = OnCrashSignal;
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        break;
      default:
        action.sa_handler = SIG_IGN;
        break;
    }
    ::sigaction(sig, &action, &gPrevious[static_cast<std::size_t>(sig)]);
  }
  gInstalled = true;
}

void RemoveHandlers() {
  if (!gInstalled) return;
  for (int sig = 1; sig < NSIG; ++sig)
    if (gReaction[static_cast<std::size_t>(sig)] != Reaction::kNone) ::sigaction(sig, &gPrevious[static_cast<std::size_t>(sig)], nullptr);
  gInstalled = false;
}

void SetEmergencyReset(std::string_view bytes, int fd) {
  gResetLength = 0;
  const std::size_t n = std::min(bytes.size(), gResetBytes.size());
  std::memcpy(gResetBytes.data(), bytes.data(), n);
  gResetFd = fd;
  gResetLength = n;
}

int WakeFd() { return gWakePipe[0]; }

void DrainWake() {
  if (gWakePipe[0] < 0) return;
  char buffer[64];
  while (::read(gWakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

bool TakeInterrupt() { return TakeFlag(gInterrupt); }
int PendingEndSignal() { return gEndSignal; }
bool TakeResize() { return TakeFlag(gResize); }
bool TakeSuspend() { return TakeFlag(gSuspend); }
bool TakeContinue() { return TakeFlag(gContinue); }

}  // namespace koredit::session
