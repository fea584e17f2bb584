// The README viewer: README.DOC read anew on each viewing, up to a bound,
// and shown in a window over the screen as a paged list. Owns ReadmeLines,
// the window's save area and the window kit's state; the "?" of the main
// menu and of the loadout editor calls it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docview/window_kit.h"
#include "tui/console.h"
#include "tui/screen_layout.h"

namespace koredit {

constexpr int kReadmeTableSize = 101;  // entries 0 to 100; grows for a longer file

// Every cell under the viewer's window, and its width, in the largest of the
// screen layouts.
constexpr int kReadmeSaveCells = [] {
  int most = 0;
  for (const ScreenLayout& layout : kScreenLayouts) most = std::max(most, layout.viewer.window.Cells());
  return most;
}();
constexpr int kReadmeLineWidth = [] {
  int most = 0;
  for (const ScreenLayout& layout : kScreenLayouts) most = std::max(most, layout.viewer.window.Width());
  return most;
}();

// Entry 0 stays empty, so the list opens with a blank row; the file's lines
// go into entries 1, 2, 3, ...
using ReadmeLines = std::vector<std::string>;

struct ReadmeTables {
  ReadmeLines lines;
  std::array<std::uint16_t, kReadmeSaveCells> saveArea{};
  WindowKit kit;
};

// Entries 0 to 100, empty, and a cleared save area.
void CreateReadmeTables(ReadmeTables& tables);

// What one viewing reads and shows at most: the lines the list can count
// (the note of a longer file among them) and the bytes read from the file.
// A longer file is shown up to there, with kReadmeCutNote as its last line.
constexpr std::size_t kReadmeMostLines = 32766;
constexpr std::size_t kReadmeMostBytes = 4 * 1024 * 1024;
inline constexpr char kReadmeCutNote[] = "(README.DOC is longer; the rest is not shown)";
// The same note for the file of that name, as found ("readme.doc").
std::string ReadmeCutNote(const std::string& name);

// The file's bytes as the lines shown: the text ends at a Ctrl+Z (26), as
// DOS editors wrote it; a line ends at LF, CR LF or a CR alone (a final line
// without an end counts too); a tab moves to the next multiple of 8 columns,
// every other byte is kept for its code page 437 glyph, and a line is kept
// up to the window's width only. Past kReadmeMostLines lines, or when more
// says that the bytes are only the start of the file, the last line is
// the cut-off note naming the file as name.
std::vector<std::string> SplitReadmeLines(std::string_view bytes, bool more = false,
                                          const std::string& name = "README.DOC");

// Clears the screen, reads the file at path (or, when there is none, the
// help text at fallback, if one is given), shows it until the user leaves
// with Esc or the mouse, and puts the cleared screen back with 15 on 1 in
// force. Throws FileError when neither can be read (naming path when
// neither is there), the screen then only cleared; a view that runs out of
// memory throws FileError ENOMEM once the screen is back.
void ShowReadme(Console& console, ReadmeTables& tables, const std::string& path, const std::string& fallback = {});

}  // namespace koredit
