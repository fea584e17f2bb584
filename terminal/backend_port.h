// The port of a terminal backend: the few things a system must do with its
// own calls, below the backend core (terminal/backend_core), which does the
// rest the same way on every system. The ncurses port on Linux and the
// console port on Windows implement it, and so can a page in a browser
// (events from the page, cells drawn in it, a wait that yields to it).
// Rows and columns of the window count from 0 here; a mouse report in an
// event names the window's cell counting from 1, as terminals do.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/input_queue.h"
#include "terminal/screen_delta.h"
#include "tui/screen.h"

namespace koredit {

struct WindowSize {
  int rows = 0;
  int cols = 0;
};

// A port stands for the one device of the process: it is not copied.
class BackendPort {
 public:
  BackendPort() = default;
  BackendPort(const BackendPort&) = delete;
  BackendPort& operator=(const BackendPort&) = delete;
  virtual ~BackendPort() = default;

  // What the user knows the device as, in the size note and the messages
  // of a run's end: "terminal", "console window".
  virtual std::string_view DeviceName() const = 0;
  // False once the device is given back: the core then shows and reads
  // nothing more.
  virtual bool Live() const = 0;

  // Input. Both put what they read into queue as events, in the order they
  // came, each with the time it was read; both give false once the input
  // has closed or failed, or the device has gone (a port that finds it gone
  // as it draws draws nothing more, and says so at the next read): the
  // core then ends the run as a hang-up.
  // Waits until input comes, a signal or a control event, or a time of the
  // port's own runs out (the Esc key's, a paste's that stalled, a look at
  // the window's size); the core calls again as long as it waits.
  virtual bool WaitForInput(InputQueue& queue) = 0;
  // Reads the input that is there, without waiting.
  virtual bool ReadWaiting(InputQueue& queue) = 0;
  // Drops the input not yet read, and what of it is read in part.
  virtual void FlushInput() = 0;
  virtual void SetMouseReporting(bool on) = 0;

  // The system's signals or control events, each taken once.
  // A signal that ends the run (a hang-up, SIGTERM, the console window
  // closed), else 0; stays set.
  virtual int PendingEndSignal() = 0;
  // A break that came from outside the input (SIGINT, the console's
  // Ctrl+C).
  virtual bool TakeInterrupt() = 0;
  // The window may have changed its size.
  virtual bool TakeResize() = 0;
  // The program was stopped and has gone on (suspended by the user, or from
  // outside): the port has set the device up again, and the core shows
  // everything anew.
  virtual bool TakeResumed() = 0;

  // Output.
  virtual WindowSize Measure() = 0;
  // The whole window blank in the device's own colours; what was shown
  // there, the cursor's look included, is forgotten.
  virtual void Blank() = 0;
  // Whole rows of the screen (kScreenCols cells each, one row after the
  // other in cells), the first at the window's row and col; shown holds
  // what those rows show now, so that a port may write only the cells that
  // differ (empty when the window shows nothing of the screen).
  virtual void DrawRows(int row, int col, std::span<const Cell> cells, std::span<const Cell> shown) = 0;
  // Ends a frame: the cursor at the window's row and col in its look
  // (anywhere when hidden), and all drawn is shown.
  virtual void ShowFrame(int row, int col, CursorLook look) = 0;
  // The window blank but for lines of text from its top left (code page
  // 437, none wider than the window), the cursor hidden.
  virtual void ShowNote(const std::vector<std::string>& lines) = 0;
  virtual void Bell() = 0;
};

}  // namespace koredit
