/*
 * Gives the verbs one way to load the tables, read a file argument and word a change. Loading and
 * reading report a failure on err themselves and return false or nullopt, so the caller has
 * nothing more to say.
 */
#include "cli/verb_io.h"

#include <iterator>

#include "base/cp437.h"
#include "base/text.h"
#include "fileio/failure_text.h"
#include "loadoutfile/slot_lines.h"
#include "weapondb/db_file.h"
#include "weapondb/weapon_names.h"

namespace koredit {
namespace {

std::string ChangeLine(const SlotChange& change, const GameTables& tables) {
  return SlotLabel(tables.names, change.slot) + ": " + NamedRecord(change.before, tables.db) + " -> " +
         NamedRecord(change.after, tables.db);
}

}  // namespace

std::string NamedRecord(const LoadoutSlot& record, const WeaponDb& db) {
  return RecordText(record) + " (" + Cp437ToUtf8(TrimBoth(SlotWeaponText(record.code, db))) + ")";
}

bool LoadForVerb(GameTables& tables, GameFileAccess access, std::ostream& err) {
  try {
    LoadTables(tables, access);
    return true;
  } catch (const FileError& e) {
    err << "koredit: " << FailureMessage(e) << "\n";
  } catch (const DbFormatError& e) {
    err << "koredit: " << PrintableName(e.what()) << "\n";
  }
  // Both catches fall through to here, so an image opened before the failure does not stay open.
  CloseGameImage(tables.image);
  return false;
}

void PrintGameFileDoubt(const GameTables& tables, std::ostream& out) {
  const std::string doubt = GameFileDoubtText(tables.files.image, tables.gameCheck);
  if (!doubt.empty()) out << "koredit: " << doubt << "\n";
}

std::optional<std::string> ReadArgument(const FileArgument& file, std::size_t limit, std::istream& in,
                                        std::ostream& err) {
  // Worded once for both ways of reading below. The division drops any remainder, so a limit
  // should be a whole number of megabytes.
  const std::string tooLarge = PrintableName(file.shown) + " is larger than " + std::to_string(limit / kMegabyte) +
                               " MB, the most koredit reads of a " +
                               (limit == kLoadoutFileMostBytes ? "loadout file" : "file to compare with");
  if (file.path == "-") {
    // Read no further than the limit: an endless input ends here.
    std::string bytes;
    char buffer[65536];
    // The last read usually comes up short and fails, yet still delivers bytes, which is why
    // gcount is tested too. With 70000 bytes of input, the first read gives 65536 and the second
    // fails with 4464, which are still appended; the third gives 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
      // Exactly limit bytes are accepted; the total can pass the limit by at most one buffer
      // before this stops it.
      if (bytes.size() > limit) {
        err << "koredit: " << tooLarge << "\n";
        return std::nullopt;
      }
    }
    // The loop ends the same way at the end of input and on a read error; only bad() tells them
    // apart.
    if (in.bad()) {
      err << "koredit: cannot read standard input\n";
      return std::nullopt;
    }
    return bytes;
  }
  FileReadReport read = ReadNamedFile(file.path, file.shown, limit);
  switch (read.outcome) {
    case FileRead::kRead: return std::move(read.bytes);
    case FileRead::kTooLarge: err << "koredit: " << tooLarge << "\n"; break;
    case FileRead::kFailed: err << "koredit: " << FailureMessage(*read.failure) << "\n"; break;
  }
  return std::nullopt;
}

std::string WeaponNameText(const WeaponDbEntry& entry) {
  if (entry.present == 0) return "(none)";
  return Cp437ToUtf8(NameAsSaved(entry));
}

void PrintChanges(const SlotChanges& changes, const GameTables& tables, std::ostream& out) {
  if (changes.empty()) out << "no differences\n";
  for (const SlotChange& change : changes) out << ChangeLine(change, tables) << "\n";
}

}  // namespace koredit
