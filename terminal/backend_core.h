// The backend core: the terminal interface as every system's backend gives
// it, over the port of that system (terminal/backend_port). It owns one
// queue of the input read; draws a frame only once no input waits, and of
// it only the rows that changed, the tones sounded meanwhile sounding once;
// shows the screen in the largest size that fits the window, centred in a
// larger one, asks the program for that size as it changes, and maps mouse
// reports onto the screen's cells; and, while no screen fits, shows the
// note that the window is too small, drops the keys typed blind and ends
// the run at a break there (the work not saved kept first, the note then
// saying where it went until a key); and ends the run as a hang-up when the
// input closes or fails, on every wait, drawing nothing more.
#pragma once

#include <memory>
#include <string>

#include "terminal/backend_port.h"
#include "terminal/input_queue.h"
#include "terminal/screen_delta.h"
#include "tui/screen.h"
#include "tui/terminal.h"

namespace koredit {

class BackendCore final : public Terminal {
 public:
  // Measures the window at once and shows it: blank, or the note.
  explicit BackendCore(std::unique_ptr<BackendPort> port);

  BackendCore(const BackendCore&) = delete;
  BackendCore& operator=(const BackendCore&) = delete;

  void Present(const Screen& screen) override;
  InputEvent NextInput() override;
  bool TakeBreak() override;
  void Bell() override;
  void SetMouseReporting(bool on) override;
  void FlushInput() override;

 private:
  void HandleSystem();
  void EndOnSignal();
  void Remeasure();
  void CatchUp();
  InputEvent Break();
  void WaitForAnyKey();
  void WaitForInput();
  [[noreturn]] void InputClosed();
  bool OntoScreen(InputEvent& e) const;
  void Draw(const Screen& screen);
  void ShowTooSmall();

  std::unique_ptr<BackendPort> port_;
  InputQueue queue_;
  WindowSize window_;
  Screen last_;
  bool haveLast_ = false;
  bool behind_ = false;   // last_ is not shown yet
  bool bellDue_ = false;  // a tone is to sound with it
  bool mouseOn_ = false;
  ScreenCells shown_{};
  bool shownValid_ = false;
  bool tooSmall_ = false;
  ScreenSize size_;  // the size the program is to draw in
  int top_ = 0;      // the window's rows above the screen
  int left_ = 0;     // the window's columns left of it
  std::string endKept_;  // where a break at the note kept the work, once it did
  bool closed_ = false;  // the input has closed: the terminal is gone
};

}  // namespace koredit
