#include "app/unsaved_loadout.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "fileio/failure_text.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {
namespace {

// The second line of every file kept this way: what tells it from a file
// of the same name that koredit did not write.
constexpr std::string_view kKeptLine = "# Unsaved slot changes, kept when koredit was ended; apply them with: koredit --import ";

std::string ImportCommand(const std::string& name) { return "koredit --import " + name; }

enum class Entry { kNone, kKeptEarlier, kOther };

bool KeptByKoredit(std::string_view start) {
  if (!BeginsAsLoadoutText(start)) return false;
  const std::size_t lineEnd = start.find('\n');
  return lineEnd != std::string_view::npos && start.substr(lineEnd + 1, kKeptLine.size()) == kKeptLine;
}

Entry EntryOf(int folder, const std::string& name) {
  struct stat st {};
  if (sys::Fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return Entry::kNone;
    throw FileError(errno, name);
  }
  if (!S_ISREG(st.st_mode)) return Entry::kOther;
  const int fd = OpenWithoutBlocking(folder, name, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) throw FileError(errno, name);
  std::string start(256, '\0');
  try {
    StatRegularFile(fd, name);
    start.resize(ReadAt(fd, start.data(), start.size(), 0, name));
  } catch (...) {
    sys::Close(fd, name);
    throw;
  }
  sys::Close(fd, name);
  return KeptByKoredit(start) ? Entry::kKeptEarlier : Entry::kOther;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666) & ~mask;
}

}  // namespace

std::string UnsavedLoadoutName(const std::string& imageName) { return imageName + ".unsaved.txt"; }

bool HasUnsavedSlotChanges(const ProgramTables& t) { return t.slotsOnDisk && *t.slotsOnDisk != t.slots; }

std::string KeepUnsavedLoadout(const ProgramTables& t, const std::string& date) {
  const std::string name = UnsavedLoadoutName(t.files.image);
  std::string text = WriteLoadoutText(t.slots, t.db, t.names, t.files.image, date);
  text.insert(text.find('\n') + 1, std::string(kKeptLine) + name + "\n");
  const std::string notKept = "the unsaved slot changes were not kept: ";
  try {
    const int folder = t.files.folder.fd();
    switch (EntryOf(folder, name)) {
      case Entry::kNone:
        CreateFileSafely(folder, name, text, name, NewFileMode());
        break;
      case Entry::kKeptEarlier:
        ReplaceFile(folder, name, text, name);
        break;
      case Entry::kOther:
        return notKept + name + " is there and is not a file koredit kept";
    }
  } catch (const FileError& e) {
    return notKept + FailureMessage(e);
  }
  return "the unsaved slot changes are in " + name + "; apply them with: " + ImportCommand(name);
}

std::string UnsavedLoadoutNote(int folder, const std::string& imageName) {
  const std::string name = UnsavedLoadoutName(imageName);
  struct stat st {};
  if (sys::Fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return {};
  return "Unsaved edits are in " + name + ": " + ImportCommand(name);
}

}  // namespace koredit
