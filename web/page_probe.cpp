// The page's test vehicle, not the editor: a small program that proves the
// page and its interface to the program (page_port.h) until the editor has
// a backend for the browser. It draws a screen of cells in code page 437
// glyphs and the 16 PC colours, shows the window's size note when the
// screen does not fit, maps keys and the mouse to the program's codes as
// the Windows backend does, waits for input through Asyncify, throws and
// catches a C++ exception, and reads and writes NOTE.TXT of the folder the
// page opened through the memory file layer (a write-back refused shows
// the program's failure words).
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "ending/program_exit.h"
#include "fileio/failure_text.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "terminal/console_input.h"
#include "terminal/screen_delta.h"
#include "terminal/screen_fit.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "web/page_folder.h"
#include "web/page_port.h"

namespace koredit {
namespace {

constexpr char kNoteName[] = "NOTE.TXT";
constexpr std::size_t kMostTyped = 60;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
  return text;
}

struct Probe {
  page::OpenedFolder folder;
  std::vector<std::string> listing;  // "NAME  SIZE" of each file at the start
  std::string typed;
  std::string lastKey = "none";
  std::string lastMouse = "none";
  std::string status = "ready";
  ConsoleInputState input;
};

// The note's first line, or what kept it from being read.
std::string NoteText() {
  try {
    const std::string text = ReadWholeFile(AT_FDCWD, kNoteName, 4096);
    return text.substr(0, std::min(text.find_first_of("\r\n"), std::size_t{50}));
  } catch (const FileError& e) {
    return "(" + FailureMessage(e) + ")";
  }
}

void Draw(Screen& s, const Probe& p) {
  ClearScreen(s);
  SetColours(s, 15, 1);
  WriteTextAt(s, 1, 1, std::string(kScreenCols, ' '));
  WriteTextAt(s, 1, 2, "koredit page probe: a test program of the web build, not the editor");
  SetColours(s, 7, 0);
  WriteTextAt(s, 3, 2, "Colours:");
  for (int c = 0; c < 16; ++c) {
    SetColours(s, c == 0 ? 7 : 0, c);
    WriteTextAt(s, 3, 12 + 3 * c, " " + std::string(1, "0123456789ABCDEF"[c]) + " ");
  }
  SetColours(s, 7, 0);
  std::string glyphs;
  for (int b = 1; b < 32; ++b) glyphs += static_cast<char>(b);
  glyphs += '\x7f';
  WriteTextAt(s, 4, 2, "Glyphs:");
  WriteTextAt(s, 4, 12, glyphs);
  std::string box;
  for (int b = 176; b <= 223; ++b) box += static_cast<char>(b);
  WriteTextAt(s, 5, 12, box);
  WriteTextAt(s, 7, 2, "Folder: " + p.folder.name + ", " + std::to_string(p.folder.files) + " files");
  // A frame, whose lines must meet from cell to cell.
  WriteTextAt(s, 7, 50, "\xDA" + std::string(20, '\xC4') + "\xBF");
  for (int r = 8; r <= 14; ++r) WriteTextAt(s, r, 50, "\xB3" + std::string(20, r == 11 ? '\xB1' : ' ') + "\xB3");
  WriteTextAt(s, 15, 50, "\xC0" + std::string(20, '\xC4') + "\xD9");
  for (std::size_t i = 0; i < p.listing.size() && i < 8; ++i) WriteTextAt(s, 8 + static_cast<int>(i), 4, p.listing[i]);
  WriteTextAt(s, 17, 2, std::string(kNoteName) + ": " + NoteText());
  WriteTextAt(s, 18, 2, "Type a line, Enter writes it to " + std::string(kNoteName) + ": " + p.typed);
  const int cursorCol = s.col;
  WriteTextAt(s, 19, 2, "Last key: " + p.lastKey);
  WriteTextAt(s, 20, 2, "Last mouse: " + p.lastMouse);
  WriteTextAt(s, 21, 2, "Status: " + p.status);
  SetColours(s, 0, 7);
  WriteTextAt(s, s.size.rows, 1, std::string(kScreenCols, ' '));
  WriteTextAt(s, s.size.rows, 2, "Enter saves  Backspace deletes  F2 throws and catches  Esc ends");
  MoveCursor(s, 18, cursorCol);
  ShowCursor(s, true);
}

// Shows the screen placed in the window, or the note when it does not fit,
// sending only the rows that changed since the last frame.
class PageScreen {
 public:
  void Show(const Screen& screen, const ScreenPlacement& place, const page::WindowCells& window) {
    if (!place.fits) {
      ShowNote(window);
      return;
    }
    const bool whole = !shownValid_ || !shownFits_;
    const std::vector<RowRun> runs = ChangedRowRuns(screen, whole ? nullptr : &shown_);
    std::array<std::uint32_t, kScreenCols> row{};
    for (const RowRun& run : runs) {
      for (int r = run.first; r <= run.last; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) row[static_cast<std::size_t>(c - 1)] = Encoded(ReadCell(screen, r, c));
        page::PageDrawCells(r - 1, 0, row.data(), row.size());
      }
    }
    shown_ = screen.cells;
    shownValid_ = true;
    shownFits_ = true;
    const CursorLook look = CursorLookOf(screen);
    page::PageSetCursor(screen.row - 1, screen.col - 1, look == CursorLook::Hidden ? 0 : look == CursorLook::Block ? 2 : 1);
  }

  void Forget() { shownValid_ = false; }

 private:
  static std::uint32_t Encoded(Cell cell) {
    const char32_t glyph = cell.ch == 0 ? U' ' : Cp437ToUnicode(cell.ch);
    return static_cast<std::uint32_t>(glyph) << 8 | cell.attr;
  }

  void ShowNote(const page::WindowCells& window) {
    const std::vector<std::string> lines = TooSmallNoteLines(window.cols, window.rows, nullptr);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(window.cols));
    for (int r = 0; r < window.rows; ++r) {
      const std::string line = r < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(r)] : std::string();
      for (int c = 0; c < window.cols; ++c) {
        const char ch = c < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(c)] : ' ';
        row[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(static_cast<unsigned char>(ch)) << 8 | Attr(7, 0);
      }
      page::PageDrawCells(r, 0, row.data(), row.size());
    }
    page::PageSetCursor(0, 0, 0);
    shownFits_ = false;
  }

  ScreenCells shown_{};
  bool shownValid_ = false;
  bool shownFits_ = false;
};

void SaveNote(Probe& p) {
  try {
    ReplaceFile(AT_FDCWD, kNoteName, p.typed + "\r\n", kNoteName);
    p.status = "saved " + std::string(kNoteName);
    p.typed.clear();
  } catch (const FileError& e) {
    p.status = "not saved: " + FailureMessage(e);
  }
}

// Throws through a frame of its own and catches it: the module's C++
// exceptions work.
void ThrowAndCatch(Probe& p) {
  try {
    throw std::runtime_error("thrown at F2");
  } catch (const std::exception& e) {
    p.status = std::string("caught: ") + e.what();
  }
}

void TakeKey(Probe& p, KeyCode key) {
  p.lastKey = Hex(key);
  if (key == key::kEsc) throw ProgramExit{0, "ended with Esc"};
  if (key == key::kF2) {
    ThrowAndCatch(p);
  } else if (key == key::kEnter) {
    SaveNote(p);
  } else if (key == key::kBackspace) {
    if (!p.typed.empty()) p.typed.pop_back();
  } else if (key >= 32 && key <= 255 && p.typed.size() < kMostTyped) {
    p.typed += static_cast<char>(key);
  } else if (key == kUnmappedCharKey) {
    page::PageBell();
  }
}

int Run() {
  Probe p;
  p.folder = page::OpenPageFolder();
  FolderListing* listing = sys::Opendirat(AT_FDCWD);
  while (const FolderEntry* entry = listing != nullptr ? sys::Readdir(listing, ".") : nullptr) {
    const std::string name = entry->d_name;
    FileStatus st{};
    if (name == "." || name == ".." || sys::Fstatat(AT_FDCWD, name.c_str(), &st, 0) != 0) continue;
    p.listing.push_back(name + "  " + std::to_string(st.st_size));
  }
  if (listing != nullptr) sys::Closedir(listing);

  Screen screen;
  PageScreen shown;
  page::WindowCells window = page::PageWindowCells();
  ScreenPlacement place = PlaceScreen(window.rows, window.cols);
  for (;;) {
    if (place.fits) {
      if (screen.size.rows != place.size.rows) SetScreenRows(screen, place.size.rows);
      Draw(screen, p);
    }
    shown.Show(screen, place, window);
    const page::PageEvent event = page::PageNextEvent(-1);
    if (event.kind == page::EventKind::kResize) {
      window = page::PageWindowCells();
      place = PlaceScreen(window.rows, window.cols);
      shown.Forget();
    } else if (event.kind == page::EventKind::kKey) {
      const ConsoleKeyRecord record{event.fields[0] != 0, event.fields[5],
                                    static_cast<std::uint16_t>(event.fields[1]), static_cast<std::uint16_t>(event.fields[2]),
                                    static_cast<char16_t>(event.fields[3]), static_cast<std::uint32_t>(event.fields[4])};
      for (const InputEvent& e : KeyRecordEvents(p.input, record)) {
        if (e.kind == InputKind::Break) throw ProgramExit{kExitFailure, "ended with Ctrl+C"};
        if (place.fits && e.kind == InputKind::Key) TakeKey(p, e.key);
      }
    } else if (event.kind == page::EventKind::kMouse) {
      const ConsoleMouseRecord record{event.fields[0], event.fields[1], static_cast<std::uint32_t>(event.fields[2]),
                                      static_cast<std::uint32_t>(event.fields[3]), static_cast<std::uint32_t>(event.fields[4])};
      for (const InputEvent& e : MouseRecordEvents(p.input, record, NowMs())) {
        const char* what = e.kind == InputKind::MousePress     ? "press"
                           : e.kind == InputKind::MouseRelease ? "release"
                           : e.kind == InputKind::WheelUp      ? "wheel up"
                                                               : "wheel down";
        p.lastMouse = std::string(what) + " at row " + std::to_string(e.row - place.top) + ", column " +
                      std::to_string(e.col - place.left);
      }
    }
  }
}

}  // namespace
}  // namespace koredit

int main() {
  try {
    koredit::Run();
  } catch (const koredit::ProgramExit& e) {
    koredit::page::PageEnded(e.status, e.message);
    return e.status;
  }
  return 0;
}
