#include "terminal/ncurses_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "ending/program_exit.h"
#include "terminal/backend_core.h"
#include "terminal/backend_port.h"
#include "terminal/cell_look.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_delta.h"
#include "terminal/terminal_session.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace koredit {
namespace {

constexpr int kInFd = 0;
constexpr int kOutFd = 1;

// Cursor keys send their terminfo sequences once the keypad is in transmit
// mode; Alt sends Esc as a prefix instead of setting the eighth bit (saved
// first and put back at the end); modifyOtherKeys makes xterm report
// Ctrl+Enter apart from Enter.
constexpr std::string_view kVtEnter = "\x1b[?1036s\x1b[?1036h\x1b[>4;1m";
constexpr std::string_view kVtReset = "\x1b[>4m\x1b[?1036r";
// Mouse reports of button presses and releases (and the wheel), in the SGR
// form where the terminal takes it, which reports any column.
constexpr std::string_view kMouseButtonsOn = "\x1b[?1000h";
constexpr std::string_view kMouseButtonsOff = "\x1b[?1000l";
constexpr std::string_view kMouseSgrOn = "\x1b[?1006h";
constexpr std::string_view kMouseSgrOff = "\x1b[?1006l";
constexpr std::string_view kShapeBlock = "\x1b[2 q";
constexpr std::string_view kShapeUnderline = "\x1b[4 q";
constexpr std::string_view kShapeDefault = "\x1b[0 q";
// Bracketed paste: pasted text comes between two marks, so that it is never
// taken for keys.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

// The bytes that switch mouse reports on and off.
struct MouseModes {
  std::string on;
  std::string off;
};

// What RestoreTerminal needs, whoever holds the backend object.
struct LiveTerminal {
  bool active = false;
  // The terminal has gone (hung up, its window closed): its input ended or
  // failed, or a write to it failed with EIO. Nothing more is drawn, read
  // or given back: there is no one to give it to.
  bool gone = false;
  std::string modeReset;  // written after endwin
  MouseModes mouse;
  bool mouseOn = false;
  bool exitHookSet = false;
};
LiveTerminal gLive;

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty() && !gLive.gone) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EIO) gLive.gone = true;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Curses says nothing of a write that failed: the errno it leaves does.
// EIO is what a terminal gives once it has hung up.
template <typename Output>
void CursesOutput(Output&& output) {
  if (gLive.gone) return;
  errno = 0;
  output();
  if (errno == EIO) gLive.gone = true;
}

const char* StringCap(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return nullptr;
  return s;
}

std::string CapOrEmpty(const char* name) {
  const char* s = StringCap(name);
  return s == nullptr ? std::string() : std::string(s);
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string TermVariable() {
  const char* term = std::getenv("TERM");
  return term == nullptr ? std::string() : std::string(term);
}

// Terminals that take xterm's private modes (or pass them on harmlessly).
bool TakesXtermModes(std::string_view term) {
  static constexpr std::array<std::string_view, 18> kFamilies = {
      "xterm", "tmux", "screen", "rxvt", "urxvt", "alacritty", "kitty", "foot", "wezterm",
      "st-", "konsole", "gnome", "vte", "putty", "mintty", "iterm", "contour", "ghostty"};
  for (std::string_view family : kFamilies)
    if (StartsWith(term, family)) return true;
  return term == "st";
}

// The terminfo entries to try for TERM: its own, then near relatives for
// machines where the exact entry is not installed.
std::vector<std::string> TypeCandidates(const std::string& term) {
  std::vector<std::string> out{term};
  auto add = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) out.emplace_back(n);
  };
  if (StartsWith(term, "tmux")) add({"tmux-256color", "screen-256color", "screen"});
  else if (StartsWith(term, "screen")) add({"screen-256color", "screen"});
  else if (StartsWith(term, "rxvt") || StartsWith(term, "urxvt")) add({"rxvt-unicode-256color", "rxvt-unicode", "rxvt", "xterm"});
  else if (StartsWith(term, "xterm") || term.find("256color") != std::string::npos) add({"xterm-256color", "xterm"});
  else if (StartsWith(term, "linux")) add({"linux"});
  return out;
}

enum class Probe { Usable, Unknown, NoDatabase, CannotMove };

Probe ProbeType(const std::string& name) {
  int error = 0;
  if (setupterm(name.c_str(), kOutFd, &error) != OK) return error == -1 ? Probe::NoDatabase : error == 0 ? Probe::Unknown : Probe::CannotMove;
  const bool canMove = StringCap("cup") != nullptr;
  del_curterm(cur_term);
  return canMove ? Probe::Usable : Probe::CannotMove;
}

struct TypeChoice {
  std::string name;
  std::string problem;
};

TypeChoice ChooseTerminalType() {
  const std::string term = TermVariable();
  if (term.empty()) return {"", "TERM is not set, so the terminal type is unknown"};
  Probe first = Probe::Unknown;
  bool tried = false;
  for (const std::string& name : TypeCandidates(term)) {
    const Probe p = ProbeType(name);
    if (p == Probe::Usable) return {name, ""};
    if (!tried) first = p;
    tried = true;
  }
  switch (first) {
    case Probe::NoDatabase: return {"", "no terminfo database found for the terminal type '" + term + "'"};
    case Probe::CannotMove: return {"", "the terminal type '" + term + "' cannot place the cursor"};
    default: return {"", "the terminal type '" + term + "' is not known to terminfo (set TERM to your terminal's type)"};
  }
}

// The code page 437 glyph as ncurses' line-drawing set has it, for
// terminals without UTF-8; other codes take their ASCII stand-in.
chtype NarrowGlyph(std::uint8_t code) {
  const char letter = LineDrawingLetter(code);
  if (letter != 0) return NCURSES_ACS(letter);
  return static_cast<chtype>(static_cast<unsigned char>(Cp437AsciiFallback(code)));
}

std::int64_t NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The bytes that switch mouse reports on and off: none where terminfo gives
// the terminal no mouse (kmous).
MouseModes MouseModesOf(bool xtermModes) {
  const std::string kmous = CapOrEmpty("kmous");
  if (kmous.empty()) return {};
  const bool sgr = xtermModes || kmous == "\x1b[<" || CapOrEmpty("XM").find("1006") != std::string::npos;
  MouseModes m{std::string(kMouseButtonsOn), std::string(kMouseButtonsOff)};
  if (sgr) {
    m.on += kMouseSgrOn;
    m.off.insert(0, kMouseSgrOff);
  }
  return m;
}

// The bytes that switch bracketed paste on and off: terminfo's (BE and BD)
// where it has them, else xterm's for the terminals that take its modes.
struct PasteModes {
  std::string on;
  std::string off;
};

PasteModes PasteModesOf(bool xtermModes) {
  PasteModes m{CapOrEmpty("BE"), CapOrEmpty("BD")};
  if (m.on.empty() || m.off.empty()) m = xtermModes ? PasteModes{std::string(kPasteOn), std::string(kPasteOff)} : PasteModes{};
  return m;
}

void RestoreAtExit() { RestoreTerminal(); }

// The ncurses port: the terminal's bytes read and decoded, the window
// measured, cells drawn with curses, and the signals of the session.
class NcursesPort final : public BackendPort {
 public:
  NcursesPort(KeyDecoder decoder, ColourDepth depth, bool utf8, bool shapes, bool xtermModes, std::string pasteOn)
      : decoder_(std::move(decoder)), depth_(depth), utf8_(utf8), shapes_(shapes), xtermModes_(xtermModes),
        pasteOn_(std::move(pasteOn)) {
    for (int code = 0; code < 256; ++code) {
      const auto c = static_cast<std::uint8_t>(code);
      const auto glyph = static_cast<wchar_t>(Cp437ToUnicode(c));
      // A glyph the locale does not know as one column wide would shift the
      // rest of the row: its ASCII stand-in goes instead.
      wide_[c] = ::wcwidth(glyph) == 1 ? glyph : static_cast<wchar_t>(Cp437AsciiFallback(c));
      narrow_[c] = NarrowGlyph(c);
    }
  }
  ~NcursesPort() override { RestoreTerminal(); }

  std::string_view DeviceName() const override { return "terminal"; }
  bool Live() const override { return gLive.active; }

  bool WaitForInput(InputQueue& queue) override {
    if (gLive.gone) return false;
    const int timeoutMs = AwaitsMoreBytes(decoder_) ? kEscTimeoutMs : decoder_.inPaste ? kPasteStallMs : -1;
    std::array<pollfd, 2> fds{pollfd{kInFd, POLLIN, 0}, pollfd{session::WakeFd(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    const int n = ::poll(fds.data(), count, timeoutMs);
    if (n < 0) return errno == EINTR || errno == EAGAIN || Gone();
    if (n == 0) {
      if (decoder_.inPaste) EndStalledPaste(decoder_);
      ExpireTimeout(decoder_);
      MoveDecoded(queue);
      return true;
    }
    if (count == 2 && fds[1].revents != 0) session::DrainWake();
    return ReadReady(fds[0].revents, queue);
  }

  bool ReadWaiting(InputQueue& queue) override {
    if (gLive.gone) return false;
    pollfd fd{kInFd, POLLIN, 0};
    const int n = ::poll(&fd, 1, 0);
    if (n < 0) return errno == EINTR || errno == EAGAIN || Gone();
    return n == 0 || ReadReady(fd.revents, queue);
  }

  void FlushInput() override {
    if (!gLive.gone) ::tcflush(kInFd, TCIFLUSH);
    ClearInput(decoder_);
  }

  void SetMouseReporting(bool on) override {
    gLive.mouseOn = on;
    WriteAll(kOutFd, on ? gLive.mouse.on : gLive.mouse.off);
  }

  int PendingEndSignal() override { return session::PendingEndSignal(); }
  bool TakeInterrupt() override { return session::TakeInterrupt(); }
  bool TakeResize() override { return session::TakeResize(); }

  bool TakeResumed() override {
    if (gLive.gone) {
      session::TakeSuspend();
      session::TakeContinue();
      return false;
    }
    if (session::TakeSuspend()) {
      Suspend();
      return true;
    }
    if (!session::TakeContinue()) return false;
    // Stopped and continued from outside: the shell may have changed the
    // terminal meanwhile.
    session::SetRawModes();
    EnterModes();
    return true;
  }

  WindowSize Measure() override {
    winsize ws{};
    if (::ioctl(kOutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 && (ws.ws_row != LINES || ws.ws_col != COLS))
      resize_term(ws.ws_row, ws.ws_col);
    return WindowSize{LINES, COLS};
  }

  void Blank() override {
    if (gLive.gone) return;
    cursor_ = CursorLook::Unknown;
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    clearok(curscr, TRUE);
  }

  // Only the cells that changed go to curses, which leaves the cursor after
  // the last of them: where the next change most often is.
  void DrawRows(int row, int col, std::span<const Cell> cells, std::span<const Cell> shown) override {
    if (gLive.gone) return;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (!shown.empty() && shown[i] == cells[i]) continue;
      PutGlyph(row + static_cast<int>(i / kScreenCols), col + static_cast<int>(i % kScreenCols), cells[i]);
    }
  }

  void ShowFrame(int row, int col, CursorLook look) override {
    CursesOutput([&] {
      if (look == CursorLook::Hidden) {
        curs_set(0);
      } else {
        wmove(stdscr, row, col);
        // Where the terminal cannot take a shape, "very visible" stands for
        // the tall insert cursor.
        curs_set(shapes_ || look == CursorLook::Underline ? 1 : 2);
      }
      wnoutrefresh(stdscr);
      doupdate();
    });
    if (gLive.gone) return;
    if (shapes_ && look != CursorLook::Hidden && look != cursor_)
      WriteAll(kOutFd, look == CursorLook::Block ? kShapeBlock : kShapeUnderline);
    if (look != CursorLook::Hidden || cursor_ == CursorLook::Unknown) cursor_ = look;
  }

  void ShowNote(const std::vector<std::string>& text) override {
    CursesOutput([&] {
      werase(stdscr);
      int row = 0;
      for (const std::string& line : text) mvwaddnstr(stdscr, row++, 0, line.c_str(), static_cast<int>(line.size()));
      curs_set(0);
      wnoutrefresh(stdscr);
      doupdate();
    });
  }

  void Bell() override {
    CursesOutput([] { beep(); });
  }

  void EnterModes() {
    std::string modes = CapOrEmpty("smkx");
    if (xtermModes_) modes += kVtEnter;
    modes += pasteOn_;
    if (gLive.mouseOn) modes += gLive.mouse.on;
    WriteAll(kOutFd, modes);
  }

 private:
  // Stops the program as Ctrl+Z would in a shell, the terminal given back
  // while it is stopped.
  void Suspend() {
    endwin();
    WriteAll(kOutFd, gLive.modeReset);
    session::RestoreModes();
    struct sigaction byDefault {};
    struct sigaction ours {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(SIGTSTP, &byDefault, &ours);
    std::raise(SIGTSTP);
    ::sigaction(SIGTSTP, &ours, nullptr);
    session::TakeContinue();
    session::SetRawModes();
    EnterModes();
  }

  // The events decoded so far go to the queue, with the time their bytes
  // came.
  void MoveDecoded(InputQueue& queue) {
    const std::int64_t now = NowMs();
    InputEvent e;
    while (TakeEvent(decoder_, e)) {
      e.timeMs = now;
      queue.Push(std::move(e));
    }
  }

  // What poll found on the input: bytes to read, or the terminal gone
  // (POLLHUP, an error); false once the input has closed.
  bool ReadReady(short revents, InputQueue& queue) {
    if ((revents & POLLIN) != 0) return ReadBytes(queue);
    return (revents & (POLLHUP | POLLERR | POLLNVAL)) == 0 || Gone();
  }

  // A read of 0 bytes in raw mode, EIO or any other failure but a signal's
  // is the terminal gone.
  bool ReadBytes(InputQueue& queue) {
    char buffer[256];
    const ssize_t n = ::read(kInFd, buffer, sizeof buffer);
    if (n > 0) {
      FeedBytes(decoder_, std::string_view(buffer, static_cast<std::size_t>(n)));
      MoveDecoded(queue);
      return true;
    }
    return (n < 0 && (errno == EINTR || errno == EAGAIN)) || Gone();
  }

  // Marks the terminal gone; false, for the input has closed.
  static bool Gone() {
    gLive.gone = true;
    return false;
  }

  void PutGlyph(int row, int col, Cell cell) {
    const CellLook look = LookOfAttr(cell.attr, depth_);
    attr_t attrs = A_NORMAL;
    if (look.bold) attrs |= A_BOLD;
    if (look.reverse) attrs |= A_REVERSE;
    if (utf8_) {
      const wchar_t text[2] = {wide_[cell.ch], 0};
      cchar_t cc{};
      setcchar(&cc, text, attrs, static_cast<short>(look.pair), nullptr);
      mvwadd_wch(stdscr, row, col, &cc);
    } else {
      mvwaddch(stdscr, row, col, narrow_[cell.ch] | attrs | static_cast<chtype>(COLOR_PAIR(look.pair)));
    }
  }

  KeyDecoder decoder_;
  ColourDepth depth_;
  bool utf8_;
  bool shapes_;
  bool xtermModes_;
  std::string pasteOn_;
  std::array<wchar_t, 256> wide_{};
  std::array<chtype, 256> narrow_{};
  CursorLook cursor_ = CursorLook::Unknown;  // the shape last sent
};

ColourDepth SetUpColours() {
  if (!has_colors() || start_color() != OK) return ColourDepth::None;
  ColourDepth depth = ColourDepth::None;
  if (COLORS >= 16 && COLOR_PAIRS >= 256) {
    depth = ColourDepth::Sixteen;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    depth = ColourDepth::Eight;
  } else {
    return ColourDepth::None;
  }
  const int base = depth == ColourDepth::Sixteen ? 16 : 8;
  for (int pair = 1; pair < base * base; ++pair)
    init_pair(static_cast<short>(pair), static_cast<short>(pair % base), static_cast<short>(pair / base));
  // Every cell drawn names its pair, so pair 0 can be the terminal's own
  // colours: the reset that ends each frame then needs no colour of its
  // own, and what curses blanks (the note that the terminal is too small,
  // the cells around the screen in a larger terminal) keeps them too.
  use_default_colors();
  return depth;
}

}  // namespace

std::string TerminalProblem() {
  if (::isatty(kInFd) == 0) return "standard input is not a terminal";
  if (::isatty(kOutFd) == 0) return "standard output is not a terminal";
  return ChooseTerminalType().problem;
}

std::unique_ptr<Terminal> StartNcursesTerminal() {
  if (gLive.active) throw ProgramExit{kExitFailure, "the terminal is already in use"};
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const TypeChoice type = ChooseTerminalType();
  if (!type.problem.empty()) throw ProgramExit{kExitFailure, type.problem};
  const std::string term = TermVariable();

  // The handlers go in before curses starts, so that it leaves them alone.
  session::SaveModes(kInFd);
  session::InstallHandlers();
  if (!gLive.exitHookSet) {
    std::atexit(RestoreAtExit);
    gLive.exitHookSet = true;
  }
  SCREEN* screen = newterm(type.name.c_str(), stdout, stdin);
  if (screen == nullptr) {
    session::RestoreModes();
    session::RemoveHandlers();
    throw ProgramExit{kExitFailure, "cannot start the terminal of type '" + type.name + "'"};
  }
  set_term(screen);
  gLive.active = true;
  gLive.gone = false;
  gLive.mouseOn = false;

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  typeahead(-1);  // a key waiting must not cut a screen update short
  session::SetRawModes();
  def_prog_mode();

  const ColourDepth depth = SetUpColours();
  const bool linuxConsole = StartsWith(term, "linux");
  const bool xtermModes = !linuxConsole && TakesXtermModes(term);
  const bool shapes = !linuxConsole && (xtermModes || StringCap("Ss") != nullptr);

  gLive.mouse = MouseModesOf(xtermModes);
  const PasteModes paste = PasteModesOf(xtermModes);
  std::string modeReset = gLive.mouse.off;
  modeReset += paste.off;
  if (xtermModes) modeReset += kVtReset;
  if (shapes) modeReset += kShapeDefault;
  modeReset += CapOrEmpty("rmkx");
  gLive.modeReset = modeReset;
  session::SetEmergencyReset(modeReset + CapOrEmpty("sgr0") + CapOrEmpty("cnorm") + CapOrEmpty("rmcup"), kOutFd);

  KeyDecoder decoder = MakeKeyDecoder(KeyTableFromTerminfo([](const char* cap) { return StringCap(cap); }), utf8);
  auto port = std::make_unique<NcursesPort>(std::move(decoder), depth, utf8, shapes, xtermModes, paste.on);
  NcursesPort& modes = *port;
  auto terminal = std::make_unique<BackendCore>(std::move(port));
  modes.EnterModes();
  return terminal;
}

std::unique_ptr<Terminal> StartTerminal() { return StartNcursesTerminal(); }

// A terminal that has gone is left alone, and its hang-up, which comes as
// the shell that led its session ends, is ignored from then on: the run
// already ends as a hang-up does. One still there is given back even to a
// run that has been put in the background meanwhile: SIGTTOU, which would
// stop it there, is ignored for the while (SIGPIPE is, as long as the
// handlers are in).
void RestoreTerminal() {
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGTTOU, &ignore, &before);
  if (gLive.active) {
    gLive.active = false;
    if (!gLive.gone) {
      endwin();
      WriteAll(kOutFd, gLive.modeReset);
    }
    gLive.mouseOn = false;
  }
  if (!gLive.gone) session::RestoreModes();
  session::RemoveHandlers();
  if (gLive.gone) std::signal(SIGHUP, SIG_IGN);
  ::sigaction(SIGTTOU, &before, nullptr);
}

SystemRun::SystemRun() { std::signal(SIGXFSZ, SIG_IGN); }

SystemRun::~SystemRun() = default;

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

namespace {
sigset_t gMaskBeforeEnd;
bool gEndingHeld = false;
}  // namespace

// A hang-up, SIGTERM or a break drops no slot change: the end keeps them
// beside the game file, under its lock, before it says where they went. A
// signal raised again in EndRun ends the process only once the old mask
// is back, after all is said.
void HoldEndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&ending, sig);
  ::sigprocmask(SIG_BLOCK, &ending, &gMaskBeforeEnd);
  gEndingHeld = true;
}

void EndRun(int signal) {
  if (signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  if (gEndingHeld) ::sigprocmask(SIG_SETMASK, &gMaskBeforeEnd, nullptr);
  gEndingHeld = false;
}

}  // namespace koredit
