/*
 * Saves the in-memory slot table as a loadout text file in the game folder when it differs from
 * the one on disk, and words the messages about it. A mark line inside the file identifies it
 * later: EntryOf reads the start of whatever has the name, and only a file with that mark is
 * replaced. UnsavedSlotKeeper wraps this so that the write is tried at most once, and its two
 * texts, for standard error and for the break screen, come from that one try.
 */
#include "app/unsaved_loadout.h"

#include <cerrno>
#include <string_view>

#include "base/text.h"
#include "fileio/failure_text.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "game/game_files.h"
#include "loadout/slot_edits.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {
namespace {

std::string ImportCommand(const std::string& name) { return "koredit --import " + PrintableName(name); }

// What is at the name now, opened without following a link: nothing, a
// file kept earlier (then its identity, so that only that file is
// replaced), or anything else.
enum class Entry { kNone, kKeptEarlier, kOther };

Entry EntryOf(int folder, const std::string& name, const std::string& imageName, FileIdentity& file) {
  const int fd = OpenWithoutBlocking(folder, name, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return Entry::kNone;
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, and a socket gives ENXIO. A file that may
    // not be read cannot be shown to be koredit's, so it counts as foreign too.
    if (errno == ELOOP || errno == EACCES || errno == ENXIO) return Entry::kOther;
    throw FileError(errno, name);
  }
  // The mark follows the first line, so the 256 extra bytes leave room for that line and for the
  // name after the mark.
  std::string start(kUnsavedLoadoutMark.size() + 256, '\0');
  FileStatus st{};
  if (sys::Fstat(fd, &st, name) != 0 || !S_ISREG(st.st_mode)) {
    sys::Close(fd, name);
    return Entry::kOther;
  }
  try {
    start.resize(ReadAt(fd, start.data(), start.size(), 0, name));
  } catch (...) {
    sys::Close(fd, name);
    throw;
  }
  sys::Close(fd, name);
  // Taken from the open descriptor, so it names the file whose bytes were read even if the name
  // has changed hands since. It stays unset on the earlier returns.
  file = IdentityOf(st);
  return KeptAsUnsavedLoadout(start, imageName) ? Entry::kKeptEarlier : Entry::kOther;
}

mode_t NewFileMode() {
  const mode_t mask = sys::CreationMask();
  // With a mask of 022 this gives 0644.
  return static_cast<mode_t>(0666) & ~mask;
}

// Keeps the loadout; the reason when it could not be kept, else empty.
std::string KeepLoadoutFile(const ProgramTables& t, const std::string& date) {
  const std::string name = UnsavedLoadoutName(t.files.image);
  std::string text = WriteLoadoutText(t.slots, t.db, t.names, t.files.image, date);
  // Puts the mark and the file's name in as the second line, where EntryOf's short read finds them
  // on a later run.
  text.insert(text.find('\n') + 1, std::string(kUnsavedLoadoutMark) + name + "\n");
  try {
    const int folder = t.files.folder.fd();
    FileIdentity earlier;
    switch (EntryOf(folder, name, t.files.image, earlier)) {
      case Entry::kNone:
        CreateFileSafely(folder, name, text, name, NewFileMode());
        break;
      case Entry::kKeptEarlier:
        // The file checked, and no other: its name is opened again without
        // following a link and must lead to that same file, and the new one
        // takes the name's place (a link put there is replaced, never
        // followed).
        ReplaceFile(folder, name, text, name, ReplaceRules{WriteInPlace::kNever, &earlier, LinkAtName::kRefuse});
        break;
      case Entry::kOther:
        return PrintableName(name) + " is there and is not a file koredit kept";
    }
  } catch (const FileError& e) {
    // Only a FileError becomes a reason to show; other exceptions pass through to the caller.
    return FailureMessage(e);
  }
  return {};
}

std::string KeptLine(const std::string& name, const std::string& failure) {
  if (!failure.empty()) return "the unsaved slot changes were not kept: " + failure;
  return "the unsaved slot changes are in " + PrintableName(name) + "; apply them with: " + ImportCommand(name);
}

// "Your 3 slot changes", "Your 1 slot change".
std::string YourChanges(int count) {
  return "Your " + std::to_string(count) + (count == 1 ? " slot change" : " slot changes");
}

}  // namespace

// Without a table from disk there is nothing to compare with, so no change is reported.
bool HasUnsavedSlotChanges(const ProgramTables& t) { return t.slotsOnDisk && *t.slotsOnDisk != t.slots; }

int UnsavedSlotCount(const ProgramTables& t) {
  return t.slotsOnDisk ? static_cast<int>(DiffSlotTables(*t.slotsOnDisk, t.slots).size()) : 0;
}

std::string KeepUnsavedLoadout(const ProgramTables& t, const std::string& date) {
  return KeptLine(UnsavedLoadoutName(t.files.image), KeepLoadoutFile(t, date));
}

std::string UnsavedSlotKeeper::Outlook() const {
  if (done_ || !HasUnsavedSlotChanges(tables_)) return {};
  const int count = UnsavedSlotCount(tables_);
  return "Ctrl+C keeps your " + std::to_string(count) + (count == 1 ? " slot change" : " slot changes") + " in " +
         PrintableName(UnsavedLoadoutName(tables_.files.image)) + ".";
}

const std::string& UnsavedSlotKeeper::Keep() {
  // A call with nothing unsaved leaves done_ false, so changes made later can still be kept.
  if (done_ || !HasUnsavedSlotChanges(tables_)) return said_;
  // Set before the write, so a failed try is not repeated by the next end that asks.
  done_ = true;
  const int count = UnsavedSlotCount(tables_);
  const std::string name = UnsavedLoadoutName(tables_.files.image);
  const std::string failure = KeepLoadoutFile(tables_, date_);
  said_ = KeptLine(name, failure);
  screen_ = failure.empty() ? YourChanges(count) + (count == 1 ? " is" : " are") + " kept in " + PrintableName(name) + "."
                            : YourChanges(count) + " could not be kept: " + failure + ".";
  return said_;
}

std::string UnsavedSlotKeeper::KeepForBreak() {
  // May do nothing when an earlier end did the keeping; screen_ then still holds the text from
  // that time.
  Keep();
  return screen_;
}

std::string UnsavedLoadoutNote(int folder, const std::string& imageName) {
  const std::string name = UnsavedLoadoutName(imageName);
  FileStatus st{};
  if (sys::Fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return {};
  return "Unsaved edits are in " + PrintableName(name) + ": " + ImportCommand(name);
}

}  // namespace koredit
