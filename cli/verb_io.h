// What the command-line verbs share: loading the game folder with the
// editor's words for its failures, the line that doubts its game file,
// reading and writing the files they are given ("-" for standard input or
// output), and the lines that show a slot change.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "game/game_folder.h"
#include "game/loadout_files.h"
#include "loadout/slot_edits.h"

namespace koredit {

// A file named on the command line: where it is, and how to name it.
struct FileArgument {
  std::string path;   // "-" for standard input or output
  std::string shown;  // as the user typed it
};

// Loads the current folder; false after saying why on err.
bool LoadForVerb(GameTables& tables, GameFileAccess access, std::ostream& err);

// When the game file cannot be the game's program, a line saying why,
// "koredit: kor.exe is not a DOS program ...": the first line of a verb's
// output, so that whoever reads the rest knows what it was read from.
void PrintGameFileDoubt(const GameTables& tables, std::ostream& out);

// The whole file, or standard input, of at most limit bytes (a loadout
// file's, kLoadoutFileMostBytes, or a game file's to compare with,
// kGameFileMostBytes); nullopt after saying why on err (a longer one is
// read no further than the limit).
std::optional<std::string> ReadArgument(const FileArgument& file, std::size_t limit, std::istream& in,
                                        std::ostream& err);

// "5192 8 1 (HellFire)": the record and its weapon as the editor names it.
std::string NamedRecord(const LoadoutSlot& record, const WeaponDb& db);
// One line a change, or "no differences": "Apache 3: 5192 8 1 (HellFire)
// -> 5148 8 1 (TOW)", the records' weapons named as the editor names them.
void PrintChanges(const SlotChanges& changes, const GameTables& tables, std::ostream& out);

// A weapon's name as the list shows it, "(none)" for an entry not there;
// for the lines "weapon 16: OOPS -> Stinger".
std::string WeaponNameText(const WeaponDbEntry& entry);

}  // namespace koredit
