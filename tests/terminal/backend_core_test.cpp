// The backend core over a scripted port, without a terminal: each wait for
// input takes the next step of a script (events read, the window's new
// size, a signal, the input closing), and the port keeps the window as
// text, so that a test sees what the core drew where, what it never drew,
// and the notes. A script that runs out ends the test instead of a wait.
#include "terminal/backend_core.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ending/program_exit.h"
#include "terminal/screen_fit.h"
#include "tests/tui/break_screen.h"

namespace koredit {
namespace {

struct ScriptRanOut : std::runtime_error {
  ScriptRanOut() : std::runtime_error("the core waited for more than the script holds") {}
};

// What one wait for input finds.
struct Step {
  std::vector<InputEvent> events = {};
  std::optional<WindowSize> window = {};  // the window takes this size, and the system says so
  bool interrupt = false;                 // SIGINT, or the console's Ctrl+C
  int endSignal = 0;
  bool closes = false;                    // the input closes
};

InputEvent KeyEvent(KeyCode key) { return InputEvent{InputKind::Key, key, 0, 0}; }
InputEvent BreakEvent() { return InputEvent{InputKind::Break, 0, 0, 0}; }
InputEvent MouseEvent(InputKind kind, int row, int col) { return InputEvent{kind, 0, row, col}; }

Step Keys(std::string_view typed) {
  Step step;
  for (char c : typed) step.events.push_back(KeyEvent(static_cast<KeyCode>(static_cast<unsigned char>(c))));
  return step;
}
Step Events(std::vector<InputEvent> events) { return Step{.events = std::move(events)}; }
Step Resize(int rows, int cols) { return Step{.window = WindowSize{rows, cols}}; }

class ScriptedPort final : public BackendPort {
 public:
  explicit ScriptedPort(WindowSize window) : window_(window) { Blank(); }

  std::string_view DeviceName() const override { return "terminal"; }
  bool Live() const override { return live; }

  bool WaitForInput(InputQueue& queue) override {
    if (script.empty()) throw ScriptRanOut();
    const Step step = script.front();
    script.pop_front();
    if (step.window) {
      window_ = *step.window;
      resizeDue = true;
    }
    interrupt = interrupt || step.interrupt;
    if (step.endSignal != 0) endSignal = step.endSignal;
    for (const InputEvent& e : step.events) queue.Push(e);
    if (step.closes) inputClosed = true;
    return !step.closes;
  }

  bool ReadWaiting(InputQueue& queue) override {
    ++readsAhead;
    for (const InputEvent& e : unread) queue.Push(e);
    unread.clear();
    return !inputClosed;
  }

  void FlushInput() override {
    ++flushes;
    unread.clear();
  }
  void SetMouseReporting(bool on) override { mouseSwitches.push_back(on); }

  int PendingEndSignal() override { return endSignal; }
  bool TakeInterrupt() override { return std::exchange(interrupt, false); }
  bool TakeResize() override { return std::exchange(resizeDue, false); }
  bool TakeResumed() override { return std::exchange(resumed, false); }

  WindowSize Measure() override { return window_; }

  void Blank() override {
    text.assign(static_cast<std::size_t>(window_.rows), std::string(static_cast<std::size_t>(window_.cols), ' '));
  }

  void DrawRows(int row, int col, std::span<const Cell> cells, std::span<const Cell> shown) override {
    if (!shown.empty()) {
      // What the core says the rows show is what this window shows there.
      EXPECT_EQ(shown.size(), cells.size());
      for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(static_cast<char>(shown[i].ch), text.at(static_cast<std::size_t>(row) + i / kScreenCols)
                                                      .at(static_cast<std::size_t>(col) + i % kScreenCols));
    }
    for (std::size_t first = 0; first < cells.size(); first += kScreenCols) {
      std::string line;
      for (std::size_t i = first; i < first + kScreenCols; ++i) line.push_back(static_cast<char>(cells[i].ch));
      text.at(static_cast<std::size_t>(row)).replace(static_cast<std::size_t>(col), line.size(), line);
      drawn.push_back(line);
      ++row;
    }
  }

  void ShowFrame(int row, int col, CursorLook look) override {
    ++frames;
    cursorRow = row;
    cursorCol = col;
    cursorLook = look;
  }

  void ShowNote(const std::vector<std::string>& lines) override {
    Blank();
    std::string note;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      text.at(i).replace(0, lines[i].size(), lines[i]);
      note += (i == 0 ? "" : " ") + lines[i];
    }
    notes.push_back(note);
    cursorLook = CursorLook::Hidden;
  }

  void Bell() override { ++bells; }

  // The window's row, from 0, with the blanks at its end cut.
  std::string Row(int row) const {
    const std::string& line = text.at(static_cast<std::size_t>(row));
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
  bool WindowBlank() const {
    for (const std::string& line : text)
      if (line.find_first_not_of(' ') != std::string::npos) return false;
    return true;
  }
  bool EverDrew(std::string_view mark) const {
    for (const std::string& line : drawn)
      if (line.find(mark) != std::string::npos) return true;
    return false;
  }

  std::deque<Step> script;
  std::vector<InputEvent> unread;  // input that is there without a wait
  bool inputClosed = false;        // a read without a wait finds the input closed
  bool live = true;
  bool interrupt = false;
  bool resizeDue = false;
  bool resumed = false;
  int endSignal = 0;

  std::vector<std::string> text;   // the window, a string a row
  std::vector<std::string> drawn;  // every screen row drawn, in turn
  std::vector<std::string> notes;  // every note shown, its lines joined
  std::vector<bool> mouseSwitches;
  int frames = 0;
  int bells = 0;
  int flushes = 0;
  int readsAhead = 0;
  int cursorRow = -1;
  int cursorCol = -1;
  CursorLook cursorLook = CursorLook::Unknown;

 private:
  WindowSize window_;
};

// The core over a scripted port the test still sees.
class Rig {
 public:
  explicit Rig(WindowSize window, std::deque<Step> script = {}) : Rig(std::make_unique<ScriptedPort>(window)) {
    sys.script = std::move(script);
  }
  ScriptedPort& sys;
  BackendCore core;

 private:
  explicit Rig(std::unique_ptr<ScriptedPort> port) : sys(*port), core(std::move(port)) {}
};

const char* const kOutlook = "Ctrl+C keeps your 3 slot changes in kor.exe.unsaved.txt.";
// The end of a run whose terminal has gone with no hang-up signal: a
// hang-up, with status 1.
const ProgramExit kClosed{kExitFailure, "the terminal was closed", 0, true};
// ... while the break's note waited for its key: the break's message.
const ProgramExit kClosedAtTheBreak{kExitFailure, "*Break*", 0, true};
const char* const kKept = "Your 3 slot changes are kept in kor.exe.unsaved.txt.";

// A screen of rows rows with text at its top left and the cursor hidden.
Screen Marked(std::string_view text, int rows = kMostScreenRows) {
  Screen s;
  SetScreenRows(s, rows);
  WriteText(s, text);
  ShowCursor(s, false);
  return s;
}

// The end a run came to, held whole to the one expected.
void ExpectEnd(const ProgramExit& got, const ProgramExit& want, const std::string& what) {
  EXPECT_EQ(got.status, want.status) << what;
  EXPECT_EQ(got.message, want.message) << what;
  EXPECT_EQ(got.signal, want.signal) << what;
  EXPECT_EQ(got.terminalClosed, want.terminalClosed) << what;
}

std::string Describe(const InputEvent& e) {
  return std::to_string(static_cast<int>(e.kind)) + ":" + std::to_string(e.key) + "@" + std::to_string(e.row) + "," +
         std::to_string(e.col);
}

TEST(BackendCore, AFrameIsDrawnOnlyOnceNoInputWaitsAndTheTonesMeanwhileAreOne) {
  Rig rig({25, 80}, {Keys("abc")});
  rig.core.Present(Marked("start"));
  EXPECT_EQ(rig.sys.Row(0), "start");

  // The program answers each key with a tone and a new frame; while keys
  // wait, neither goes out.
  std::string taken;
  for (const char* frame : {"after a", "after b", "after c"}) {
    const InputEvent e = rig.core.NextInput();
    ASSERT_EQ(e.kind, InputKind::Key);
    taken.push_back(static_cast<char>(e.key));
    rig.core.Bell();
    rig.core.Present(Marked(frame));
  }
  EXPECT_EQ(taken, "abc");
  EXPECT_FALSE(rig.sys.EverDrew("after a"));
  EXPECT_FALSE(rig.sys.EverDrew("after b"));
  EXPECT_EQ(rig.sys.Row(0), "after c");
  // The two tones of a and b sound once with the frame of c; c's own
  // sounded at once, as nothing waited after it.
  EXPECT_EQ(rig.sys.bells, 2);
}

TEST(BackendCore, OnlyTheRowsThatChangedAreDrawnAndTheCursorGoesWhereTheScreenHasIt) {
  Rig rig({25, 80});
  Screen s = Marked("first");
  rig.core.Present(s);
  EXPECT_EQ(rig.sys.drawn.size(), 25u);

  const int frames = rig.sys.frames;
  rig.core.Present(s);
  EXPECT_EQ(rig.sys.drawn.size(), 25u) << "an unchanged screen draws no row";
  EXPECT_EQ(rig.sys.frames, frames + 1);

  WriteTextAt(s, 7, 3, "x");
  WriteTextAt(s, 8, 1, "y");
  MoveCursor(s, 12, 30);
  ShowCursor(s, true);
  rig.core.Present(s);
  ASSERT_EQ(rig.sys.drawn.size(), 27u);
  EXPECT_EQ(rig.sys.Row(6), "  x");
  EXPECT_EQ(rig.sys.Row(7), "y");
  EXPECT_EQ(rig.sys.cursorRow, 11);
  EXPECT_EQ(rig.sys.cursorCol, 29);
  EXPECT_EQ(rig.sys.cursorLook, CursorLook::Underline);
}

// A change of the window while the program waits for input: a size of
// screen of its own asked for, or the same screen drawn again centred in
// the new window; nothing of a screen of another size is shown.
TEST(BackendCore, AResizeWhileWaitingAsksForTheSizeThatFitsAndCentresTheScreen) {
  struct Case {
    WindowSize window;
    int asked;  // the rows of the Resize the program is given; 0: none
    int top;
    int left;
  };
  const Case cases[] = {
      {{24, 80}, 24, 0, 0},
      {{24, 200}, 24, 0, 60},
      {{40, 120}, 0, 7, 20},
      {{30, 101}, 0, 2, 10},
      {{25, 80}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.window.cols) + " x " + std::to_string(c.window.rows);
    Rig rig({25, 80}, {Resize(c.window.rows, c.window.cols), Keys("k")});
    Screen s = Marked("big");
    MoveCursor(s, 3, 4);
    ShowCursor(s, true);
    SetCursorShape(s, 0, 7);
    rig.core.Present(s);
    const InputEvent e = rig.core.NextInput();
    if (c.asked == 0) {
      EXPECT_EQ(e.kind, InputKind::Key) << name;
      EXPECT_EQ(rig.sys.Row(c.top), std::string(static_cast<std::size_t>(c.left), ' ') + "big") << name;
      EXPECT_EQ(rig.sys.cursorRow, c.top + 2) << name;
      EXPECT_EQ(rig.sys.cursorCol, c.left + 3) << name;
      EXPECT_EQ(rig.sys.cursorLook, CursorLook::Block) << name;
      continue;
    }
    ASSERT_EQ(e.kind, InputKind::Resize) << name;
    EXPECT_EQ(e.row, c.asked) << name;
    EXPECT_EQ(e.col, kScreenCols) << name;
    EXPECT_TRUE(rig.sys.WindowBlank()) << name;
    EXPECT_EQ(rig.sys.cursorLook, CursorLook::Hidden) << name;
    // The screen of the old size is still not shown, and asked for again.
    rig.core.Present(s);
    EXPECT_TRUE(rig.sys.WindowBlank()) << name;
    EXPECT_EQ(rig.core.NextInput().kind, InputKind::Resize) << name;
    rig.core.Present(Marked("small", c.asked));
    EXPECT_EQ(rig.sys.Row(c.top), std::string(static_cast<std::size_t>(c.left), ' ') + "small") << name;
    EXPECT_EQ(rig.core.NextInput().key, 'k') << name;
  }
}

// A change of size the system reports as the program draws, and a run
// stopped and continued, show everything anew at once.
TEST(BackendCore, TheWindowChangedOrTheRunContinuedShowsTheScreenAnew) {
  for (const bool resumed : {false, true}) {
    Rig rig({25, 80}, {Keys("k")});
    const Screen s = Marked("same");
    rig.core.Present(s);
    rig.sys.text.assign(25, std::string(80, '#'));  // what the shell left
    (resumed ? rig.sys.resumed : rig.sys.resizeDue) = true;
    if (resumed) {
      EXPECT_EQ(rig.core.NextInput().key, 'k');
    } else {
      rig.core.Present(s);
    }
    EXPECT_EQ(rig.sys.Row(0), "same") << resumed;
    EXPECT_EQ(rig.sys.Row(1), "") << resumed;
    EXPECT_EQ(rig.sys.drawn.size(), 50u) << resumed;
  }
}

// Reports are numbered from 1 in the window; the screen stands at rows 3
// to 27 and columns 11 to 90 of a 30 x 100 window.
TEST(BackendCore, MouseReportsNameTheScreensCellAndOnesOffTheScreenAreDropped) {
  struct Case {
    InputEvent report;
    bool onScreen;
    int row;
    int col;
  };
  const Case cases[] = {
      {MouseEvent(InputKind::MousePress, 3, 11), true, 1, 1},
      {MouseEvent(InputKind::MouseRelease, 27, 90), true, 25, 80},
      {MouseEvent(InputKind::WheelUp, 15, 50), true, 13, 40},
      {MouseEvent(InputKind::MousePress, 2, 11), false, 0, 0},
      {MouseEvent(InputKind::MousePress, 3, 10), false, 0, 0},
      {MouseEvent(InputKind::WheelDown, 28, 50), false, 0, 0},
      {MouseEvent(InputKind::MouseRelease, 10, 91), false, 0, 0},
  };
  std::vector<InputEvent> reports;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    reports.push_back(c.report);
    if (c.onScreen) expected.push_back(Describe(MouseEvent(c.report.kind, c.row, c.col)));
  }
  reports.push_back(KeyEvent('k'));
  expected.push_back(Describe(KeyEvent('k')));
  Rig rig({30, 100}, {Events(reports)});
  rig.core.Present(Marked("x"));
  std::vector<std::string> got;
  while (got.size() < expected.size()) got.push_back(Describe(rig.core.NextInput()));
  EXPECT_EQ(got, expected);
}

TEST(BackendCore, TheMouseIsSwitchedOnlyWhenItsStateChanges) {
  Rig rig({25, 80});
  rig.core.SetMouseReporting(true);
  rig.core.SetMouseReporting(true);
  rig.core.SetMouseReporting(false);
  rig.core.SetMouseReporting(false);
  EXPECT_EQ(rig.sys.mouseSwitches, (std::vector<bool>{true, false}));
}

// While no screen fits, the note says what size is needed and what a break
// does; keys typed then are typed blind and dropped (those that came with
// the change that makes the screen fit again too), and the screen is drawn
// again once it fits.
TEST(BackendCore, TheSizeNoteShowsWhileNoScreenFitsAndTheKeysTypedBlindAreDropped) {
  KeeperForTest keeper(kKept, kOutlook);
  Rig rig({20, 60}, {Keys("ab"), Resize(23, 80), Keys("cd"), Step{.events = {KeyEvent('e')}, .window = WindowSize{25, 80}},
                     Keys("k")});
  rig.core.SetBreakKeeper(&keeper);
  rig.core.Present(Marked("screen"));
  ASSERT_EQ(rig.sys.notes.size(), 1u);
  EXPECT_EQ(rig.sys.notes[0], TooSmallNote(60, 20, nullptr));
  EXPECT_EQ(rig.sys.Row(0), "koredit needs a terminal of 80 x 24; this one is 60 x 20.");
  EXPECT_FALSE(rig.sys.EverDrew("screen"));

  const InputEvent e = rig.core.NextInput();
  EXPECT_EQ(e.kind, InputKind::Key);
  EXPECT_EQ(e.key, 'k');
  ASSERT_EQ(rig.sys.notes.size(), 2u);
  EXPECT_EQ(rig.sys.notes[1], TooSmallNote(80, 23, nullptr) + " " + kOutlook);
  EXPECT_EQ(rig.sys.Row(0), "screen");
  EXPECT_EQ(keeper.keeps, 0);
}

// In a window of 20 x 4 the note stands whole in the window's rows, and
// after a break there the note of where the work went does too.
TEST(BackendCore, AtTwentyByFourTheNotesStandWholeInTheWindow) {
  KeeperForTest keeper(kKept, kOutlook);
  Rig rig({4, 20}, {Events({BreakEvent()}), Keys("z")});
  rig.core.SetBreakKeeper(&keeper);
  rig.core.Present(Marked("hidden"));
  const std::vector<std::string> note = {"koredit needs 80x24;", "this is 20x4. Make", "it larger, or press",
                                         "Ctrl+C to quit."};
  for (int row = 0; row < 4; ++row) EXPECT_EQ(rig.sys.Row(row), note[static_cast<std::size_t>(row)]) << row;
  const std::optional<ProgramExit> end = RunToTheEnd([&] { rig.core.NextInput(); });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->message, "*Break*");
  const std::vector<std::string> kept = {"Your 3 slot changes", "are kept in", "kor.exe.unsaved.txt.", "Hit any key."};
  for (int row = 0; row < 4; ++row) EXPECT_EQ(rig.sys.Row(row), kept[static_cast<std::size_t>(row)]) << row;
  EXPECT_FALSE(rig.sys.EverDrew("hidden"));
}

// A break while the note shows ends the run there: the work not saved is
// kept first and the note says where it went until a key; with nothing to
// keep the run ends at once. A break typed among other keys counts too.
TEST(BackendCore, ABreakAtTheSizeNoteKeepsTheWorkAndEndsTheRunThere) {
  struct Case {
    const char* name;
    Step breakStep;
    const char* kept;  // what the keeper keeps; null: no keeper
  };
  const Case cases[] = {
      {"Ctrl+C among keys", Events({KeyEvent('a'), BreakEvent(), KeyEvent('b')}), kKept},
      {"SIGINT", Step{.interrupt = true}, kKept},
      {"nothing to keep", Events({BreakEvent()}), ""},
      {"no keeper", Step{.interrupt = true}, nullptr},
  };
  for (const Case& c : cases) {
    KeeperForTest keeper(c.kept != nullptr ? c.kept : "", c.kept != nullptr && c.kept[0] != 0 ? kOutlook : "");
    Rig rig({20, 70}, {c.breakStep, Events({MouseEvent(InputKind::MousePress, 1, 1)}), Resize(30, 100), Keys("z")});
    if (c.kept != nullptr) rig.core.SetBreakKeeper(&keeper);
    rig.sys.unread = {KeyEvent('u')};
    rig.core.Present(Marked("hidden"));
    const std::optional<ProgramExit> end = RunToTheEnd([&] { rig.core.NextInput(); });
    ASSERT_TRUE(end) << c.name;
    EXPECT_EQ(end->status, kExitFailure) << c.name;
    EXPECT_EQ(end->message, "*Break*") << c.name;
    EXPECT_EQ(end->signal, 0) << c.name;
    EXPECT_EQ(keeper.keeps, c.kept != nullptr ? 1 : 0) << c.name;
    EXPECT_EQ(rig.sys.flushes, 1) << c.name << ": the keys typed ahead are dropped";
    EXPECT_TRUE(rig.sys.unread.empty()) << c.name;
    if (c.kept == nullptr || c.kept[0] == 0) {
      EXPECT_EQ(rig.sys.notes.size(), 1u) << c.name;
      EXPECT_EQ(rig.sys.script.size(), 3u) << c.name << ": the run ends at once";
      continue;
    }
    // The mouse and the resize went by; the note stayed through the resize
    // and the screen was never drawn; the key ended it.
    EXPECT_TRUE(rig.sys.script.empty()) << c.name;
    ASSERT_EQ(rig.sys.notes.size(), 3u) << c.name;
    EXPECT_EQ(rig.sys.notes[1], BreakNote(kKept)) << c.name;
    EXPECT_EQ(rig.sys.notes[2], BreakNote(kKept)) << c.name;
    EXPECT_EQ(rig.sys.Row(0), "*Break* Your 3 slot changes are kept in kor.exe.unsaved.txt. Hit any key to return to system")
        << c.name;
    EXPECT_FALSE(rig.sys.EverDrew("hidden")) << c.name;
    // A frame the program presents on its way out does not cover the note.
    rig.core.Present(Marked("hidden"));
    EXPECT_FALSE(rig.sys.EverDrew("hidden")) << c.name;
  }
}

// The wait for a key at the break's note: a key or a break ends it as the
// break; an ending signal or the input closing ends the run their way; the
// mouse, a paste and a resize do not end it.
TEST(BackendCore, TheWaitForAnyKeyEndsAtAKeyABreakOrTheEndOfTheRun) {
  InputEvent paste{InputKind::Paste, 0, 0, 0};
  paste.text = "ab";
  struct Case {
    const char* name;
    Step last;
    ProgramExit end;
  };
  const Case cases[] = {
      {"a key", Keys("z"), {kExitFailure, "*Break*"}},
      {"Ctrl+C", Events({BreakEvent()}), {kExitFailure, "*Break*"}},
      {"SIGINT", Step{.interrupt = true}, {kExitFailure, "*Break*"}},
      {"a hang-up", Step{.endSignal = kHangUpSignal}, {128 + kHangUpSignal, "", kHangUpSignal}},
      {"the input closed", Step{.closes = true}, kClosedAtTheBreak},
      {"closed by a hang-up", Step{.endSignal = kHangUpSignal, .closes = true}, {128 + kHangUpSignal, "", kHangUpSignal}},
  };
  for (const Case& c : cases) {
    KeeperForTest keeper(kKept, kOutlook);
    Rig rig({10, 40}, {Events({BreakEvent()}), Events({MouseEvent(InputKind::WheelUp, 1, 1), paste}), Resize(12, 50),
                       c.last});
    rig.core.SetBreakKeeper(&keeper);
    const std::optional<ProgramExit> end = RunToTheEnd([&] { rig.core.NextInput(); });
    ASSERT_TRUE(end) << c.name;
    ExpectEnd(*end, c.end, c.name);
    EXPECT_TRUE(rig.sys.script.empty()) << c.name;
    EXPECT_EQ(keeper.keeps, 1) << c.name;
  }
}

TEST(BackendCore, ASignalOrTheInputClosingWhileWaitingEndsTheRun) {
  struct Case {
    const char* name;
    Step step;
    ProgramExit end;
  };
  const Case cases[] = {
      {"SIGTERM", Step{.endSignal = 15}, {128 + 15, "", 15}},
      {"the input closed", Step{.closes = true}, kClosed},
      {"closed by a hang-up", Step{.endSignal = kHangUpSignal, .closes = true}, {128 + kHangUpSignal, "", kHangUpSignal}},
  };
  for (const Case& c : cases) {
    Rig rig({25, 80}, {Keys("a"), c.step});
    rig.core.Present(Marked("x"));
    EXPECT_EQ(rig.core.NextInput().key, 'a') << c.name;
    const std::optional<ProgramExit> end = RunToTheEnd([&] { rig.core.NextInput(); });
    ASSERT_TRUE(end) << c.name;
    ExpectEnd(*end, c.end, c.name);
  }
}

// The input closing (a read of nothing, a failed read, the port finding
// the terminal gone) on every wait there is ends the run as a hang-up, by
// the signal when it has come too: the program's own wait for input, the
// note that the window is too small, the break's note waiting for a key,
// and a look for a break between two steps of work. From then on nothing
// is drawn or sounded, the port is not read again, and every read ends the
// run the same way.
TEST(BackendCore, TheInputClosingOnEveryWaitEndsTheRunAsAHangUpAndNothingIsShownAfter) {
  struct Wait {
    const char* name;
    WindowSize window;
    std::deque<Step> before;  // what the wait finds before the input closes
    bool betweenSteps;        // the input is found closed by a look for a break
  };
  const Wait waits[] = {
      {"the wait for input", {25, 80}, {Keys("a")}, false},
      {"the size note", {20, 60}, {Keys("ab"), Resize(22, 70)}, false},
      {"the break's note", {10, 40}, {Events({BreakEvent()}), Keys("")}, false},
      {"a look for a break", {25, 80}, {}, true},
  };
  struct Close {
    const char* name;
    int endSignal;
    ProgramExit end;
  };
  const Close closes[] = {
      {"no signal", 0, kClosed},
      {"the hang-up signal with it", kHangUpSignal, {128 + kHangUpSignal, "", kHangUpSignal}},
  };
  for (const Wait& w : waits) {
    for (const Close& c : closes) {
      const std::string name = std::string(w.name) + ", " + c.name;
      const bool atTheBreak = std::string(w.name) == "the break's note";
      KeeperForTest keeper(kKept, kOutlook);
      std::deque<Step> script = w.before;
      if (!w.betweenSteps) script.push_back(Step{.endSignal = c.endSignal, .closes = true});
      script.push_back(Keys("z"));  // never read
      Rig rig(w.window, script);
      rig.core.SetBreakKeeper(&keeper);
      rig.core.Present(Marked("before"));
      if (w.betweenSteps) {
        rig.sys.inputClosed = true;
        rig.sys.endSignal = c.endSignal;
      }
      const std::optional<ProgramExit> end = RunToTheEnd([&] {
        if (w.betweenSteps) {
          rig.core.TakeBreak();
        } else {
          while (rig.core.NextInput().kind != InputKind::Break) {
          }
        }
      });
      ASSERT_TRUE(end) << name;
      ProgramExit expected = c.end;
      if (atTheBreak && c.endSignal == 0) expected.message = "*Break*";
      ExpectEnd(*end, expected, name);
      EXPECT_EQ(rig.sys.script.size(), 1u) << name;
      // Only the break kept the work: the end keeps it as a hang-up does.
      EXPECT_EQ(keeper.keeps, atTheBreak ? 1 : 0) << name;
      if (c.endSignal != 0) continue;

      const std::size_t notes = rig.sys.notes.size();
      const int frames = rig.sys.frames;
      rig.core.SetMouseReporting(true);
      rig.core.Present(Marked("after"));
      rig.core.Bell();
      rig.core.FlushInput();
      rig.sys.resizeDue = true;
      for (const bool take : {false, true}) {
        const std::optional<ProgramExit> again = RunToTheEnd([&] {
          if (take) {
            rig.core.TakeBreak();
          } else {
            rig.core.NextInput();
          }
        });
        ASSERT_TRUE(again) << name;
        EXPECT_TRUE(again->terminalClosed) << name;
        EXPECT_EQ(again->status, kExitFailure) << name;
      }
      EXPECT_FALSE(rig.sys.EverDrew("after")) << name;
      EXPECT_EQ(rig.sys.notes.size(), notes) << name;
      EXPECT_EQ(rig.sys.frames, frames) << name;
      EXPECT_EQ(rig.sys.bells, 0) << name;
      EXPECT_TRUE(rig.sys.mouseSwitches.empty()) << name;
      EXPECT_EQ(rig.sys.flushes, atTheBreak ? 1 : 0) << name;
      EXPECT_EQ(rig.sys.script.size(), 1u) << name << ": the port read again";
    }
  }
}

// A break is looked for between the program's steps: it is taken out of
// its turn among the input read, but the system is read only while no
// input waits, so that keys typed ahead stay there until wanted.
TEST(BackendCore, ABreakIsTakenOutOfTurnAndTheSystemReadOnlyWhenNothingWaits) {
  Rig rig({25, 80}, {Keys("ab"), Events({KeyEvent('c'), BreakEvent(), KeyEvent('d')})});
  rig.core.Present(Marked("x"));
  EXPECT_EQ(rig.core.NextInput().key, 'a');
  rig.sys.unread = {BreakEvent()};
  EXPECT_FALSE(rig.core.TakeBreak());
  EXPECT_EQ(rig.sys.readsAhead, 0);
  EXPECT_EQ(rig.core.NextInput().key, 'b');
  EXPECT_TRUE(rig.core.TakeBreak());
  EXPECT_EQ(rig.sys.readsAhead, 1);
  EXPECT_FALSE(rig.core.TakeBreak());

  EXPECT_EQ(rig.core.NextInput().key, 'c');
  EXPECT_TRUE(rig.core.TakeBreak());
  EXPECT_EQ(rig.core.NextInput().key, 'd');
  rig.sys.interrupt = true;
  EXPECT_TRUE(rig.core.TakeBreak());
  EXPECT_EQ(rig.sys.readsAhead, 2);
}

// Once the device is given back the core neither shows nor reads.
TEST(BackendCore, NothingIsShownOrReadOnceTheDeviceIsGivenBack) {
  Rig rig({25, 80}, {Keys("a")});
  rig.sys.live = false;
  rig.core.Present(Marked("late"));
  rig.core.Bell();
  rig.sys.interrupt = true;
  EXPECT_FALSE(rig.core.TakeBreak());
  EXPECT_FALSE(rig.sys.EverDrew("late"));
  EXPECT_EQ(rig.sys.bells, 0);
  const std::optional<ProgramExit> end = RunToTheEnd([&] { rig.core.NextInput(); });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->message, "the terminal is no longer in use");
  EXPECT_EQ(rig.sys.script.size(), 1u);
}

}  // namespace
}  // namespace koredit
