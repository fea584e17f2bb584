#include "terminal/browser_terminal.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "base/cp437.h"
#include "base/text.h"
#include "ending/program_exit.h"
#include "terminal/backend_core.h"
#include "terminal/backend_port.h"
#include "terminal/console_input.h"
#include "web/page_folder.h"
#include "web/page_port.h"

namespace koredit {
namespace {

// Blank cells, in the page's own colours.
constexpr std::uint8_t kBlankAttr = 0x07;

struct LivePage {
  bool active = false;
};
LivePage gLive;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::uint32_t PageCell(std::uint8_t ch, std::uint8_t attr) {
  return static_cast<std::uint32_t>(Cp437ToUnicode(ch == 0 ? ' ' : ch)) << 8 | attr;
}

// The next code point of UTF-8 text from at, which it moves past it; a
// byte that is not valid UTF-8 is U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const Utf8Character c = DecodeUtf8(text.substr(at));
  if (c.length == 0) {
    ++at;
    return U'\uFFFD';
  }
  at += c.length;
  return c.value;
}

// The page's port: its events taken and mapped, its grid measured and
// drawn in.
class BrowserPort final : public BackendPort {
 public:
  BrowserPort() { blankRow_.fill(PageCell(' ', kBlankAttr)); }
  ~BrowserPort() override { RestoreTerminal(); }

  // Where the port finds what a break would keep: the terminal it serves.
  void Serve(const Terminal& terminal) { terminal_ = &terminal; }

  std::string_view DeviceName() const override { return "window"; }
  bool Live() const override { return gLive.active; }

  bool WaitForInput(InputQueue& queue) override {
    const BreakKeeper* keeper = terminal_ != nullptr ? terminal_->breakKeeper() : nullptr;
    page::PageSetUnsaved(keeper != nullptr && keeper->HasWorkToKeep());
    Take(page::PageNextEvent(-1), queue);
    return true;
  }

  bool ReadWaiting(InputQueue& queue) override {
    for (page::PageEvent event = page::PageTakeEvent(); event.kind != page::EventKind::kNone;
         event = page::PageTakeEvent())
      Take(event, queue);
    return true;
  }

  void FlushInput() override {
    page::PageFlushInput();
    input_.highSurrogate = 0;
  }

  void SetMouseReporting(bool on) override {
    mouseOn_ = on;
    page::PageSetMouseReporting(on);
  }

  // Leaving the page ends the run as a hang-up does.
  int PendingEndSignal() override { return leaving_ ? kHangUpSignal : 0; }
  // Ctrl+C comes as a key, like every other.
  bool TakeInterrupt() override { return false; }

  bool TakeResize() override {
    const bool due = resizeDue_;
    resizeDue_ = false;
    return due;
  }

  bool TakeResumed() override { return false; }

  WindowSize Measure() override {
    const page::WindowCells cells = page::PageWindowCells();
    window_ = WindowSize{cells.rows, cells.cols};
    return window_;
  }

  void Blank() override {
    for (int row = 0; row < window_.rows; ++row)
      page::PageDrawCells(row, 0, blankRow_.data(), static_cast<std::size_t>(window_.cols));
    page::PageSetCursor(0, 0, 0);
  }

  // The page keeps what each cell shows, and changes only those that differ.
  void DrawRows(int row, int col, std::span<const Cell> cells, std::span<const Cell>) override {
    std::array<std::uint32_t, kScreenCols> line{};
    for (std::size_t first = 0; first < cells.size(); first += kScreenCols) {
      for (std::size_t c = 0; c < kScreenCols; ++c) line[c] = PageCell(cells[first + c].ch, cells[first + c].attr);
      page::PageDrawCells(row + static_cast<int>(first / kScreenCols), col, line.data(), line.size());
    }
  }

  void ShowFrame(int row, int col, CursorLook look) override {
    page::PageSetCursor(row, col, look == CursorLook::Hidden ? 0 : look == CursorLook::Block ? 2 : 1);
  }

  void ShowNote(const std::vector<std::string>& lines) override {
    std::vector<std::uint32_t> line(static_cast<std::size_t>(window_.cols));
    for (int row = 0; row < window_.rows; ++row) {
      const std::string text = row < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(row)] : "";
      for (std::size_t c = 0; c < line.size(); ++c)
        line[c] = PageCell(c < text.size() ? static_cast<std::uint8_t>(text[c]) : ' ', kBlankAttr);
      page::PageDrawCells(row, 0, line.data(), line.size());
    }
    page::PageSetCursor(0, 0, 0);
  }

  void Bell() override { page::PageBell(); }

 private:
  void Take(const page::PageEvent& event, InputQueue& queue) {
    const std::int32_t* f = event.fields;
    std::vector<InputEvent> events;
    switch (event.kind) {
      case page::EventKind::kKey:
        events = KeyRecordEvents(input_, ConsoleKeyRecord{f[0] != 0, f[5], static_cast<std::uint16_t>(f[1]),
                                                          static_cast<std::uint16_t>(f[2]), static_cast<char16_t>(f[3]),
                                                          static_cast<std::uint32_t>(f[4])});
        break;
      case page::EventKind::kMouse:
        if (mouseOn_)
          events = MouseRecordEvents(input_,
                                     ConsoleMouseRecord{f[0], f[1], static_cast<std::uint32_t>(f[2]),
                                                        static_cast<std::uint32_t>(f[3]), static_cast<std::uint32_t>(f[4])},
                                     NowMs());
        break;
      case page::EventKind::kPaste: events.push_back(PasteOf(page::PageEventText())); break;
      case page::EventKind::kResize: resizeDue_ = true; break;
      case page::EventKind::kLeaving: leaving_ = true; break;
      case page::EventKind::kNone: break;
    }
    const std::int64_t now = NowMs();
    for (InputEvent& e : events) {
      if (event.kind != page::EventKind::kMouse) e.timeMs = now;
      queue.Push(std::move(e));
    }
  }

  const Terminal* terminal_ = nullptr;
  ConsoleInputState input_;
  WindowSize window_{kMostScreenRows, kScreenCols};
  std::array<std::uint32_t, kScreenCols> blankRow_{};
  bool mouseOn_ = false;
  bool resizeDue_ = false;
  bool leaving_ = false;
};

}  // namespace

InputEvent PasteOf(std::string_view text) {
  InputEvent paste{InputKind::Paste, 0, 0, 0};
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<std::uint8_t> code = UnicodeToCp437(NextCodePoint(text, at));
    if (code && *code >= 32 && paste.text.size() < kPasteKept) {
      paste.text.push_back(static_cast<char>(*code));
    } else {
      paste.pasteCut = true;
    }
  }
  return paste;
}

std::unique_ptr<Terminal> StartBrowserTerminal() {
  if (gLive.active) throw ProgramExit{kExitFailure, "the window is already in use"};
  gLive.active = true;
  auto port = std::make_unique<BrowserPort>();
  BrowserPort& served = *port;
  auto terminal = std::make_unique<BackendCore>(std::move(port));
  served.Serve(*terminal);
  return terminal;
}

std::unique_ptr<Terminal> StartTerminal() { return StartBrowserTerminal(); }

// The program's screen is the page's from its start to its end: nothing to
// give back but the page's questions about leaving and the mouse.
void RestoreTerminal() {
  if (!gLive.active) return;
  gLive.active = false;
  page::PageSetUnsaved(false);
  page::PageSetMouseReporting(false);
}

// The page has no command line: the run works in the folder it opened,
// entered as the current folder before main reads its arguments.
SystemRun::SystemRun() { page::OpenPageFolder(); }

SystemRun::~SystemRun() = default;

std::vector<std::string> ProgramArguments(int, char**) { return {}; }

std::string TerminalProblem() { return ""; }

// Nothing ends the page's run from outside once it ends by itself.
void HoldEndingSignals() {}

// What the run printed, which the page has collected, is what it says at
// the end.
void EndRun(int) { page::PageEnded(); }

}  // namespace koredit
