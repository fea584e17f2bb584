// The real backend on a pseudo-terminal: a child process starts it, shows a
// screen and reports each input event through a pipe; the test types bytes
// into the terminal, reads what the child drew, resizes the terminal, sends
// signals, and checks that the terminal's modes come back as they were.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "terminal/ncurses_terminal.h"
#include "tui/failure.h"
#include "tui/screen.h"

namespace koredit {
namespace {

// Long enough for a loaded machine; a wait that ends here is a failure.
constexpr auto kPatience = std::chrono::seconds(10);

void Report(int fd, const std::string& line) {
  const std::string text = line + "\n";
  const ssize_t ignored = ::write(fd, text.data(), text.size());
  (void)ignored;
}

std::string Describe(const InputEvent& e) {
  switch (e.kind) {
    case InputKind::Key: return "K " + std::to_string(e.key);
    case InputKind::Break: return "B";
    case InputKind::MousePress: return "P " + std::to_string(e.row) + " " + std::to_string(e.col);
    case InputKind::MouseRelease: return "R " + std::to_string(e.row) + " " + std::to_string(e.col);
    case InputKind::WheelUp: return "U " + std::to_string(e.row) + " " + std::to_string(e.col);
    case InputKind::WheelDown: return "D " + std::to_string(e.row) + " " + std::to_string(e.col);
    case InputKind::Paste: return "T " + e.text + (e.pasteCut ? " cut" : "");
    case InputKind::Resize: return "Z " + std::to_string(e.row) + " " + std::to_string(e.col);
  }
  return "?";
}

class PtyChild {
 public:
  // Runs body in a child whose standard input, output and error are a new
  // 80 x 25 terminal; body reports on the given descriptor.
  PtyChild(const char* term, const std::function<int(int)>& body) {
    winsize size{25, 80, 0, 0};
    int pipeFds[2];
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0 || ::pipe(pipeFds) != 0) return;
    ::tcgetattr(slave_, &before_);
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      ::close(pipeFds[0]);
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) ::dup2(slave_, fd);
      ::close(slave_);
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      if (term != nullptr) ::setenv("TERM", term, 1); else ::unsetenv("TERM");
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::_exit(body(pipeFds[1]));
    }
    ::close(pipeFds[1]);
    reports_ = pipeFds[0];
  }

  ~PtyChild() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, slave_, reports_})
      if (fd >= 0) ::close(fd);
  }

  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  const termios& ModesBefore() const { return before_; }

  termios Modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }

  void Send(std::string_view bytes) const {
    const ssize_t ignored = ::write(master_, bytes.data(), bytes.size());
    (void)ignored;
  }

  // Closes the terminal's other end, as a terminal window that closes does.
  void CloseTerminal() {
    ::close(master_);
    master_ = -1;
  }

  // How many bytes the child has read so far, all calls together (0 when
  // that cannot be told).
  unsigned long long BytesRead() const {
    std::FILE* io = std::fopen(("/proc/" + std::to_string(pid_) + "/io").c_str(), "r");
    if (io == nullptr) return 0;
    unsigned long long n = 0;
    const int found = std::fscanf(io, "rchar: %llu", &n);
    std::fclose(io);
    return found == 1 ? n : 0;
  }

  // Sends bytes and waits until the child has read them: the terminal
  // hands typed bytes on to the reading side in a step of its own, so a
  // change of size made at once after them may reach the child first.
  bool SendAndWaitTaken(std::string_view bytes) {
    const unsigned long long before = BytesRead();
    Send(bytes);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (BytesRead() < before + bytes.size()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump(false);
    }
    return true;
  }

  void Resize(unsigned short rows, unsigned short cols) const {
    const winsize size{rows, cols, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  // The next line the child reported; empty when none came in time.
  std::string NextReport() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      const std::size_t end = reportText_.find('\n');
      if (end != std::string::npos) {
        std::string line = reportText_.substr(0, end);
        reportText_.erase(0, end + 1);
        return line;
      }
      if (std::chrono::steady_clock::now() > deadline || !Pump(true)) return "";
    }
  }

  // Waits until the output from position from on holds text; returns the
  // position just after it, or npos.
  std::size_t WaitForOutput(std::string_view text, std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      const std::size_t at = output.find(text, from);
      if (at != std::string::npos) return at + text.size();
      if (std::chrono::steady_clock::now() > deadline || !Pump(false)) return std::string::npos;
    }
  }

  // The child's wait status once it has ended, or -1.
  int WaitExit() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        Pump(false);
        return status;
      }
      Pump(false);
    }
    return -1;
  }

  std::string output;

 private:
  // Reads what is there from the terminal and the report pipe, waiting a
  // little; false once both are closed.
  bool Pump(bool wantReport) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {reports_, POLLIN, 0}};
    if (::poll(fds, 2, 50) < 0) return true;
    char buffer[4096];
    bool open = true;
    if ((fds[0].revents & POLLIN) != 0) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
    }
    if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
      const ssize_t n = ::read(reports_, buffer, sizeof buffer);
      if (n > 0) reportText_.append(buffer, static_cast<std::size_t>(n));
      if (n == 0 && wantReport) open = false;
    }
    return open;
  }

  int master_ = -1;
  int slave_ = -1;
  int reports_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  termios before_{};
  std::string reportText_;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// The child of most tests: the backend showing "Hello ══" and reporting
// every event. "c" shows the cursor elsewhere, "w" writes a word, "q" ends,
// "s" crashes.
int EchoEvents(int reports) {
  try {
    auto terminal = StartNcursesTerminal();
    Screen s;
    SetColours(s, 15, 1);
    ClearScreen(s);
    WriteText(s, "Hello \xCD\xCD");
    Report(reports, "ready");
    for (;;) {
      terminal->Present(s);
      const InputEvent e = terminal->NextInput();
      Report(reports, Describe(e));
      if (e.kind == InputKind::Resize) {
        SetScreenRows(s, e.row);
        WriteText(s, "Hello \xCD\xCD");
      }
      if (e.kind != InputKind::Key) continue;
      if (e.key == 'q') break;
      if (e.key == 's') std::raise(SIGSEGV);
      if (e.key == 'c') {
        MoveCursor(s, 5, 5);
        ShowCursor(s, true);
      }
      if (e.key == 'w') WriteText(s, "World");
    }
    RestoreTerminal();
    return 0;
  } catch (const ProgramExit& end) {
    Report(reports, "X " + std::to_string(end.status) + " " + std::to_string(end.signal) + (end.terminalClosed ? " closed" : ""));
    RestoreTerminal();
    if (end.signal != 0) {
      std::signal(end.signal, SIG_DFL);
      std::raise(end.signal);
    }
    return end.status;
  }
}

TEST(NcursesTerminal, KeysArriveDecodedInRawModeAndTheModesComeBack) {
  PtyChild child("xterm-256color", EchoEvents);
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.NextReport(), "ready");
  ASSERT_NE(child.WaitForOutput("Hello \u2550\u2550"), std::string::npos) << child.output;

  const termios running = child.Modes();
  EXPECT_EQ(running.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(running.c_iflag & (IXON | ICRNL), 0u);

  const std::vector<std::pair<std::string, std::string>> keys = {
      {"\x1b[A", "K 18432"},      // Up
      {"\x1bOA", "K 18432"},      // Up, keypad mode
      {"\x1b[1;5D", "K 29440"},   // Ctrl+Left
      {"\x1b[21~", "K 17408"},    // F10
      {"\x1bg", "K 8704"},        // Alt+G
      {"\x1b", "K 27"},           // Esc alone, after the timeout
      {"\xc3\xa9", "K 130"},      // é
      {"\r", "K 13"},             // Enter stays CR
      {"\n", "K 10"},             // Ctrl+J
      {"\x7f", "K 8"},            // Backspace
      {"\x11", "K 17"},           // Ctrl+Q: no flow control
      {"\x13", "K 19"},           // Ctrl+S
      {"\x19", "K 25"},           // Ctrl+Y
      {"\x1a", "K 26"},           // Ctrl+Z: no job control
      {"\x03", "B"},              // Ctrl+C is the break
      {"\x1b[27;5;13~", "K 10"},  // Ctrl+Enter
  };
  for (const auto& [bytes, expected] : keys) {
    child.Send(bytes);
    EXPECT_EQ(child.NextReport(), expected) << testing::PrintToString(bytes);
  }
  ::kill(child.Pid(), SIGINT);
  EXPECT_EQ(child.NextReport(), "B");

  child.Send("q");
  EXPECT_EQ(child.NextReport(), "K 113");
  const int status = child.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(SameModes(child.Modes(), child.ModesBefore()));
  // The alternate screen is left, the key modes reset.
  EXPECT_NE(child.output.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(child.output.find("\x1b[>4m"), std::string::npos);
}

TEST(NcursesTerminal, AnUnchangedScreenOrACursorMoveSendsAlmostNothing) {
  PtyChild child("xterm-256color", EchoEvents);
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.NextReport(), "ready");
  ASSERT_NE(child.WaitForOutput("Hello"), std::string::npos);
  child.Send("x");
  ASSERT_EQ(child.NextReport(), "K 120");
  const std::size_t mark = child.output.size();
  child.Send("c");
  ASSERT_EQ(child.NextReport(), "K 99");
  child.Send("x");
  ASSERT_EQ(child.NextReport(), "K 120");
  child.Send("w");
  ASSERT_EQ(child.NextReport(), "K 119");
  const std::size_t end = child.WaitForOutput("World", mark);
  ASSERT_NE(end, std::string::npos);
  const std::string sent = child.output.substr(mark, end - mark);
  // Two unchanged frames, a cursor move and one word: a full repaint of the
  // 2,000 cells would be far longer.
  EXPECT_LT(sent.size(), 120u) << testing::PrintToString(sent);
  EXPECT_EQ(sent.find("Hello"), std::string::npos);
  // The cursor is shown as an underline where it was moved.
  EXPECT_NE(sent.find("\x1b[4 q"), std::string::npos) << testing::PrintToString(sent);
  child.Send("q");
  EXPECT_TRUE(WIFEXITED(child.WaitExit()));
}

TEST(NcursesTerminal, ATooSmallTerminalShowsTheSizeNeededAndDropsKeysUntilLargeEnough) {
  PtyChild child("xterm-256color", EchoEvents);
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.NextReport(), "ready");
  ASSERT_NE(child.WaitForOutput("Hello"), std::string::npos);
  child.Resize(20, 60);
  std::size_t mark = child.WaitForOutput("koredit needs a terminal of 80 x 24; this one is 60 x 20");
  ASSERT_NE(mark, std::string::npos) << testing::PrintToString(child.output);
  ASSERT_TRUE(child.SendAndWaitTaken("z"));
  child.Resize(30, 100);
  mark = child.WaitForOutput("Hello", mark);
  ASSERT_NE(mark, std::string::npos);
  child.Send("k");
  // The z typed while the screen could not be seen was dropped.
  EXPECT_EQ(child.NextReport(), "K 107");
  child.Send("q");
  EXPECT_EQ(child.NextReport(), "K 113");
  EXPECT_TRUE(WIFEXITED(child.WaitExit()));
}

// While the note shows nothing can be answered: a break ends the program at
// once, by Ctrl+C or by SIGINT.
TEST(NcursesTerminal, ABreakWhileTheTerminalIsTooSmallEndsTheProgramAtOnce) {
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGINT" : "Ctrl+C");
    PtyChild child("xterm-256color", EchoEvents);
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.NextReport(), "ready");
    ASSERT_NE(child.WaitForOutput("Hello"), std::string::npos);
    child.Resize(23, 80);
    const std::size_t mark = child.WaitForOutput("this one is 80 x 23. Make it larger, or");
    ASSERT_NE(mark, std::string::npos) << testing::PrintToString(child.output);
    ASSERT_NE(child.WaitForOutput("press Ctrl+C to quit.", mark), std::string::npos);
    if (bySignal) {
      ::kill(child.Pid(), SIGINT);
    } else {
      child.Send("\x03");
    }
    EXPECT_EQ(child.NextReport(), "X 1 0");
    const int status = child.WaitExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(SameModes(child.Modes(), child.ModesBefore()));
  }
}

TEST(NcursesTerminal, TerminationSignalsEndTheWaitAndTheSignalEndsTheProcess) {
  // Every signal whose default ends the process, and that is no fault of
  // the program's own, ends it the same way.
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGRTMIN, SIGRTMAX}) {
    PtyChild child("screen", EchoEvents);
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.NextReport(), "ready");
    ASSERT_NE(child.WaitForOutput("Hello"), std::string::npos);
    ::kill(child.Pid(), sig);
    EXPECT_EQ(child.NextReport(), "X " + std::to_string(128 + sig) + " " + std::to_string(sig));
    const int status = child.WaitExit();
    ASSERT_TRUE(WIFSIGNALED(status)) << sig << " " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(SameModes(child.Modes(), child.ModesBefore())) << sig;
  }
}

// The terminal closed under a run started from a shell: the shell leads the
// session and alone gets the hang-up signal, and the run finds its input
// gone. It ends as a hang-up does, with status 1, at once.
TEST(NcursesTerminal, ATerminalClosedUnderARunFromAShellEndsItAsAHangUp) {
  PtyChild child("xterm-256color", [](int reports) {
    std::signal(SIGHUP, SIG_IGN);  // the shell lives on
    const pid_t run = ::fork();
    if (run == 0) {
      std::signal(SIGHUP, SIG_DFL);
      ::_exit(EchoEvents(reports));
    }
    int status = 0;
    while (::waitpid(run, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  });
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.NextReport(), "ready");
  ASSERT_NE(child.WaitForOutput("Hello"), std::string::npos);
  child.Send("x");
  ASSERT_EQ(child.NextReport(), "K 120");
  child.CloseTerminal();
  EXPECT_EQ(child.NextReport(), "X 1 0 closed");
  const int status = child.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// The terminal the screen goes to closes while the run is busy, its input
// still there (here another terminal): the next frame's write fails with
// EIO, and the next read ends the run as a hang-up instead of waiting on.
TEST(NcursesTerminal, AWriteTheTerminalRefusesEndsTheRunAsAHangUp) {
  PtyChild child("xterm-256color", [](int reports) {
    int outputMaster = -1;
    int outputSlave = -1;
    const winsize size{25, 80, 0, 0};
    if (::openpty(&outputMaster, &outputSlave, nullptr, nullptr, &size) != 0) return 2;
    ::dup2(outputSlave, 1);
    ::close(outputSlave);
    try {
      auto terminal = StartNcursesTerminal();
      Screen s;
      WriteText(s, "Hello");
      terminal->Present(s);
      ::close(outputMaster);  // the window the screen is in closes
      WriteText(s, " World");
      terminal->Present(s);
      Report(reports, "drawn");
      terminal->NextInput();
      Report(reports, "read");
    } catch (const ProgramExit& end) {
      Report(reports, "X " + std::to_string(end.status) + " " + std::to_string(end.signal) +
                          (end.terminalClosed ? " closed" : ""));
    }
    RestoreTerminal();
    return 0;
  });
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.NextReport(), "drawn");
  EXPECT_EQ(child.NextReport(), "X 1 0 closed");
  EXPECT_TRUE(WIFEXITED(child.WaitExit()));
}

TEST(NcursesTerminal, ACrashSignalGivesTheTerminalBackThenEndsTheProcess) {
  PtyChild child("xterm-256color", [](int reports) {
    auto terminal = StartNcursesTerminal();
    Screen s;
    WriteText(s, "Hello");
    terminal->Present(s);
    Report(reports, "ready");
    std::raise(SIGSEGV);
    return 0;
  });
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.NextReport(), "ready");
  const int status = child.WaitExit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_TRUE(SameModes(child.Modes(), child.ModesBefore()));
  const std::size_t hello = child.output.find("Hello");
  ASSERT_NE(hello, std::string::npos);
  EXPECT_NE(child.output.find("\x1b[?1049l", hello), std::string::npos);
}

// The child of the mouse tests: "m" asks for mouse reports, "n" stops
// them, "q" ends, "s" crashes; each mouse event is reported with its time.
int MouseEvents(int reports) {
  auto terminal = StartNcursesTerminal();
  Screen s;
  WriteText(s, "Hello");
  Report(reports, "ready");
  for (;;) {
    terminal->Present(s);
    const InputEvent e = terminal->NextInput();
    if (e.kind == InputKind::Key && (e.key == 'm' || e.key == 'n')) {
      terminal->SetMouseReporting(e.key == 'm');
      Report(reports, e.key == 'm' ? "on" : "off");
    } else if (e.kind == InputKind::Key && e.key == 's') {
      std::raise(SIGSEGV);
    } else if (e.kind == InputKind::Key && e.key == 'q') {
      break;
    } else if (e.kind == InputKind::Resize) {
      SetScreenRows(s, e.row);
      WriteText(s, "Hello");
      Report(reports, Describe(e));
    } else {
      Report(reports, Describe(e) + (e.kind == InputKind::Key ? "" : " at " + std::to_string(e.timeMs)));
    }
  }
  RestoreTerminal();
  return 0;
}

// The program is asked for a screen of the size that fits: 24 rows at 80 x
// 24, 25 in anything larger, where the screen stands centred and a mouse
// report names the screen's cell under the pointer; one beside the screen
// is dropped.
TEST(NcursesTerminal, TheScreenTakesTheSizeThatFitsCentredWithTheMouseOnItsCells) {
  PtyChild child("xterm-256color", MouseEvents);
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.NextReport(), "ready");
  ASSERT_NE(child.WaitForOutput("Hello"), std::string::npos);
  child.Send("m");
  ASSERT_EQ(child.NextReport(), "on");

  child.Resize(24, 80);
  ASSERT_EQ(child.NextReport(), "Z 24 80");
  child.Send("\x1b[<0;80;24M");
  EXPECT_EQ(child.NextReport().substr(0, 9), "P 24 80 a");

  const std::size_t mark = child.output.size();
  child.Resize(40, 120);
  ASSERT_EQ(child.NextReport(), "Z 25 80");
  // Rows 8 to 32 and columns 21 to 100 of the terminal.
  const std::size_t at = child.WaitForOutput("\x1b[8;21H", mark);
  ASSERT_NE(at, std::string::npos) << testing::PrintToString(child.output.substr(mark));
  EXPECT_NE(child.WaitForOutput("Hello", at), std::string::npos);
  child.Send("\x1b[<0;20;8M\x1b[<0;21;33M\x1b[<0;101;32M\x1b[<0;21;8M");
  EXPECT_EQ(child.NextReport().substr(0, 7), "P 1 1 a");
  child.Send("\x1b[<65;100;32M");
  EXPECT_EQ(child.NextReport().substr(0, 9), "D 25 80 a");

  // Back to 80 x 25: the same size of screen, so no new one is asked for,
  // and the screen is at the top left again.
  child.Resize(25, 80);
  ASSERT_NE(child.WaitForOutput("Hello", at + 5), std::string::npos);
  child.Send("\x1b[<0;1;1M");
  EXPECT_EQ(child.NextReport().substr(0, 7), "P 1 1 a");
  child.Send("q");
  EXPECT_TRUE(WIFEXITED(child.WaitExit()));
}

TEST(NcursesTerminal, MouseReportsAreAskedForWhereTerminfoHasAMouseAndSwitchedOffOnEveryWayOut) {
  struct Case {
    const char* term;
    std::string on;  // empty: the terminal has no mouse, and no mouse mode is ever sent
    std::string off;
  };
  const Case cases[] = {
      {"xterm-256color", "\x1b[?1000h\x1b[?1006h", "\x1b[?1006l\x1b[?1000l"},
      {"screen", "\x1b[?1000h\x1b[?1006h", "\x1b[?1006l\x1b[?1000l"},
      {"linux", "\x1b[?1000h", "\x1b[?1000l"},
      {"vt100", "", ""},
  };
  for (const Case& c : cases) {
    for (const char* end : {"q", "s"}) {
      PtyChild child(c.term, MouseEvents);
      ASSERT_TRUE(child.Started());
      ASSERT_EQ(child.NextReport(), "ready");
      ASSERT_NE(child.WaitForOutput("Hello"), std::string::npos);
      const std::size_t beforeOn = child.output.size();
      child.Send("m");
      ASSERT_EQ(child.NextReport(), "on");
      // Both forms are read whichever was asked for; the time is the read's.
      child.Send("\x1b[<0;3;4M");
      const std::string first = child.NextReport();
      child.Send("\x1b[Ma!!");
      const std::string second = child.NextReport();
      ASSERT_EQ(first.substr(0, 9), "P 4 3 at ") << c.term;
      ASSERT_EQ(second.substr(0, 9), "D 1 1 at ") << c.term;
      const long long t1 = std::stoll(first.substr(9));
      const long long t2 = std::stoll(second.substr(9));
      EXPECT_GT(t1, 0) << c.term;
      EXPECT_LE(t1, t2) << c.term;

      child.Send(end);
      const int status = child.WaitExit();
      EXPECT_TRUE(end[0] == 'q' ? WIFEXITED(status) : WIFSIGNALED(status)) << c.term << " " << status;
      EXPECT_TRUE(SameModes(child.Modes(), child.ModesBefore())) << c.term;
      const std::string& out = child.output;
      if (c.on.empty()) {
        EXPECT_EQ(out.find("\x1b[?100"), std::string::npos) << c.term << ": " << testing::PrintToString(out);
        continue;
      }
      const std::size_t on = out.find(c.on, beforeOn);
      ASSERT_NE(on, std::string::npos) << c.term << ": " << testing::PrintToString(out.substr(beforeOn));
      EXPECT_EQ(out.find("\x1b[?100", beforeOn), on) << c.term << ": nothing before the switch";
      EXPECT_NE(out.find(c.off, on), std::string::npos) << c.term << " " << end << ": " << testing::PrintToString(out.substr(on));
    }
  }
}

// Bracketed paste is asked for where the terminal takes it, and given back
// on the way out: the normal end, a termination signal, a crash.
TEST(NcursesTerminal, BracketedPasteIsAskedForAndGivenBackOnEveryWayOut) {
  struct Case {
    const char* term;
    bool paste;  // the terminal has bracketed paste
  };
  const Case cases[] = {{.term = "xterm-256color", .paste = true}, {.term = "screen", .paste = true},
                        {.term = "linux", .paste = false}};
  for (const Case& c : cases) {
    for (const char* end : {"q", "s", "TERM"}) {
      PtyChild child(c.term, EchoEvents);
      ASSERT_TRUE(child.Started());
      ASSERT_EQ(child.NextReport(), "ready");
      ASSERT_NE(child.WaitForOutput("Hello"), std::string::npos);
      const std::size_t on = child.output.find("\x1b[?2004h");
      if (c.paste) {
        ASSERT_NE(on, std::string::npos) << c.term;
        // A paste is one event, nothing in it a key.
        child.Send("\x1b[200~ab\rq\x03\x1b[201~");
        EXPECT_EQ(child.NextReport(), "T abq cut") << c.term;
      }
      if (std::string(end) == "TERM") {
        ::kill(child.Pid(), SIGTERM);
      } else {
        child.Send(end);
      }
      const int status = child.WaitExit();
      EXPECT_TRUE(std::string(end) == "q" ? WIFEXITED(status) : WIFSIGNALED(status)) << c.term << " " << end;
      EXPECT_TRUE(SameModes(child.Modes(), child.ModesBefore())) << c.term << " " << end;
      if (!c.paste) {
        EXPECT_EQ(child.output.find("\x1b[?2004"), std::string::npos) << c.term;
        continue;
      }
      EXPECT_NE(child.output.find("\x1b[?2004l", on), std::string::npos)
          << c.term << " " << end << ": " << testing::PrintToString(child.output.substr(on));
    }
  }
}

TEST(NcursesTerminal, TerminalProblemNamesWhyTheTerminalCannotBeUsed) {
  struct Case {
    const char* term;
    const char* expected;  // part of the answer; empty: usable
  };
  const Case cases[] = {
      {nullptr, "TERM is not set"},
      {"", "TERM is not set"},
      {"no-such-terminal-here", "'no-such-terminal-here' is not known"},
      {"dumb", "cannot place the cursor"},
      {"xterm-256color", ""},
      {"linux", ""},
      // An entry this machine lacks falls back to a near relative.
      {"tmux-no-such-variant", ""},
  };
  for (const Case& c : cases) {
    PtyChild child(c.term, [](int reports) {
      Report(reports, "[" + TerminalProblem() + "]");
      return 0;
    });
    ASSERT_TRUE(child.Started());
    const std::string answer = child.NextReport();
    if (c.expected[0] == 0) {
      EXPECT_EQ(answer, "[]") << (c.term ? c.term : "(unset)");
    } else {
      EXPECT_NE(answer.find(c.expected), std::string::npos) << answer;
    }
    child.WaitExit();
  }
  PtyChild notATerminal("xterm", [](int reports) {
    const int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, 0);
    Report(reports, TerminalProblem());
    return 0;
  });
  ASSERT_TRUE(notATerminal.Started());
  EXPECT_EQ(notATerminal.NextReport(), "standard input is not a terminal");
  notATerminal.WaitExit();
}

}  // namespace
}  // namespace koredit
