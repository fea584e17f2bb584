// Where the screen stands in a real terminal or console window: the
// largest screen layout that fits the window, centred in a larger one, or,
// when none fits, the note saying so (and what a break would do with the
// work not saved), in the fullest of its forms that the window holds whole,
// broken at blanks. The backend core places the screen and words its notes
// through here.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ending/system_words.h"
#include "tui/screen.h"
#include "tui/terminal.h"

namespace koredit {

struct ScreenPlacement {
  bool fits = false;  // else the note shows and nothing else
  ScreenSize size;    // the size the program is to draw in
  int top = 0;        // the window's rows above the screen
  int left = 0;       // the window's columns left of it
};

// The placement in a window of height rows and width columns.
ScreenPlacement PlaceScreen(int height, int width);

// The note for a window too small for any screen, in full: the least size,
// the window's own, and what a break would do with the work not saved
// (keeper may be null); device is what the user knows the window as
// ("terminal", "console window", the page's "window").
std::string TooSmallNote(int width, int height, const BreakKeeper* keeper, std::string_view device = kScreenRoom);
// The note as the lines of that window: the fullest of its forms that the
// window holds whole (a smaller window loses first the size it is, then
// what a break would keep, never the size needed or Ctrl+C), or the
// shortest as far as it goes, ending in the cut mark.
std::vector<std::string> TooSmallNoteLines(int width, int height, const BreakKeeper* keeper,
                                           std::string_view device = kScreenRoom);

// The note a break leaves there once it has kept the work not saved, in
// full, and as the lines of a window width x height as above (a smaller
// window loses first "*Break*", then the words of the key; where even the
// shortest form is too long, the rows but the last say where the work went,
// cut short, and the last "Hit any key.").
std::string BreakNote(std::string_view kept);
std::vector<std::string> BreakNoteLines(std::string_view kept, int width, int height);

// A break that comes while the note shows ends the run there, as nothing
// else can be seen or answered: the work not saved is kept first (through
// keeper, which may be null) and, when there was some, showUntilKey shows
// the break's note saying where it went (what the keeper said) until a key.
// Throws the break's ProgramExit; when the terminal closes meanwhile, the
// hang-up that ends the run, with the break's message.
[[noreturn]] void EndRunAtNote(BreakKeeper* keeper, const std::function<void(const std::string& kept)>& showUntilKey);

}  // namespace koredit
