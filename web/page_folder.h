// The folder the page opened, as the program works in it: its files read
// into the memory file system (at kGameFolder, entered as the current
// folder), which is mirrored to the player's folder, each completed change
// written back through the page before the call that made it returns; a
// write-back the page refused or could not make fails that call (EACCES,
// EIO), so that a save says it was not saved.
#pragma once

#include <string>

namespace koredit::page {

inline constexpr char kGameFolder[] = "/game";

struct OpenedFolder {
  std::string name;  // as the page knows it
  int files = 0;
};

// Waits for the page to open a folder, then sets it up as above.
OpenedFolder OpenPageFolder();

}  // namespace koredit::page
