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

constexpr std::array<int, 7> kFlagSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kHandled = kFlagSignals.size() + kCrashSignals.size();

std::array<struct sigaction, kHandled> gPrevious{};
bool gInstalled = false;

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

  std::size_t slot = 0;
  for (int sig : kFlagSignals) {
    struct sigaction action {};
    action.sa_handler = OnFlagSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a wait in poll wakes up
    ::sigaction(sig, &action, &gPrevious[slot++]);
  }
  for (int sig : kCrashSignals) {
    struct sigaction action {};
    action.sa_handler = OnCrashSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    ::sigaction(sig, &action, &gPrevious[slot++]);
  }
  gInstalled = true;
}

void RemoveHandlers() {
  if (!gInstalled) return;
  std::size_t slot = 0;
  for (int sig : kFlagSignals) ::sigaction(sig, &gPrevious[slot++], nullptr);
  for (int sig : kCrashSignals) ::sigaction(sig, &gPrevious[slot++], nullptr);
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
