// koredit's performance figures: the built program runs in a pseudo-terminal
// of 80 x 25, then of 80 x 24 and of 120 x 40 (the screen centred), on a
// fresh copy of the demo folder and goes through a fixed session. For each
// step it reports the bytes sent to the terminal next to the number of
// screen cells the step changed; then the time from start to the first full
// frame in 80 x 25 against a bare curses program, and the peak memory of
// both. The cells come from replaying the same keys in-process on the
// program's own screens. A missed target is reported, not an error.
//
// Usage: koredit_bench KOREDIT BARE_NCURSES DEMO_FOLDER [RUNS]
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/startup.h"
#include "game/game_image.h"
#include "pty_child.h"
#include "tests/scripted_terminal.h"
#include "tui/failure.h"
#include "tui/keys.h"

using namespace koredit;
namespace fs = std::filesystem;

namespace {

using koredit_bench::Child;
using koredit_bench::NowMs;
using koredit_bench::StartInPty;

// Output that has paused this long is taken as a finished frame. Well above
// the program's Esc timeout, so a lone Esc has been decided by then.
constexpr int kQuietMs = 150;
constexpr int kFirstByteMs = 2000;
constexpr int kStartUpFirstByteMs = 5000;
constexpr int kDefaultRuns = 20;
constexpr double kStartUpRatioTarget = 1.5;
constexpr std::size_t kCursorMoveLimit = 50;

// One key, or one mouse report: the bytes an xterm in keypad-transmit mode
// (and SGR mouse mode) sends for it, and the event the program reads.
struct Key {
  Key(std::string b, KeyCode code) : bytes(std::move(b)), event{InputKind::Key, code, 0, 0} {}
  Key(std::string b, InputKind kind, int row, int col) : bytes(std::move(b)), event{kind, 0, row, col} {}
  std::string bytes;
  InputEvent event;
};

const Key kEnterKey{"\r", key::kEnter};
const Key kDownKey{"\x1bOB", key::kDown};
const Key kRightKey{"\x1bOC", key::kRight};
const Key kUnderscoreKey{"_", key::kUnderscore};
const Key kPgDnKey{"\x1b[6~", key::kPgDn};
const Key kCtrlJKey{"\n", key::kCtrlEnter};
const Key kEscKey{"\x1b", key::kEsc};
const Key kCtrlZKey{"\x1a", key::kCtrlZ};
const Key kCtrlYKey{"\x19", key::kCtrlY};
// The pseudo-terminal's size, and where the program's screen stands in it.
struct Window {
  const char* name;
  unsigned short cols;
  unsigned short rows;
  int screenRows;  // the rows of the screen drawn in it
  int top() const { return (rows - screenRows) / 2; }
  int left() const { return (cols - 80) / 2; }
};

constexpr Window kWindows[] = {{"80 x 25", 80, 25, 25}, {"80 x 24", 80, 24, 24}, {"120 x 40", 120, 40, 25}};

// A mouse report at the screen's row and col, as the terminal sends it
// from where the screen stands in the window.
Key MouseAt(const Window& w, int button, InputKind kind, int row, int col) {
  return Key{"\x1b[<" + std::to_string(button) + ";" + std::to_string(col + w.left()) + ";" +
                 std::to_string(row + w.top()) + "M",
             kind, row, col};
}

constexpr const char* kRenamedTo = "Big Gun";

Key Char(char c) { return Key{std::string(1, c), static_cast<KeyCode>(static_cast<unsigned char>(c))}; }

struct Step {
  std::string name;
  std::vector<Key> keys;
  bool cursorMove = false;
  // The step whose bytes this one must send exactly, or none.
  const char* sameAs = nullptr;
};

std::vector<Key> Typed(const std::vector<Key>& before, const char* text, const std::vector<Key>& after) {
  std::vector<Key> keys = before;
  for (; *text != 0; ++text) keys.push_back(Char(*text));
  keys.insert(keys.end(), after.begin(), after.end());
  return keys;
}

// The measured session; the first step is the start-up itself. A press of
// the left button on slot row 5 (screen row 9), and the wheel.
std::vector<Step> Session(const Window& w) {
  const Key kClickRow5 = MouseAt(w, 0, InputKind::MousePress, 9, 20);
  const Key kWheelUp = MouseAt(w, 64, InputKind::WheelUp, 9, 20);
  const Key kWheelDown = MouseAt(w, 65, InputKind::WheelDown, 9, 20);
  return {
      {"start-up, main menu drawn", {}, false},
      {"Enter: into the editor", {kEnterKey}, false},
      {"Down: cursor move", {kDownKey}, true},
      {"Right: next weapon, full redraw", {kRightKey}, false},
      // The same change back and forth by key, then by undo and redo: each
      // pair after the same frame, so that they must send the same bytes.
      {"_: that change back", {kUnderscoreKey}, false},
      {"Right: the change again", {kRightKey}, false},
      {"Ctrl+Z: undo it", {kCtrlZKey}, false, "_: that change back"},
      {"Ctrl+Y: redo it", {kCtrlYKey}, false, "Right: the change again"},
      {"click: cursor move to row 5", {kClickRow5}, true},
      {"wheel up: cursor move", {kWheelUp}, true},
      {"Enter: open the picker", {kEnterKey}, false},
      {"wheel down: the picker's highlight", {kWheelDown}, false},
      {"PgDn: a page in the picker", {kPgDnKey}, false},
      {"Ctrl+J, type, Enter: rename", Typed({kCtrlJKey}, kRenamedTo, {kEnterKey}), false},
      {"Esc: leave the picker", {kEscKey}, false},
      {"Esc: back to the menu", {kEscKey}, false},
      {"?: the README viewer", {Char('?')}, false},
      {"PgDn: a page in the viewer", {kPgDnKey}, false},
  };
}

// After the session: close the viewer, then Esc Q (quit without writing
// kor.exe).
const std::vector<Key> kLeaveViewerAndQuit{kEscKey, kEscKey, Char('Q')};
const std::vector<Key> kQuitFromMenu{kEscKey, Char('Q')};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "koredit_bench: %s\n", what.c_str());
  std::exit(1);
}

// ---- The cells: the same keys replayed on the program's own screens ----

class RecordingTerminal final : public ScriptedTerminal {
 public:
  void Present(const Screen& screen) override {
    ScriptedTerminal::Present(screen);
    frames.push_back(screen);
  }
  InputEvent NextInput() override {
    waits.push_back(frames.size());
    return ScriptedTerminal::NextInput();
  }
  std::vector<Screen> frames;
  // For each key asked for: how many frames had been shown by then.
  std::vector<std::size_t> waits;
};

int CellsChanged(const Screen& before, const Screen& after) {
  int n = 0;
  for (std::size_t i = 0; i < before.cells.size(); ++i)
    if (!(before.cells[i] == after.cells[i])) ++n;
  return n;
}

struct StepCells {
  int cells = 0;   // summed over the step's frames
  int frames = 0;
};

void CopyDemoFolder(const fs::path& demo, const fs::path& to) {
  fs::create_directories(to);
  for (const char* name : {"kor.exe", "WEAP.DB", "README.DOC"})
    fs::copy_file(demo / name, to / name, fs::copy_options::overwrite_existing);
}

std::vector<StepCells> ReplayCells(const std::vector<Step>& session, const fs::path& folder, int screenRows) {
  RecordingTerminal terminal;
  std::size_t keyCount = 0;
  for (const Step& step : session)
    for (const Key& k : step.keys) {
      terminal.Push(k.event);
      ++keyCount;
    }

  const fs::path home = fs::current_path();
  fs::current_path(folder);
  auto tables = std::make_unique<ProgramTables>();
  try {
    Console console(terminal);
    SetScreenRows(console.screen, screenRows);
    StartUp(console, *tables);
    RunMainMenu(console, *tables);
  } catch (const ScriptExhausted&) {
    // the session's keys are all used: the end of the replay
  } catch (const ProgramExit& e) {
    Fail("the replayed session ended early: " + e.message);
  }
  CloseGameImage(tables->image);
  fs::current_path(home);

  if (terminal.waits.size() != keyCount + 1) Fail("the replayed session did not take every key");
  std::vector<StepCells> out;
  std::size_t firstKey = 0;
  std::size_t fromFrame = 0;  // the first frame of the step
  const Screen blank;         // what the terminal shows once cleared
  for (const Step& step : session) {
    const std::size_t toFrame = terminal.waits[firstKey + step.keys.size()];
    StepCells sc;
    for (std::size_t f = fromFrame; f < toFrame; ++f) {
      sc.cells += CellsChanged(f == 0 ? blank : terminal.frames[f - 1], terminal.frames[f]);
      ++sc.frames;
    }
    out.push_back(sc);
    firstKey += step.keys.size();
    fromFrame = toFrame;
  }
  return out;
}

// ---- The bytes: the real program in a pseudo-terminal ----

struct Burst {
  std::size_t bytes = 0;
  double lastByteMs = 0;
  bool ended = false;  // the program closed the terminal
};

std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env{"TERM=xterm-256color", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};
  if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
  return env;
}

Child Launch(const std::vector<std::string>& argv, const Window& w = kWindows[0]) {
  return StartInPty("koredit_bench", argv, ChildEnvironment(), w.cols, w.rows);
}

// Reads until the output has paused for quietMs (or the program has gone),
// waiting up to firstByteMs for the first byte.
Burst ReadOutput(int fd, int firstByteMs, int quietMs) {
  Burst b;
  int timeout = firstByteMs;
  char buffer[8192];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int n = ::poll(&p, 1, timeout);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      b.ended = true;  // EIO once the last holder of the terminal has gone
      break;
    }
    b.bytes += static_cast<std::size_t>(got);
    b.lastByteMs = NowMs();
    timeout = quietMs;
  }
  return b;
}

void Send(const Child& c, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(c.master, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(std::string("write to the terminal: ") + std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
}

// Bytes the program sent for these keys, each key sent once the answer to
// the one before has been drawn.
std::size_t PressKeys(const Child& c, const std::vector<Key>& keys) {
  std::size_t bytes = 0;
  for (const Key& k : keys) {
    Send(c, k.bytes);
    bytes += ReadOutput(c.master, kFirstByteMs, kQuietMs).bytes;
  }
  return bytes;
}

struct Ending {
  int status = -1;
  long maxRssKiB = 0;
};

// Lets the program end (it has been told to), reads what it still writes
// and collects its status and peak memory.
Ending Finish(Child& c) {
  constexpr double kGraceMs = 5000;
  const double deadline = NowMs() + kGraceMs;
  bool closed = false;
  Ending e;
  for (;;) {
    // The terminal closes as the program's files do, a moment before it
    // can be waited for.
    if (!closed) {
      closed = ReadOutput(c.master, 20, 20).ended;
    } else {
      ::usleep(500);
    }
    rusage usage{};
    if (::wait4(c.pid, &e.status, WNOHANG, &usage) == c.pid) {
      e.maxRssKiB = usage.ru_maxrss;
      break;
    }
    if (NowMs() > deadline) {
      std::fprintf(stderr, "koredit_bench: %s did not end; killed\n", std::to_string(c.pid).c_str());
      ::kill(c.pid, SIGKILL);
      ::wait4(c.pid, &e.status, 0, &usage);
      e.maxRssKiB = usage.ru_maxrss;
      break;
    }
  }
  ::close(c.master);
  return e;
}

bool EndedWell(const Ending& e) { return WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0; }

struct SessionRun {
  std::vector<std::size_t> bytes;  // one per step
  Ending end;
  bool asPlanned = false;
};

SessionRun RunSession(const std::string& koredit, const std::vector<Step>& session, const fs::path& folder,
                      const Window& w) {
  SessionRun run;
  Child c = Launch({koredit, folder.string()}, w);
  for (const Step& step : session) {
    if (step.keys.empty()) {
      run.bytes.push_back(ReadOutput(c.master, kStartUpFirstByteMs, kQuietMs).bytes);
    } else {
      run.bytes.push_back(PressKeys(c, step.keys));
    }
  }
  PressKeys(c, {kLeaveViewerAndQuit.begin(), kLeaveViewerAndQuit.end() - 1});
  Send(c, kLeaveViewerAndQuit.back().bytes);
  run.end = Finish(c);
  // The renamed entry reaches WEAP.DB on the way out: the keys went where
  // the session meant them to.
  std::ifstream db(folder / "WEAP.DB", std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(db)), std::istreambuf_iterator<char>());
  run.asPlanned = EndedWell(run.end) && saved.find(kRenamedTo) != std::string::npos;
  return run;
}

struct StartUpRun {
  double firstFrameMs = 0;
  std::size_t bytes = 0;
  Ending end;
};

// Start to the last byte of the first frame; then the program is told to end.
StartUpRun TimeStartUp(const std::vector<std::string>& argv, const std::vector<Key>& quit) {
  StartUpRun run;
  Child c = Launch(argv);
  const Burst first = ReadOutput(c.master, kStartUpFirstByteMs, kQuietMs);
  run.firstFrameMs = first.lastByteMs - c.startMs;
  run.bytes = first.bytes;
  if (first.bytes == 0) run.firstFrameMs = -1;
  PressKeys(c, {quit.begin(), quit.end() - 1});
  Send(c, quit.back().bytes);
  run.end = Finish(c);
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Timing {
  double median = 0;
  double low = 0;
  double high = 0;
  double medianRssKiB = 0;
  bool allEnded = true;
};

Timing Summarise(const std::vector<StartUpRun>& runs) {
  Timing t;
  std::vector<double> ms;
  std::vector<double> rss;
  for (const StartUpRun& r : runs) {
    ms.push_back(r.firstFrameMs);
    rss.push_back(static_cast<double>(r.end.maxRssKiB));
    t.allEnded = t.allEnded && EndedWell(r.end) && r.firstFrameMs > 0;
  }
  t.median = Median(ms);
  t.medianRssKiB = Median(rss);
  t.low = *std::min_element(ms.begin(), ms.end());
  t.high = *std::max_element(ms.begin(), ms.end());
  return t;
}

std::string Verdict(bool pass, const std::string& missBy) { return pass ? "PASS" : "MISS by " + missBy; }

// One window's session: its steps, the cells they change, two measured runs.
struct SessionFigures {
  Window window;
  std::vector<Step> session;
  std::vector<StepCells> cells;
  SessionRun first;
  SessionRun second;
};

void PrintSession(const SessionFigures& f) {
  const std::vector<Step>& session = f.session;
  std::printf("koredit in a pseudo-terminal of %s, TERM=xterm-256color, LC_ALL=C.UTF-8\n\n", f.window.name);
  std::printf("%-34s %5s %6s %6s %7s %9s  %s\n", "step", "keys", "frames", "cells", "bytes", "target", "result");
  bool steady = true;
  for (std::size_t i = 0; i < session.size(); ++i) {
    const Step& step = session[i];
    const std::size_t bytes = f.first.bytes[i];
    steady = steady && bytes == f.second.bytes[i];
    std::size_t limit = 0;
    bool pass = false;
    std::string target;
    std::size_t over = 0;
    if (step.sameAs != nullptr) {
      const auto same = std::find_if(session.begin(), session.end(), [&](const Step& s) { return s.name == step.sameAs; });
      limit = f.first.bytes[static_cast<std::size_t>(same - session.begin())];
      pass = bytes == limit;
      target = "= " + std::to_string(limit);
      over = bytes > limit ? bytes - limit : limit - bytes;
    } else if (step.cursorMove) {
      limit = kCursorMoveLimit;
      pass = bytes <= limit;
      target = "<= " + std::to_string(limit);
    } else {
      limit = static_cast<std::size_t>(16 * f.cells[i].cells + 64 * std::max(1, f.cells[i].frames));
      pass = bytes <= limit;
      target = "<= " + std::to_string(limit);
    }
    if (step.sameAs == nullptr) over = bytes - limit;
    std::printf("%-34s %5zu %6d %6d %7zu %9s  %s\n", step.name.c_str(), step.keys.size(), f.cells[i].frames,
                f.cells[i].cells, bytes, target.c_str(), Verdict(pass, std::to_string(over) + " bytes").c_str());
  }
  std::printf("(target: a cursor move in at most 50 bytes; an undo or a redo what its key sends; otherwise\n"
              " 16 bytes a changed cell plus 64 a frame)\n");
  if (!steady) std::printf("note: the bytes differed between two runs of the session\n");
  if (!f.first.asPlanned || !f.second.asPlanned)
    std::printf("note: the session went astray (no normal end, or the rename did not reach WEAP.DB)\n");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: koredit_bench KOREDIT BARE_NCURSES DEMO_FOLDER [RUNS]\n");
    return 2;
  }
  const std::string koredit = fs::absolute(argv[1]).string();
  const std::string bare = fs::absolute(argv[2]).string();
  const fs::path demo = fs::absolute(argv[3]);
  const int runs = argc == 5 ? std::max(1, std::atoi(argv[4])) : kDefaultRuns;
  if (!fs::is_regular_file(demo / "kor.exe") || !fs::is_regular_file(demo / "WEAP.DB"))
    Fail("no demo folder at " + demo.string() + " (build the demo_folder target)");
  if (::access(koredit.c_str(), X_OK) != 0 || ::access(bare.c_str(), X_OK) != 0) Fail("a program to measure is missing");

  std::string rootTemplate = (fs::temp_directory_path() / "koredit-bench-XXXXXX").string();
  if (::mkdtemp(rootTemplate.data()) == nullptr) Fail(std::string("mkdtemp: ") + std::strerror(errno));
  const fs::path root = rootTemplate;
  int folders = 0;
  auto freshFolder = [&] {
    const fs::path p = root / std::to_string(++folders);
    CopyDemoFolder(demo, p);
    return p;
  };

  // In each window: once to warm the caches, then the measured session
  // twice, whose bytes must not differ between runs.
  std::vector<SessionFigures> figures;
  for (const Window& w : kWindows) {
    SessionFigures f{w, Session(w), {}, {}, {}};
    f.cells = ReplayCells(f.session, freshFolder(), w.screenRows);
    RunSession(koredit, f.session, freshFolder(), w);
    f.first = RunSession(koredit, f.session, freshFolder(), w);
    f.second = RunSession(koredit, f.session, freshFolder(), w);
    figures.push_back(std::move(f));
  }

  std::vector<StartUpRun> korRuns;
  std::vector<StartUpRun> bareRuns;
  TimeStartUp({koredit, freshFolder().string()}, kQuitFromMenu);
  TimeStartUp({bare}, {Char('q')});
  for (int i = 0; i < runs; ++i) {
    korRuns.push_back(TimeStartUp({koredit, freshFolder().string()}, kQuitFromMenu));
    bareRuns.push_back(TimeStartUp({bare}, {Char('q')}));
  }
  fs::remove_all(root);

  for (const SessionFigures& f : figures) PrintSession(f);

  const Timing kor = Summarise(korRuns);
  const Timing base = Summarise(bareRuns);
  const double ratio = kor.median / base.median;
  std::printf("start to the first full frame, median of %d runs (min - max)\n", runs);
  std::printf("  %-26s %7.2f ms  (%.2f - %.2f)\n", "koredit", kor.median, kor.low, kor.high);
  std::printf("  %-26s %7.2f ms  (%.2f - %.2f)\n", "bare ncurses", base.median, base.low, base.high);
  char missBy[32];
  std::snprintf(missBy, sizeof missBy, "%.2f", ratio - kStartUpRatioTarget);
  std::printf("  %-26s %7.2f     target <= %.1f  %s\n", "ratio", ratio, kStartUpRatioTarget,
              Verdict(ratio <= kStartUpRatioTarget, missBy).c_str());
  if (!kor.allEnded || !base.allEnded) std::printf("note: a timed run drew nothing or did not end normally\n");

  std::printf("\npeak memory (max RSS)\n");
  const SessionFigures& standard = figures.front();
  std::printf("  %-26s %7ld KiB\n", "koredit, whole session",
              std::max(standard.first.end.maxRssKiB, standard.second.end.maxRssKiB));
  std::printf("  %-26s %7.0f KiB  (median of the timed runs)\n", "koredit, start-up only", kor.medianRssKiB);
  std::printf("  %-26s %7.0f KiB  (median of the timed runs)\n", "bare ncurses", base.medianRssKiB);
  return 0;
}
