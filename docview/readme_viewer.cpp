#include "docview/readme_viewer.h"

#include <algorithm>

#include "fileio/posix_file.h"
#include "tui/colours.h"

namespace koredit {
namespace {

constexpr std::size_t kTabStop = 8;

// The window: number 1 over columns 1 to 79 and rows 1 to 24, no frame, the
// normal colours; row 25 and column 80 stay outside it.
constexpr int kWindowNumber = 1;
constexpr int kLeft = 1;
constexpr int kTop = 1;
constexpr int kRight = 79;
constexpr int kBottom = 24;
constexpr int kNoFrame = 0;
constexpr int kBarColour = 3;

// The most lines a viewing pages through; a longer file is shown up to there.
constexpr std::size_t kMostLines = 32766;

std::string ExpandTabs(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    if (c == '\t') {
      out.append(kTabStop - out.size() % kTabStop, ' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

void CreateReadmeTables(ReadmeTables& tables) {
  tables.lines.assign(kReadmeTableSize, std::string{});
  tables.saveArea.fill(0);
}

std::vector<std::string> SplitReadmeLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(ExpandTabs(line));
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
  }
  return lines;
}

void ShowReadme(Console& console, ReadmeTables& tables, const std::string& path) {
  Screen& screen = console.screen;
  ClearScreen(screen);

  std::vector<std::string> read = SplitReadmeLines(ReadWholeFile(path));
  if (read.size() > kMostLines) read.resize(kMostLines);

  // Entries beyond this viewing's count keep what an earlier viewing left:
  // the count passed to the list keeps them out of sight.
  if (tables.lines.size() < read.size() + 1) tables.lines.resize(read.size() + 1);
  std::move(read.begin(), read.end(), tables.lines.begin() + 1);
  const auto count = static_cast<int>(read.size() + 1);

  WkOpenWindow(screen, tables.kit, kLeft, kTop, kRight, kBottom, kNoFrame, colour::kViewerWindow, "", tables.saveArea,
               kWindowNumber);
  WkViewList(console, tables.kit, kWindowNumber, 0, kBarColour, count, tables.lines);
  WkCloseWindow(screen, tables.kit, kWindowNumber);

  colour::Use(screen, colour::kNormal);
}

}  // namespace koredit
