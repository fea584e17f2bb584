// Fuzzes the README reader with arbitrary file bytes, then shows the same
// bytes in the viewer. Checked, besides the sanitizers' checks:
// - the text ends at the first Ctrl+Z; one line for each line end (LF,
//   CR LF, or a CR alone), and one more for a last line without an end, up
//   to the most the list counts, the note last when there are more;
// - no line holds a line end or a tab; a line is its bytes with each tab
//   widened to the next multiple of 8 columns, kept up to 79 columns;
// - read as only the start of a file, the same lines then the note;
// - the viewer's first page shows an empty row, then the lines cut to the
//   window's width, never touches row 25 or column 80, and the screen is
//   blank in the normal colours again once the viewer is left.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "docview/readme_viewer.h"
#include "tests/scripted_terminal.h"
#include "tui/colours.h"

namespace koredit {
namespace {

constexpr std::uint8_t kNormalAttr = Attr(15, 1);
constexpr int kTextColumns = 78;  // column 79 holds the scroll bar

void Check(bool ok, const char* what, std::size_t line = 0) {
  if (ok) return;
  std::fprintf(stderr, "readme_lines_fuzz: %s (line %zu)\n", what, line);
  std::abort();
}

// The lines the bytes hold, worked out one byte at a time.
std::vector<std::string> ModelLines(std::string_view bytes, bool more) {
  std::vector<std::string> out;
  std::string line;
  bool open = false;  // a line has begun that no line end closed yet
  bool afterCr = false;
  std::size_t i = 0;
  for (; i < bytes.size() && bytes[i] != 26; ++i) {
    const char c = bytes[i];
    if (c == '\n' && afterCr) {
      afterCr = false;
      continue;
    }
    afterCr = c == '\r';
    if (c == '\n' || c == '\r') {
      out.push_back(line.substr(0, 79));
      line.clear();
      open = false;
      continue;
    }
    open = true;
    if (c == '\t') {
      line.append(8 - line.size() % 8, ' ');
    } else {
      line.push_back(c);
    }
  }
  if (open) out.push_back(line.substr(0, 79));
  if (i < bytes.size()) more = false;  // a Ctrl+Z ends the text
  if (more || out.size() > kReadmeMostLines) {
    out.resize(std::min(out.size(), kReadmeMostLines - 1));
    out.emplace_back(kReadmeCutNote);
  }
  return out;
}

void CheckLines(std::string_view bytes, const std::vector<std::string>& lines) {
  Check(lines == ModelLines(bytes, false), "the lines are not the file's");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Check(lines[i].find_first_of("\r\n\t") == std::string::npos, "a line holds a line end or a tab", i + 1);
    Check(lines[i].size() <= 79, "a line is wider than the window", i + 1);
  }
  Check(SplitReadmeLines(bytes, true) == ModelLines(bytes, true), "the start of a file is not read as such");
}

// The file as the viewer reads it: an in-memory file under a path.
std::string FileHolding(std::string_view bytes) {
  static const int fd = ::memfd_create("README.DOC", 0);
  if (fd < 0) return {};
  if (::ftruncate(fd, 0) != 0) return {};
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n <= 0) return {};
    done += static_cast<std::size_t>(n);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

struct RecordingTerminal : ScriptedTerminal {
  void Present(const Screen& screen) override {
    ScriptedTerminal::Present(screen);
    shown.push_back(screen);
  }
  std::vector<Screen> shown;
};

void CheckOutsideTheWindow(const Screen& s) {
  for (int col = 1; col <= kScreenCols; ++col) {
    Check(ReadCell(s, 25, col) == Cell{' ', kNormalAttr}, "the viewer wrote on row 25");
  }
  for (int row = 1; row <= 24; ++row) {
    Check(ReadCell(s, row, 80) == Cell{' ', kNormalAttr}, "the viewer wrote in column 80");
  }
}

void CheckViewer(std::string_view bytes, const std::vector<std::string>& lines) {
  const std::string path = FileHolding(bytes);
  if (path.empty()) return;
  RecordingTerminal terminal;
  terminal.Keys({key::kEnd, key::kPgUp, key::kPgDn, key::kHome, key::kUp, key::kEsc});
  Console console(terminal);
  ReadmeTables tables;
  CreateReadmeTables(tables);
  WkInit(tables.kit);
  colour::Use(console.screen, colour::kNormal);
  ShowReadme(console, tables, path);

  Check(!terminal.shown.empty(), "the viewer showed nothing");
  for (const Screen& s : terminal.shown) CheckOutsideTheWindow(s);
  const Screen& first = terminal.shown.front();
  for (int row = 1; row <= 24; ++row) {
    const auto entry = static_cast<std::size_t>(row - 1);  // entry 0 is the empty row
    std::string text = entry >= 1 && entry <= lines.size() ? lines[entry - 1].substr(0, kTextColumns) : "";
    text.resize(kTextColumns, ' ');
    Check(RowText(first, row).substr(0, kTextColumns) == text, "the first page does not show the lines", entry);
  }
  Screen blank;
  blank.cells.fill(Cell{' ', kNormalAttr});
  Check(console.screen.cells == blank.cells, "the screen is not blank after the viewer");
  Check(CurrentAttr(console.screen) == kNormalAttr, "the viewer left other colours in force");
}

}  // namespace
}  // namespace koredit

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koredit;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = SplitReadmeLines(bytes);
  CheckLines(bytes, lines);
  CheckViewer(bytes, lines);
  return 0;
}
