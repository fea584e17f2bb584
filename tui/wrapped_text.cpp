#include "tui/wrapped_text.h"

#include <algorithm>

namespace koredit {
namespace {

// Where one row of text starts and what it holds.
struct WrappedRow {
  std::size_t lineIndex = 0;
  std::size_t start = 0;
  std::string text;
};

// Every row of the line, broken before the last blank that lets a row fit
// (a word longer than the width is cut at the width); the blanks where it
// breaks are dropped.
void AppendRows(std::vector<WrappedRow>& rows, std::size_t lineIndex, std::string_view line, std::size_t width) {
  std::size_t pos = 0;
  do {
    std::size_t len = std::min(width, line.size() - pos);
    if (pos + len < line.size()) {
      const std::size_t blank = line.rfind(' ', pos + len);
      if (blank != std::string_view::npos && blank > pos) len = blank - pos;
      while (len > 1 && line[pos + len - 1] == ' ') --len;
    }
    rows.push_back(WrappedRow{lineIndex, pos, std::string(line.substr(pos, len))});
    pos += len;
    while (pos < line.size() && line[pos] == ' ') ++pos;
  } while (pos < line.size());
}

}  // namespace

std::vector<std::string> WrapLines(const std::vector<std::string>& lines, int width, int rows) {
  const auto columns = static_cast<std::size_t>(std::max(width, 1));
  std::vector<WrappedRow> wrapped;
  for (std::size_t i = 0; i < lines.size(); ++i) AppendRows(wrapped, i, lines[i], columns);
  const auto most = static_cast<std::size_t>(std::max(rows, 0));
  std::vector<std::string> out;
  for (std::size_t i = 0; i < wrapped.size() && i < most; ++i) out.push_back(wrapped[i].text);
  if (wrapped.size() <= most || most == 0) return out;
  // The last row given: as much of what is left as leaves room for the mark.
  const WrappedRow& last = wrapped[most - 1];
  if (columns <= kCutMark.size()) {
    out.back() = std::string(kCutMark.substr(0, columns));
    return out;
  }
  std::vector<WrappedRow> rest;
  AppendRows(rest, 0, std::string_view(lines[last.lineIndex]).substr(last.start), columns - kCutMark.size());
  out.back() = rest.front().text + std::string(kCutMark);
  return out;
}

std::vector<std::string> WrapText(std::string_view text, int width, int rows) {
  return WrapLines({std::string(text)}, width, rows);
}

void WriteWrappedRows(Screen& screen, int first, int last, const std::vector<std::string>& lines) {
  int row = first;
  for (const std::string& text : WrapLines(lines, kScreenCols, last - first + 1)) WriteTextAt(screen, row++, 1, text);
}

}  // namespace koredit
