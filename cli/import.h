// koredit --import FILE: a loadout file's slots written into the game file
// with everything Q S does (the lock, the backup of the original, the forty
// records at their places, flushed and read back), and the weapon names of
// its [Names] section into WEAP.DB by the same save (its original kept
// first), or with --dry-run only the changes it would make. A game file
// that cannot be the game's program is written into only with --force. A
// file of kept edits whose edits are all on disk after it is removed.
// --set goes the same way with the slots the command line names.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>

#include "cli/verb_io.h"
#include "game/game_folder.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {

enum class DryRun { kNo, kYes };
enum class Force { kNo, kYes };

// Works on the current folder; prints the slots it changes and the weapons
// it renames. A file with any mistake changes nothing: its errors go to
// err, each on a line of its own. Changes into a game file that fails the
// check are refused unless force says otherwise; the reason is the first
// line of the output when it goes on. Returns the exit status.
int RunImport(const FileArgument& file, DryRun dryRun, KeepOriginal keep, Force force, std::istream& in,
              std::ostream& out, std::ostream& err);

// What an import gives: the slots, and the weapon names for WEAP.DB.
struct ImportedEdits {
  NamedSlots slots{};
  NamedWeapons weaponNames{};
};

// The edits an import gives, read once the folder is loaded (a weapon may be
// named by its WEAP.DB name); nullopt once the errors are said on err.
using ImportReader = std::function<std::optional<ImportedEdits>(const GameTables& tables, std::ostream& err)>;

// What RunImport does once it has the file: loads the current folder, reads
// the edits, and writes them as RunImport says. Edits that do not read
// change nothing, and a game file made by the load is removed again.
int ImportNamedSlots(const ImportReader& read, DryRun dryRun, KeepOriginal keep, Force force, std::ostream& out,
                     std::ostream& err);

}  // namespace koredit
