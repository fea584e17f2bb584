// The README viewer: README.DOC read anew on each viewing and shown in a
// window over the screen as a paged list. Owns ReadmeLines, the window's
// save area and the window kit's state; the main menu's "?" calls it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docview/window_kit.h"
#include "tui/console.h"

namespace koredit {

constexpr int kReadmeTableSize = 101;     // entries 0 to 100; grows for a longer file
constexpr int kReadmeSaveCells = 79 * 24; // every cell under the viewer's window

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

// The file's bytes as the lines shown: a line ends at LF or CR LF (a final
// line without an end counts too), a tab moves to the next multiple of 8
// columns, every other byte is kept for its code page 437 glyph.
std::vector<std::string> SplitReadmeLines(std::string_view bytes);

// Clears the screen, reads the file, shows it until the user leaves with Esc
// or the mouse, and puts the cleared screen back with 15 on 1 in force.
// Throws FileError when the file cannot be read; the screen is then only
// cleared.
void ShowReadme(Console& console, ReadmeTables& tables, const std::string& path);

}  // namespace koredit
