#include "cli/restore.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/verb_io.h"
#include "fileio/failure_text.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "game/game_files.h"
#include "game/game_image.h"
#include "game/game_save.h"
#include "loadout/defaults.h"
#include "loadoutfile/slot_lines.h"
#include "weapondb/db_file.h"

namespace koredit {
namespace {

// The whole file behind the open game file, and which file it is.
std::string ReadGameFile(const GameImage& image, FileIdentity& file) {
  struct stat st {};
  if (sys::Fstat(image.fd, &st, image.name) != 0) throw FileError(errno, image.name);
  file = IdentityOf(st);
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  bytes.resize(ReadAt(image.fd, bytes.data(), bytes.size(), 0, image.name));
  return bytes;
}

bool InRecord(std::size_t offset) {
  for (int i = 1; i <= kSlotCount; ++i) {
    const auto start = static_cast<std::size_t>(SlotPosition(i));
    if (offset >= start && offset < start + kSlotRecordSize) return true;
  }
  return false;
}

// The same byte at offset in both files (a byte past one's end differs
// from any the other holds).
bool SameAt(const std::string& a, const std::string& b, std::size_t offset) {
  if (offset >= a.size() || offset >= b.size()) return offset >= a.size() && offset >= b.size();
  return a[offset] == b[offset];
}

// One line a slot whose record differs, then the bytes outside the records.
std::vector<std::string> ChangeLines(const std::string& now, const std::string& original, const std::string& imageName,
                                     const std::string& backupName, const WeaponDb& db) {
  const HelicopterNames names = BuiltInHelicopterNames();
  const SlotTable slotsNow = SlotTableOfImage(now);
  const SlotTable slotsThen = SlotTableOfImage(original);
  std::vector<std::string> lines;
  for (int i = 1; i <= kSlotCount; ++i) {
    bool differs = false;
    for (std::size_t b = 0; b < kSlotRecordSize; ++b)
      differs = differs || !SameAt(now, original, static_cast<std::size_t>(SlotPosition(i)) + b);
    if (differs)
      lines.push_back(SlotLabel(names, i) + ": " + NamedRecord(slotsNow[static_cast<std::size_t>(i)], db) + " -> " +
                      NamedRecord(slotsThen[static_cast<std::size_t>(i)], db));
  }
  std::size_t outside = 0;
  for (std::size_t offset = 0; offset < std::max(now.size(), original.size()); ++offset)
    if (!InRecord(offset) && !SameAt(now, original, offset)) ++outside;
  if (outside > 0) {
    std::string line = std::to_string(outside) + (outside == 1 ? " byte" : " bytes") + " outside the slot records " +
                       (outside == 1 ? "differs" : "differ");
    if (now.size() != original.size())
      line += " (" + imageName + " has " + std::to_string(now.size()) + " bytes, " + backupName + " " +
              std::to_string(original.size()) + ")";
    lines.push_back(line);
  }
  return lines;
}

// The weapons' names to show the records with; none (each weapon then
// unknown) when the database cannot be read: the restore goes on.
WeaponDb NamesForLines(const GameFiles& files) {
  WeaponDb db{};
  try {
    LoadWeaponDb(db, files.folder.fd(), files.database);
  } catch (const FileError&) {
    db = WeaponDb{};
  } catch (const DbFormatError&) {
    db = WeaponDb{};
  }
  return db;
}

}  // namespace

int RunRestore(std::ostream& out, std::ostream& err) {
  GameImage image;
  try {
    const GameFiles files = FindGameFiles();
    image.name = files.image;
    image.folder = files.folder.fd();
    const std::string backup = BackupName(image);
    const std::string original = ReadWholeFile(image.folder, backup);
    OpenGameImage(image, GameFileAccess::kReadLocked);
    FileIdentity locked;
    const std::string now = ReadGameFile(image, locked);
    if (now == original) {
      CloseGameImage(image);
      out << image.name << " is the same as " << backup << ": nothing to restore\n";
      return 0;
    }
    const std::vector<std::string> lines = ChangeLines(now, original, image.name, backup, NamesForLines(files));
    // The file replaced is the one read and locked, or none.
    ReplaceFile(image.folder, image.name, original, image.name, ReplaceRules{WriteInPlace::kNever, &locked});
    CloseGameImage(image);
    for (const std::string& line : lines) out << line << "\n";
    out << "restored " << image.name << " from " << backup << "\n";
    return 0;
  } catch (const FileError& e) {
    CloseGameImage(image);
    err << "koredit: " << FailureMessage(e) << "\n";
    return 1;
  }
}

}  // namespace koredit
