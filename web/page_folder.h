// The folder the page opened, as the program works in it: its files read
// into the memory file system (at kGameFolder, entered as the current
// folder), which is mirrored to the player's folder, each completed change
// written back through the page before the call that made it returns; a
// write-back the page refused or could not make fails that call (EACCES,
// EIO), so that a save says it was not saved. The help text the page serves
// is where the program looks for the help text installed with it. A folder
// another tab has open is held as a second koredit finds it held: its game
// file's lock taken, so that start-up refuses it as on Linux.
#pragma once

#include <string>

namespace koredit::page {

inline constexpr char kGameFolder[] = "/game";
// Where the program is, and so where it finds its installed help text.
inline constexpr char kProgramPath[] = "/usr/bin/koredit";
inline constexpr char kInstalledHelpText[] = "/usr/share/koredit/README.DOC";

struct OpenedFolder {
  std::string name;  // as the page knows it
  int files = 0;
  bool inUse = false;  // open in another tab
};

// Waits for the page to open a folder, then sets it up as above.
OpenedFolder OpenPageFolder();

}  // namespace koredit::page
