// The backend interface: what the program needs of a real terminal (or of a
// test script) to show the screen, read input and sound the tone. The
// backend core in terminal/ implements it over the port of each system
// (ncurses on Linux, the console on Windows), and the tests' scripted
// backend implements it on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tui/keys.h"
#include "tui/screen.h"

namespace koredit {

enum class InputKind {
  Key,          // key holds the KeyCode
  Break,        // Ctrl+C or SIGINT
  MousePress,   // left button pressed at row, col
  MouseRelease, // left button released at row, col
  WheelUp,      // the wheel turned away from the user, the pointer at row, col
  WheelDown,    // the wheel turned towards the user
  Paste,        // text pasted in the terminal, in text
  Resize,       // the terminal shows a screen of row rows and col columns from now on
};

struct InputEvent {
  InputKind kind = InputKind::Key;
  KeyCode key = 0;
  int row = 0;
  int col = 0;
  // When the backend read the event, in milliseconds of a clock that only
  // goes forward; what tells a double click from two clicks.
  std::int64_t timeMs = 0;
  // An Alt key that came as Esc and then another key (the form of "meta
  // sends escape", which an Esc typed just before a key also takes): that
  // other key. 0 for every other event.
  KeyCode afterEsc = 0;
  // Paste: the characters pasted that can be typed (code page 437 codes 32
  // to 255), at most kPasteKept of them. pasteCut is set when the paste held
  // more, or something else (a line end, a control character).
  std::string text{};
  bool pasteCut = false;
};

// What a break would lose, and the keeping of it: set by the program once
// its tables are loaded, read by the break screen and by a backend that
// shows notes of its own (the note that the terminal is too small).
class BreakKeeper {
 public:
  virtual ~BreakKeeper() = default;
  // What a break would do with the work not saved ("Ctrl+C keeps your 3
  // slot changes in kor.exe.unsaved.txt."); empty while everything is saved.
  virtual std::string Outlook() const = 0;
  // Whether a break would keep anything: Outlook() not empty, told without
  // the words (and the look for the file's name) that Outlook makes.
  virtual bool HasWorkToKeep() const { return !Outlook().empty(); }
  // Keeps the work not saved, before the break ends the run, and says where
  // it went or why it could not be kept ("Your 3 slot changes are kept in
  // kor.exe.unsaved.txt."); empty when everything was saved. Done once: a
  // second call writes nothing and gives the same answer.
  virtual std::string KeepForBreak() = 0;
};

// A paste keeps this many characters: more than any field of the program
// takes, so that a huge paste costs no memory.
constexpr std::size_t kPasteKept = 256;

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the screen as it is now; called each time the program waits. A
  // screen of another size than the last Resize asked for is not shown.
  virtual void Present(const Screen& screen) = 0;
  // Blocks until the next input event.
  virtual InputEvent NextInput() = 0;
  // True when a break is waiting; takes it.
  virtual bool TakeBreak() = 0;
  virtual void Bell() = 0;
  // Asks for mouse reports (and a visible pointer) while on.
  virtual void SetMouseReporting(bool on) = 0;
  // Drops keys typed ahead (after a break).
  virtual void FlushInput() = 0;

  void SetBreakKeeper(BreakKeeper* keeper) { breakKeeper_ = keeper; }
  BreakKeeper* breakKeeper() const { return breakKeeper_; }

 private:
  BreakKeeper* breakKeeper_ = nullptr;
};

}  // namespace koredit
