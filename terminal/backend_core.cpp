#include "terminal/backend_core.h"

#include <algorithm>
#include <utility>

#include "ending/program_exit.h"
#include "terminal/screen_fit.h"
#include "tui/screen_layout.h"

namespace koredit {
namespace {

bool IsMouse(const InputEvent& e) {
  return e.kind == InputKind::MousePress || e.kind == InputKind::MouseRelease || e.kind == InputKind::WheelUp ||
         e.kind == InputKind::WheelDown;
}

}  // namespace

BackendCore::BackendCore(std::unique_ptr<BackendPort> port)
    : port_(std::move(port)), size_(kScreenLayouts.back().size) {
  Remeasure();
}

// A frame that the input already waiting will replace is not drawn, and
// the tones sounded meanwhile are one: both go out once no input waits,
// before the wait for more.
void BackendCore::Present(const Screen& screen) {
  if (!port_->Live() || closed_) return;
  last_ = screen;
  haveLast_ = true;
  if (port_->TakeResize()) {
    Remeasure();
    return;
  }
  behind_ = true;
  if (queue_.Empty()) CatchUp();
}

InputEvent BackendCore::NextInput() {
  if (!port_->Live()) throw ProgramExit{kExitFailure, "the " + std::string(port_->DeviceName()) + " is no longer in use"};
  if (closed_) InputClosed();
  for (;;) {
    HandleSystem();
    if (port_->TakeInterrupt()) return Break();
    // The program draws its screen anew in the size that fits now before
    // it reads on.
    if (!tooSmall_ && haveLast_ && last_.size != size_) return InputEvent{InputKind::Resize, 0, size_.rows, size_.cols};
    InputEvent e;
    while (queue_.Take(e)) {
      if (e.kind == InputKind::Break) return Break();
      if (IsMouse(e) && !OntoScreen(e)) continue;
      return e;
    }
    CatchUp();
    WaitForInput();
    // Keys typed while the screen cannot be shown are typed blind: they
    // are dropped, before a resize that came with them is looked at.
    if (tooSmall_) queue_.DropAllButBreaks();
  }
}

// Reads ahead only while no input waits, so that keys typed ahead (a paste
// without its marks) stay with the system until they are wanted.
bool BackendCore::TakeBreak() {
  if (!port_->Live()) return false;
  if (closed_) InputClosed();
  HandleSystem();
  bool taken = port_->TakeInterrupt();
  if (!taken) {
    if (queue_.Empty() && !port_->ReadWaiting(queue_)) InputClosed();
    if (tooSmall_) queue_.DropAllButBreaks();
    taken = queue_.TakeBreak();
  }
  if (taken) Break();
  return taken;
}

void BackendCore::Bell() {
  if (!port_->Live() || closed_) return;
  if (queue_.Empty()) {
    port_->Bell();
  } else {
    bellDue_ = true;
  }
}

void BackendCore::SetMouseReporting(bool on) {
  if (!port_->Live() || closed_ || on == mouseOn_) return;
  mouseOn_ = on;
  port_->SetMouseReporting(on);
}

void BackendCore::FlushInput() {
  if (!closed_) port_->FlushInput();
  queue_.Clear();
}

// An ending signal ends the run by it; a change of the window shows
// everything anew.
void BackendCore::HandleSystem() {
  EndOnSignal();
  if (port_->TakeResumed() || port_->TakeResize()) Remeasure();
}

void BackendCore::EndOnSignal() {
  if (const int sig = port_->PendingEndSignal(); sig != 0) throw ProgramExit{128 + sig, "", sig};
}

// Measures the window and shows everything anew: the last screen (once the
// program has drawn it in the size that fits, centred in a larger window),
// or the note that the window is too small, or the break's note once a
// break there has kept the work.
void BackendCore::Remeasure() {
  window_ = port_->Measure();
  const ScreenPlacement placement = PlaceScreen(window_.rows, window_.cols);
  tooSmall_ = !placement.fits;
  if (placement.fits) {
    size_ = placement.size;
    top_ = placement.top;
    left_ = placement.left;
  }
  shownValid_ = false;
  port_->Blank();
  if (tooSmall_ || !endKept_.empty()) {
    ShowTooSmall();
  } else if (haveLast_ && last_.size == size_) {
    Draw(last_);
  } else {
    port_->ShowFrame(0, 0, CursorLook::Hidden);
  }
}

// Nothing is drawn over a note: the screen waits for the size that fits,
// and nothing follows the break's note but the end.
void BackendCore::CatchUp() {
  if (behind_ && !tooSmall_ && endKept_.empty() && last_.size == size_) Draw(last_);
  behind_ = false;
  if (bellDue_) port_->Bell();
  bellDue_ = false;
}

// A break, Ctrl+C or a signal or control event. While the note that the
// window is too small shows, nothing else can be seen or answered, so the
// note itself becomes the break's screen: the work not saved is kept
// first, the note says where it went, and a key ends the run as the
// break's key would. With nothing to keep it ends at once.
InputEvent BackendCore::Break() {
  if (tooSmall_) {
    FlushInput();
    EndRunAtNote(breakKeeper(), [&](const std::string& kept) {
      endKept_ = kept;
      ShowTooSmall();
      WaitForAnyKey();
    });
  }
  return InputEvent{InputKind::Break, 0, 0, 0};
}

// Until a key, a break or the end of the input; an ending signal still
// ends the run by it.
void BackendCore::WaitForAnyKey() {
  for (;;) {
    HandleSystem();
    if (port_->TakeInterrupt()) return;
    InputEvent e;
    while (queue_.Take(e))
      if (e.kind == InputKind::Key || e.kind == InputKind::Break) return;
    WaitForInput();
  }
}

void BackendCore::WaitForInput() {
  if (!port_->WaitForInput(queue_)) InputClosed();
}

// The terminal has gone: its input ended or failed (a window closed often
// shows so before, or instead of, the hang-up signal), or the port found it
// gone as it drew. That is a hang-up, with status 1 unless the signal has
// come too; from then on nothing is shown and every read ends the run the
// same way.
void BackendCore::InputClosed() {
  closed_ = true;
  EndOnSignal();
  throw ProgramExit{kExitFailure, "the " + std::string(port_->DeviceName()) + " was closed", 0, true};
}

// A mouse report at the screen's cell under the pointer; false when the
// pointer is off the screen.
bool BackendCore::OntoScreen(InputEvent& e) const {
  e.row -= top_;
  e.col -= left_;
  return e.row >= 1 && e.row <= size_.rows && e.col >= 1 && e.col <= size_.cols;
}

void BackendCore::Draw(const Screen& screen) {
  for (const RowRun& run : ChangedRowRuns(screen, shownValid_ ? &shown_ : nullptr)) {
    const auto first = static_cast<std::size_t>((run.first - 1) * kScreenCols);
    const auto count = static_cast<std::size_t>((run.last - run.first + 1) * kScreenCols);
    const std::span<const Cell> rows(screen.cells.data() + first, count);
    const std::span<const Cell> before =
        shownValid_ ? std::span<const Cell>(shown_.data() + first, count) : std::span<const Cell>();
    port_->DrawRows(top_ + run.first - 1, left_, rows, before);
    std::copy(rows.begin(), rows.end(), shown_.begin() + static_cast<std::ptrdiff_t>(first));
  }
  shownValid_ = true;
  port_->ShowFrame(top_ + screen.row - 1, left_ + screen.col - 1, CursorLookOf(screen));
}

// The size needed, and what a break would do with the work not saved; or,
// once a break here kept it, where it went. In the form the window holds,
// from the top left of a blank window.
void BackendCore::ShowTooSmall() {
  port_->ShowNote(endKept_.empty()
                      ? TooSmallNoteLines(window_.cols, window_.rows, breakKeeper(), port_->DeviceName())
                      : BreakNoteLines(endKept_, window_.cols, window_.rows));
  shownValid_ = false;
}

}  // namespace koredit
