// Fuzzes the README reader with arbitrary file bytes, then shows the same
// bytes in the viewer. Checked, besides the sanitizers' checks:
// - one line for each LF, and one more for a last line without an end;
// - no line holds an LF or a tab; a line is its bytes with one CR at the
//   end taken off and each tab widened to 1 to 8 blanks, so it is never
//   more than 8 times as long as its bytes;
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
#include "tui/colours.h"
#include "tui/scripted_terminal.h"

namespace koredit {
namespace {

constexpr std::uint8_t kNormalAttr = Attr(15, 1);
constexpr int kTextColumns = 78;  // column 79 holds the scroll bar

void Check(bool ok, const char* what, std::size_t line = 0) {
  if (ok) return;
  std::fprintf(stderr, "readme_lines_fuzz: %s (line %zu)\n", what, line);
  std::abort();
}

std::string WithoutBlanksAndTabs(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ' && c != '\t') out += c;
  }
  return out;
}

std::vector<std::string_view> FileLines(std::string_view bytes) {
  std::vector<std::string_view> out;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    out.push_back(bytes.substr(0, lf));
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
  }
  return out;
}

void CheckLines(std::string_view bytes, const std::vector<std::string>& lines) {
  const std::vector<std::string_view> source = FileLines(bytes);
  Check(lines.size() == source.size(), "the number of lines is not the number of line ends");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view src = source[i];
    if (!src.empty() && src.back() == '\r') src.remove_suffix(1);
    const std::string& line = lines[i];
    Check(line.find_first_of("\n\t") == std::string::npos, "a line holds an LF or a tab", i + 1);
    std::size_t tabs = 0;
    for (const char c : src) tabs += c == '\t' ? 1 : 0;
    const std::size_t others = src.size() - tabs;
    Check(line.size() >= others + tabs && line.size() <= others + 8 * tabs, "a line's width is off its bytes", i + 1);
    Check(WithoutBlanksAndTabs(line) == WithoutBlanksAndTabs(src), "a line's characters are not its bytes", i + 1);
  }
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
