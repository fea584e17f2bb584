#include "terminal/console_terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "ending/program_exit.h"
#include "terminal/backend_core.h"
#include "terminal/backend_port.h"
#include "terminal/console_input.h"
#include "terminal/screen_delta.h"

namespace koredit {
namespace {

// The console's records carry the values the mapping mirrors.
static_assert(console::kRightAltPressed == RIGHT_ALT_PRESSED && console::kLeftAltPressed == LEFT_ALT_PRESSED &&
              console::kRightCtrlPressed == RIGHT_CTRL_PRESSED && console::kLeftCtrlPressed == LEFT_CTRL_PRESSED &&
              console::kShiftPressed == SHIFT_PRESSED && console::kEnhancedKey == ENHANCED_KEY);
static_assert(console::kLeftButton == FROM_LEFT_1ST_BUTTON_PRESSED && console::kMouseMoved == MOUSE_MOVED &&
              console::kDoubleClick == DOUBLE_CLICK && console::kMouseWheeled == MOUSE_WHEELED &&
              console::kMouseHWheeled == MOUSE_HWHEELED);
static_assert(console::vk::kCancel == VK_CANCEL && console::vk::kReturn == VK_RETURN && console::vk::kMenu == VK_MENU &&
              console::vk::kPrior == VK_PRIOR && console::vk::kDelete == VK_DELETE && console::vk::kF1 == VK_F1 &&
              console::vk::kF12 == VK_F12 && console::vk::kNumpad0 == VK_NUMPAD0 && console::vk::kClear == VK_CLEAR &&
              console::vk::kOemMinus == VK_OEM_MINUS && console::vk::kOemPlus == VK_OEM_PLUS &&
              console::vk::kLShift == VK_LSHIFT && console::vk::kRMenu == VK_RMENU);
// The PC's colour attribute (blue, green, red, bright; the foreground in the
// low four bits, the background in the high four) is the console's own.
static_assert(FOREGROUND_BLUE == 0x01 && FOREGROUND_GREEN == 0x02 && FOREGROUND_RED == 0x04 &&
              FOREGROUND_INTENSITY == 0x08 && BACKGROUND_BLUE == 0x10 && BACKGROUND_GREEN == 0x20 &&
              BACKGROUND_RED == 0x40 && BACKGROUND_INTENSITY == 0x80);

// How long a closing window is held open for the run to end: under the
// five seconds Windows waits before it ends the process anyway.
constexpr DWORD kHangUpHoldMs = 4000;
// How often a wait for input looks whether the window has changed size.
constexpr DWORD kWindowLookMs = 500;
// The window koredit asks for when the console is its own.
constexpr SHORT kOwnWindowCols = 80;
constexpr SHORT kOwnWindowRows = 25;

// Left by the control handler, which runs on a thread of its own.
std::atomic<bool> gBreakPending{false};
std::atomic<int> gEndSignal{0};

// What RestoreTerminal needs, whoever holds the backend object.
struct LiveConsole {
  bool active = false;
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE userBuffer = INVALID_HANDLE_VALUE;  // the screen buffer shown before, given back untouched
  HANDLE ownBuffer = INVALID_HANDLE_VALUE;   // the one koredit draws on
  DWORD savedInputMode = 0;
  UINT savedInputCodePage = 0;
  UINT savedOutputCodePage = 0;
  bool mouseOn = false;
  bool hooksSet = false;
  // Set by the handler: wakes the wait for input. Set by HoldOwnWindow: the
  // run has ended, and a closing window may close.
  HANDLE wake = nullptr;
  HANDLE runEnded = nullptr;
  ConsoleOutputStats stats;
};
LiveConsole gLive;

DWORD InputMode(bool mouse) {
  // No line editing, echo or Ctrl+C processing, Quick Edit off (extended
  // flags without it), size changes reported.
  return ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT | (mouse ? ENABLE_MOUSE_INPUT : 0);
}

BOOL WINAPI OnControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      gBreakPending = true;
      if (gLive.wake != nullptr) ::SetEvent(gLive.wake);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      int none = 0;
      gEndSignal.compare_exchange_strong(none, kHangUpSignal);
      if (gLive.wake != nullptr) ::SetEvent(gLive.wake);
      // Returning lets Windows end the process: first the main thread ends
      // the run as a hang-up does and keeps what it must.
      if (gLive.runEnded != nullptr) ::WaitForSingleObject(gLive.runEnded, kHangUpHoldMs);
      return TRUE;
    }
    default: return FALSE;
  }
}

void RestoreAtExit() { RestoreTerminal(); }

std::terminate_handler gPreviousTerminate = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;

[[noreturn]] void OnTerminate() {
  RestoreTerminal();
  if (gPreviousTerminate != nullptr) gPreviousTerminate();
  std::abort();
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
  RestoreTerminal();
  return gPreviousFilter != nullptr ? gPreviousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

void SetHooks() {
  if (gLive.hooksSet) return;
  gLive.hooksSet = true;
  std::atexit(RestoreAtExit);
  gPreviousTerminate = std::set_terminate(OnTerminate);
  gPreviousFilter = ::SetUnhandledExceptionFilter(OnCrash);
  // The handler stays to the end of the process: a window closed while the
  // run ends (after the console is given back) must still wait for it.
  ::SetConsoleCtrlHandler(OnControl, TRUE);
}

// Wine run from a Unix terminal gives each program a console of its own,
// drawn in that terminal, which stays once the program ends.
bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Started from Explorer, koredit is the only process of its console, whose
// window closes with it.
bool HasOwnWindow() {
  DWORD processes[2] = {};
  return ::GetConsoleProcessList(processes, 2) == 1 && !UnderWine();
}

// An 80 x 25 window, where the console can make one: the window first
// shrinks within the buffer, then the buffer takes the new size, then the
// window grows to it.
void AskForOwnWindowSize(HANDLE buffer) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(buffer, &info)) return;
  const COORD largest = ::GetLargestConsoleWindowSize(buffer);
  const SHORT cols = largest.X > 0 ? std::min(kOwnWindowCols, largest.X) : kOwnWindowCols;
  const SHORT rows = largest.Y > 0 ? std::min(kOwnWindowRows, largest.Y) : kOwnWindowRows;
  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  const SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  const SMALL_RECT within{0, 0, static_cast<SHORT>(std::min(width, cols) - 1), static_cast<SHORT>(std::min(height, rows) - 1)};
  ::SetConsoleWindowInfo(buffer, TRUE, &within);
  ::SetConsoleScreenBufferSize(buffer, COORD{cols, rows});
  const SMALL_RECT whole{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
  ::SetConsoleWindowInfo(buffer, TRUE, &whole);
}

// The buffer as large as its window, so that it has no scroll bars.
void FitBufferToWindow(HANDLE buffer) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(buffer, &info)) return;
  const COORD window{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                     static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
  if (window.X != info.dwSize.X || window.Y != info.dwSize.Y) ::SetConsoleScreenBufferSize(buffer, window);
}

ConsoleKeyRecord KeyRecordOf(const KEY_EVENT_RECORD& k) {
  return ConsoleKeyRecord{k.bKeyDown != FALSE, k.wRepeatCount, k.wVirtualKeyCode, k.wVirtualScanCode,
                          static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState};
}

// The console port: the console's input records read and mapped, the
// window measured, cells drawn with the console API, and the control
// handler's events.
class ConsolePort final : public BackendPort {
 public:
  explicit ConsolePort(WORD blankAttributes) : blankAttributes_(blankAttributes) {
    for (int code = 0; code < 256; ++code)
      glyphs_[static_cast<std::size_t>(code)] = static_cast<WCHAR>(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
  }
  ~ConsolePort() override { RestoreTerminal(); }

  std::string_view DeviceName() const override { return "console window"; }
  bool Live() const override { return gLive.active; }

  // Until input or a control event comes. A window resized without a size
  // event (the console sends one only when the buffer changes) is found by
  // looking now and then.
  bool WaitForInput(InputQueue& queue) override {
    const std::array<HANDLE, 2> handles{gLive.input, gLive.wake};
    const DWORD woke = ::WaitForMultipleObjects(2, handles.data(), FALSE, kWindowLookMs);
    if (woke == WAIT_OBJECT_0) return ReadWaiting(queue);
    if (woke == WAIT_TIMEOUT) resizeDue_ = true;
    return woke == WAIT_TIMEOUT || woke == WAIT_OBJECT_0 + 1;
  }

  // Reads the records waiting, if any, without waiting for more.
  bool ReadWaiting(InputQueue& queue) override {
    DWORD waiting = 0;
    if (!::GetNumberOfConsoleInputEvents(gLive.input, &waiting)) return false;
    if (waiting == 0) return true;
    std::array<INPUT_RECORD, 128> records{};
    DWORD read = 0;
    if (!::ReadConsoleInputW(gLive.input, records.data(), static_cast<DWORD>(records.size()), &read)) return false;
    const auto now = static_cast<std::int64_t>(::GetTickCount64());
    for (DWORD i = 0; i < read; ++i) {
      const INPUT_RECORD& r = records[i];
      std::vector<InputEvent> events;
      if (r.EventType == KEY_EVENT) {
        events = KeyRecordEvents(inputState_, KeyRecordOf(r.Event.KeyEvent));
      } else if (r.EventType == MOUSE_EVENT && gLive.mouseOn) {
        const MOUSE_EVENT_RECORD& m = r.Event.MouseEvent;
        const ConsoleMouseRecord mouse{m.dwMousePosition.X - window_.Left, m.dwMousePosition.Y - window_.Top,
                                       m.dwButtonState, m.dwControlKeyState, m.dwEventFlags};
        events = MouseRecordEvents(inputState_, mouse, now);
      } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resizeDue_ = true;
      }
      for (InputEvent& e : events) {
        if (r.EventType == KEY_EVENT) e.timeMs = now;
        queue.Push(std::move(e));
      }
    }
    return true;
  }

  void FlushInput() override {
    ::FlushConsoleInputBuffer(gLive.input);
    inputState_.highSurrogate = 0;
  }

  void SetMouseReporting(bool on) override {
    gLive.mouseOn = on;
    ::SetConsoleMode(gLive.input, InputMode(on));
  }

  int PendingEndSignal() override { return gEndSignal.load(); }
  bool TakeInterrupt() override { return gBreakPending.exchange(false); }

  // Not for the size events of the program's own fitting of the buffer.
  bool TakeResize() override {
    const bool changed = resizeDue_ && WindowChanged();
    resizeDue_ = false;
    return changed;
  }

  bool TakeResumed() override { return false; }

  // The last size measured stands when the console cannot say.
  WindowSize Measure() override {
    FitBufferToWindow(gLive.ownBuffer);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(gLive.ownBuffer, &info)) {
      window_ = info.srWindow;
      bufferSize_ = info.dwSize;
    }
    return WindowSize{window_.Bottom - window_.Top + 1, window_.Right - window_.Left + 1};
  }

  // The whole buffer blank in the console's own colours.
  void Blank() override {
    cursor_ = CursorLook::Unknown;
    cursorAt_ = COORD{-1, -1};
    const DWORD cells = static_cast<DWORD>(bufferSize_.X) * static_cast<DWORD>(bufferSize_.Y);
    DWORD written = 0;
    ::FillConsoleOutputCharacterW(gLive.ownBuffer, L' ', cells, COORD{0, 0}, &written);
    ::FillConsoleOutputAttribute(gLive.ownBuffer, blankAttributes_, cells, COORD{0, 0}, &written);
    gLive.stats.calls += 2;
  }

  // The rows go out as one rectangle.
  void DrawRows(int row, int col, std::span<const Cell> cells, std::span<const Cell>) override {
    const auto rows = static_cast<SHORT>(cells.size() / kScreenCols);
    std::vector<CHAR_INFO> out(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out[i].Char.UnicodeChar = glyphs_[cells[i].ch];
      out[i].Attributes = cells[i].attr;
    }
    SMALL_RECT region{static_cast<SHORT>(window_.Left + col), static_cast<SHORT>(window_.Top + row),
                      static_cast<SHORT>(window_.Left + col + kScreenCols - 1),
                      static_cast<SHORT>(window_.Top + row + rows - 1)};
    ::WriteConsoleOutputW(gLive.ownBuffer, out.data(), COORD{kScreenCols, rows}, COORD{0, 0}, &region);
    ++gLive.stats.calls;
    gLive.stats.cells += static_cast<std::uint64_t>(cells.size());
  }

  void ShowFrame(int row, int col, CursorLook look) override {
    if (look != CursorLook::Hidden) {
      const COORD at{static_cast<SHORT>(window_.Left + col), static_cast<SHORT>(window_.Top + row)};
      if (at.X != cursorAt_.X || at.Y != cursorAt_.Y) {
        ::SetConsoleCursorPosition(gLive.ownBuffer, at);
        ++gLive.stats.calls;
        cursorAt_ = at;
      }
    }
    SetCursorLook(look);
  }

  void ShowNote(const std::vector<std::string>& lines) override {
    const int width = std::max(window_.Right - window_.Left + 1, 1);
    const int height = std::max(window_.Bottom - window_.Top + 1, 1);
    CHAR_INFO blank{};
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = blankAttributes_;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width * height), blank);
    int row = 0;
    for (const std::string& line : lines) {
      for (std::size_t col = 0; col < line.size(); ++col)
        cells[static_cast<std::size_t>(row * width) + col].Char.UnicodeChar = glyphs_[static_cast<unsigned char>(line[col])];
      ++row;
    }
    SMALL_RECT region = window_;
    ::WriteConsoleOutputW(gLive.ownBuffer, cells.data(), COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)},
                          COORD{0, 0}, &region);
    ++gLive.stats.calls;
    gLive.stats.cells += static_cast<std::uint64_t>(width * height);
    SetCursorLook(CursorLook::Hidden);
  }

  // The console's own bell, as it is set to sound.
  void Bell() override {
    DWORD written = 0;
    ::WriteConsoleW(gLive.ownBuffer, L"\a", 1, &written, nullptr);
  }

 private:
  bool WindowChanged() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(gLive.ownBuffer, &info)) return true;
    const SMALL_RECT& w = info.srWindow;
    return w.Left != window_.Left || w.Top != window_.Top || w.Right != window_.Right || w.Bottom != window_.Bottom ||
           info.dwSize.X != bufferSize_.X || info.dwSize.Y != bufferSize_.Y;
  }

  void SetCursorLook(CursorLook want) {
    if (want == cursor_) return;
    // The insert cursor fills the cell; the other is the console's usual
    // underline.
    const CONSOLE_CURSOR_INFO info{want == CursorLook::Block ? 100u : 25u, want != CursorLook::Hidden};
    ::SetConsoleCursorInfo(gLive.ownBuffer, &info);
    ++gLive.stats.calls;
    cursor_ = want;
  }

  WORD blankAttributes_;
  std::array<WCHAR, 256> glyphs_{};
  ConsoleInputState inputState_;
  bool resizeDue_ = false;  // a size event was read, or it is time to look
  SMALL_RECT window_{0, 0, kScreenCols - 1, kMostScreenRows - 1};  // the part of the buffer the window shows
  COORD bufferSize_{kScreenCols, kMostScreenRows};
  CursorLook cursor_ = CursorLook::Unknown;
  COORD cursorAt_{-1, -1};
};

void WriteToConsole(HANDLE output, const std::wstring& text) {
  DWORD written = 0;
  ::WriteConsoleW(output, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Called last, once the run's end is said and kept: a window being closed
// (or the user logging off) waits for this, up to the few seconds Windows
// gives, so that nothing the end keeps is cut short. Then, when koredit
// has the console window to itself (started from Explorer), waits for a
// key so that the last lines can be read before it closes.
void HoldOwnWindow() {
  if (gLive.runEnded != nullptr) ::SetEvent(gLive.runEnded);
  if (gEndSignal.load() != 0 || !HasOwnWindow()) return;
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(input, &mode)) return;
  WriteToConsole(::GetStdHandle(STD_OUTPUT_HANDLE), L"Press a key to close this window.");
  ::SetConsoleMode(input, ENABLE_EXTENDED_FLAGS);
  ::FlushConsoleInputBuffer(input);
  if (gLive.wake != nullptr) ::ResetEvent(gLive.wake);
  gBreakPending = false;
  const std::array<HANDLE, 2> handles{input, gLive.wake};
  const DWORD count = gLive.wake != nullptr ? 2 : 1;
  ConsoleInputState state;
  for (bool pressed = false; !pressed;) {
    const DWORD woke = ::WaitForMultipleObjects(count, handles.data(), FALSE, INFINITE);
    if (woke != WAIT_OBJECT_0) break;  // a break, a closing window, or a console gone
    std::array<INPUT_RECORD, 32> records{};
    DWORD read = 0;
    if (!::ReadConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &read)) break;
    for (DWORD i = 0; i < read; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType == KEY_EVENT && !KeyRecordEvents(state, KeyRecordOf(r.Event.KeyEvent)).empty()) pressed = true;
    }
  }
  ::SetConsoleMode(input, mode);
  WriteToConsole(::GetStdHandle(STD_OUTPUT_HANDLE), L"\r\n");
}

}  // namespace

std::string TerminalProblem() {
  DWORD mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode)) return "standard input is not a console";
  if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return "standard output is not a console";
  return "";
}

std::unique_ptr<Terminal> StartConsoleTerminal() {
  if (gLive.active) throw ProgramExit{kExitFailure, "the console is already in use"};
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD inputMode = 0;
  CONSOLE_SCREEN_BUFFER_INFO shown{};
  if (!::GetConsoleMode(input, &inputMode)) throw ProgramExit{kExitFailure, "standard input is not a console"};
  if (!::GetConsoleScreenBufferInfo(output, &shown)) throw ProgramExit{kExitFailure, "standard output is not a console"};
  if (gLive.wake == nullptr) gLive.wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (gLive.runEnded == nullptr) gLive.runEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (gLive.wake == nullptr || gLive.runEnded == nullptr) throw ProgramExit{kExitFailure, "cannot wait for the console's input"};
  const HANDLE own = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                 nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (own == INVALID_HANDLE_VALUE) throw ProgramExit{kExitFailure, "cannot make a screen buffer on the console"};
  CONSOLE_SCREEN_BUFFER_INFO fresh{};
  const WORD blank = ::GetConsoleScreenBufferInfo(own, &fresh) ? fresh.wAttributes : shown.wAttributes;
  // The same window onto the new buffer, which then shows nothing else.
  const SMALL_RECT window{0, 0, static_cast<SHORT>(shown.srWindow.Right - shown.srWindow.Left),
                          static_cast<SHORT>(shown.srWindow.Bottom - shown.srWindow.Top)};
  ::SetConsoleScreenBufferSize(own, COORD{static_cast<SHORT>(window.Right + 1), static_cast<SHORT>(window.Bottom + 1)});
  ::SetConsoleWindowInfo(own, TRUE, &window);
  if (!::SetConsoleActiveScreenBuffer(own)) {
    ::CloseHandle(own);
    throw ProgramExit{kExitFailure, "cannot show a screen buffer on the console"};
  }

  gLive.input = input;
  gLive.userBuffer = output;
  gLive.ownBuffer = own;
  gLive.savedInputMode = inputMode;
  gLive.savedInputCodePage = ::GetConsoleCP();
  gLive.savedOutputCodePage = ::GetConsoleOutputCP();
  gLive.mouseOn = false;
  gLive.active = true;
  ::ResetEvent(gLive.runEnded);
  SetHooks();
  // Only a window that is koredit's own is resized: a shell's stays as
  // its user made it.
  if (HasOwnWindow()) AskForOwnWindowSize(own);
  ::SetConsoleMode(input, InputMode(false));

  return std::make_unique<BackendCore>(std::make_unique<ConsolePort>(blank));
}

std::unique_ptr<Terminal> StartTerminal() { return StartConsoleTerminal(); }

void RestoreTerminal() {
  if (!gLive.active) return;
  gLive.active = false;
  ::SetConsoleActiveScreenBuffer(gLive.userBuffer);
  ::CloseHandle(gLive.ownBuffer);
  gLive.ownBuffer = INVALID_HANDLE_VALUE;
  ::SetConsoleMode(gLive.input, gLive.savedInputMode);
  if (::GetConsoleCP() != gLive.savedInputCodePage) ::SetConsoleCP(gLive.savedInputCodePage);
  if (::GetConsoleOutputCP() != gLive.savedOutputCodePage) ::SetConsoleOutputCP(gLive.savedOutputCodePage);
  gLive.mouseOn = false;
}

ConsoleOutputStats ConsoleOutputCounts() { return gLive.stats; }

namespace {
UINT gOutputCodePageBefore = 0;  // 0 without a console
}  // namespace

SystemRun::SystemRun() {
  gOutputCodePageBefore = ::GetConsoleOutputCP();
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  if (gOutputCodePageBefore != 0) ::SetConsoleOutputCP(CP_UTF8);
}

SystemRun::~SystemRun() {
  std::fflush(nullptr);
  if (gOutputCodePageBefore != 0) ::SetConsoleOutputCP(gOutputCodePageBefore);
}

std::vector<std::string> ProgramArguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, argument.data(), size, nullptr, nullptr);
    argument.resize(std::strlen(argument.c_str()));
    arguments.push_back(argument);
  }
  return arguments;
}

// The control handler holds a closing window open until the run has kept
// what it must: EndRun lets it go.
void HoldEndingSignals() {}

void EndRun(int) { HoldOwnWindow(); }

}  // namespace koredit
