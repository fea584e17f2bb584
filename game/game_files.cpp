/*
 * Finds the game's files in the current folder whatever the case of their names, and rules on the
 * names and owners of the files koredit keeps beside them: backups, unsaved edits and temporary
 * leftovers. FindGameFiles opens "." and lists it, so the game folder must be entered first. Its
 * result goes to RemoveLeftovers, which renames a whole file of unsaved edits to a free name and
 * passes the rest on for removal. Other users' files are told apart by owner through
 * LeftByOwnUser, and a kept loadout is known by its first two lines, not by its name alone.
 */
#include "game/game_files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <optional>

#include "base/text.h"
#include "fileio/file_error.h"
#include "fileio/paths.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"

namespace koredit {
namespace {

constexpr char kFolderName[] = "the game folder";
// A name taken meanwhile is passed over for the next; so many times at most.
constexpr int kMostUnsavedLoadoutTries = 100;
// The first line of every loadout file.
constexpr std::string_view kLoadoutLineStart = "# koredit loadout ";

// Whether both paths lead to one folder, however the system spells them
// (Wine's "Z:\\build" for "/build").
bool SameFolder(const std::string& one, const std::string& other) {
  // A path whose status cannot be had makes the answer false. Testing one of the two for being a
  // folder is enough, since equal identities mean the same file.
  FileStatus a{};
  FileStatus b{};
  return sys::Stat(one.c_str(), &a) == 0 && sys::Stat(other.c_str(), &b) == 0 && S_ISDIR(a.st_mode) &&
         IdentityOf(a) == IdentityOf(b);
}

}  // namespace

std::string BackupName(const std::string& fileName) { return fileName + ".orig"; }

// Without a fileOwner only the process's own user and the superuser pass; with one, the owner of
// that file passes as well.
bool TrustedAsCopy(const FileOwner& owner, const FileOwner* fileOwner) {
  return owner == FileOwner::OfProcess() || (fileOwner != nullptr && owner == *fileOwner) || owner.IsSuperuser();
}

bool LeftByOwnUser(const FileOwner& owner, int folder, const std::string& imageName) {
  if (TrustedAsCopy(owner, nullptr)) return true;
  // The game file is opened only when the owner is neither this user nor the superuser. If it
  // cannot be opened, or its owner cannot be read, the answer is no, so a file in doubt counts as
  // another user's.
  const File image = OpenFile(folder, imageName, O_RDONLY, imageName);
  if (!image.IsOpen()) return false;
  try {
    const FileOwner gameOwner = FileOwner::OfOpenFile(image.fd(), imageName);
    return TrustedAsCopy(owner, &gameOwner);
  } catch (const FileError&) {
    return false;
  }
}

std::string NotYoursNote(const std::string& name, const FileOwner& owner) {
  return PrintableName(name) + " is not yours: left alone (it is owned by " + owner.Printable() + ")";
}

// Walks the names in order and stops at the first original or the first gap, so on return exactly
// one of original and free is set. If WEAP.DB.orig is refused and WEAP.DB.orig.1 is missing,
// notABackup is the former and free the latter. A backup numbered beyond a gap is not reached.
BackupNames FindBackupNames(int folder, const std::string& fileName,
                            const std::function<BackupLook(const std::string& name)>& look) {
  // More numbered backups than any player keeps: a folder filled with
  // false ones gets no more.
  constexpr int kMostNumbers = 1000;
  BackupNames names;
  for (int n = 0; n <= kMostNumbers; ++n) {
    const std::string name = BackupName(fileName) + (n == 0 ? "" : "." + std::to_string(n));
    FileStatus st{};
    if (sys::Fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) throw FileError(errno, name);
      names.free = name;
      return names;
    }
    switch (look(name)) {
      case BackupLook::kOriginal: names.original = name; return names;
      // The file went away between the status call above and the look, so its name counts as free.
      case BackupLook::kGone: names.free = name; return names;
      case BackupLook::kNotABackup: break;
    }
    // Only the first refused name is kept; FindAmongBackups likewise keeps the first reason, so
    // that name and reason belong together.
    if (names.notABackup.empty()) names.notABackup = name;
  }
  throw FileError(kErrorTooLarge, BackupName(fileName),
                  BackupName(fileName) + " and " + std::to_string(kMostNumbers) +
                      " numbered names after it are taken: no name is left for the original");
}

std::string FindDosName(const std::vector<std::string>& entries, const std::string& name) {
  // An exact match wins even when other entries differ from it only in case.
  if (std::find(entries.begin(), entries.end(), name) != entries.end()) return name;
  std::vector<std::string> matches;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(matches),
               [&](const std::string& entry) { return SameIgnoringAsciiCase(entry, name); });
  // With no match the name comes back as given, so a result is no proof that the file exists.
  if (matches.empty()) return name;
  if (matches.size() == 1) return matches.front();
  // Sorted so that the message does not depend on the order in which the folder lists its entries.
  std::sort(matches.begin(), matches.end());
  std::string list;
  for (const std::string& m : matches) list += (list.empty() ? "" : ", ") + m;
  throw FileError(kErrorAmbiguousName, name, name + " matches more than one file: " + list);
}

// Ties a relative name to the folder that is current now, so it must be called before the game
// folder is entered; afterwards the name would be joined to the wrong folder. "-" and absolute
// paths pass unchanged.
std::string PathFromCurrentFolder(const std::string& name) {
  if (name == "-" || IsAbsolutePath(name)) return name;
  const std::optional<std::string> here = CurrentFolder();
  if (!here) throw FileError(errno, name);
  return *here + "/" + name;
}

void EnterGameFolder(const std::string& folder) {
  if (EnterFolder(folder)) return;
  // Kept at once, because the calls below may overwrite errno and the error thrown must be that of
  // the first attempt.
  const int err = errno;
  FileStatus st{};
  // The path may name a file in the game folder: for /games/kor.exe, entering fails with ENOTDIR
  // and /games is entered instead.
  if (err == ENOTDIR && sys::Stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && EnterFolder(DirName(folder)))
    return;
  throw FileError(err, folder);
}

std::optional<std::string> FolderWithoutDatabase() {
  try {
    const GameFiles files = FindGameFiles();
    FileStatus st{};
    // Only a plain ENOENT counts as having no database. A link that leads nowhere is still an
    // entry, and any other failure leaves the question open, so both give nullopt.
    if (sys::Fstatat(files.folder.fd(), files.database.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
      return std::nullopt;
  } catch (const FileError&) {
    return std::nullopt;
  }
  return CurrentFolder();
}

GameFiles FindGameFiles() {
  GameFiles files;
  files.folder = OpenFolder(AT_FDCWD, ".", kFolderName);
  if (const std::optional<std::string> here = CurrentFolder()) files.folderPath = *here;
  const std::optional<std::vector<std::string>> entries = FolderEntries(files.folder.fd(), kFolderName);
  // When the folder cannot be listed, the default names stand and no leftovers are reported.
  if (!entries) return files;
  files.image = FindDosName(*entries, files.image);
  files.database = FindDosName(*entries, files.database);
  files.readme = FindDosName(*entries, files.readme);
  for (const std::string& entry : *entries) {
    if (IsTemporaryFileName(entry)) files.leftovers.push_back(entry);
  }
  return files;
}

// Takes the header as plain bytes, after a UTF-8 byte order mark, or as UTF-16 of either byte
// order, which is recognized by its mark alone.
bool StartsAsLoadoutFile(std::string_view start) {
  if (start.substr(0, 3) == "\xEF\xBB\xBF") return start.substr(3, kLoadoutLineStart.size()) == kLoadoutLineStart;
  const bool little = start.substr(0, 2) == "\xFF\xFE";
  if (!little && start.substr(0, 2) != "\xFE\xFF") return start.substr(0, kLoadoutLineStart.size()) == kLoadoutLineStart;
  // UTF-16: the header's characters are ASCII, each one unit.
  std::string ascii;
  // Starts past the two bytes of the mark and takes two at a time; a lone last byte is not read. A
  // start too short for the whole header leaves ascii short, and the comparison at the end fails.
  for (std::size_t at = 2; at + 1 < start.size() && ascii.size() < kLoadoutLineStart.size(); at += 2) {
    // '#' is 23 00 in little-endian order and 00 23 in big-endian, so the two bytes swap places.
    const char low = start[little ? at : at + 1];
    const char high = start[little ? at + 1 : at];
    if (high != '\0') return false;
    ascii += low;
  }
  return ascii == kLoadoutLineStart;
}

std::string UnsavedLoadoutName(const std::string& imageName, int number) {
  if (number <= 0) return imageName + ".unsaved.txt";
  return imageName + ".unsaved-" + std::to_string(number) + ".txt";
}

// The reverse of UnsavedLoadoutName: "kor.exe.unsaved.txt" gives 0 and "kor.exe.unsaved-12.txt"
// gives 12 for the image kor.exe. Names it would not have made are refused.
std::optional<int> UnsavedLoadoutNumber(std::string_view name, const std::string& imageName) {
  if (name == UnsavedLoadoutName(imageName)) return 0;
  const std::string head = imageName + ".unsaved-";
  constexpr std::string_view kTail = ".txt";
  // The length test leaves at least one character between head and tail, which digits.front()
  // below relies on.
  if (name.size() <= head.size() + kTail.size() || name.substr(0, head.size()) != head ||
      name.substr(name.size() - kTail.size()) != kTail)
    return std::nullopt;
  const std::string_view digits = name.substr(head.size(), name.size() - head.size() - kTail.size());
  // Six digits make at most 999999, which fits an int. Refusing a leading zero leaves one spelling
  // for each number, and keeps "-0" from standing beside the plain name that means 0.
  if (digits.size() > 6 || digits.front() == '0') return std::nullopt;
  int number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

bool KeptAsUnsavedLoadout(std::string_view start, const std::string& imageName) {
  const std::size_t lineEnd = start.find('\n');
  // Both of the first two lines must end within start, so the caller has to read enough of the
  // file. A second line ending in "\r\n" fails too, as the '\r' would count as part of the name.
  if (lineEnd == std::string_view::npos || start.substr(0, kLoadoutLineStart.size()) != kLoadoutLineStart) return false;
  const std::string_view second = start.substr(lineEnd + 1);
  const std::size_t secondEnd = second.find('\n');
  if (secondEnd == std::string_view::npos || second.substr(0, kUnsavedLoadoutMark.size()) != kUnsavedLoadoutMark)
    return false;
  return UnsavedLoadoutNumber(second.substr(kUnsavedLoadoutMark.size(), secondEnd - kUnsavedLoadoutMark.size()), imageName)
      .has_value();
}

// Gives the first free name from number on. Nothing reserves it, so another program may take it
// before it is used; the caller must create or rename without replacing.
std::string FreeUnsavedLoadoutName(int folder, const std::string& imageName, int number) {
  for (;; ++number) {
    const std::string name = UnsavedLoadoutName(imageName, number);
    FileStatus st{};
    if (sys::Fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
    if (errno != ENOENT) throw FileError(errno, name);
    return name;
  }
}

bool KeptByKoredit(int folder, const std::string& name, const std::string& imageName, FileIdentity* kept,
                   std::optional<FileOwner>* notYours) {
  try {
    // Opened without following a link: a link, a FIFO, a file that may not
    // be read and a file of another form are no kept edits.
    const File file = OpenFile(folder, name, O_RDONLY | O_NOFOLLOW, name);
    if (!file.IsOpen()) return false;
    FileStatus st{};
    if (sys::Fstat(file.fd(), &st, name) != 0 || !S_ISREG(st.st_mode)) return false;
    // Room for the mark, the header line and the name; a file whose second line runs past this is
    // not recognized.
    std::string start(kUnsavedLoadoutMark.size() + 256, '\0');
    start.resize(ReadAt(file.fd(), start.data(), start.size(), 0, name));
    if (!KeptAsUnsavedLoadout(start, imageName)) return false;
    const FileOwner whose = FileOwner::OfOpenFile(file.fd(), name);
    // The owner is asked about only after the content has matched, so notYours is set just for a
    // file that has the form of kept edits.
    if (!LeftByOwnUser(whose, folder, imageName)) {
      if (notYours != nullptr) *notYours = whose;
      return false;
    }
    // The identity is that of the file opened and read above, so the caller can tell later whether
    // the name still leads to it.
    if (kept != nullptr) *kept = IdentityOf(st);
    return true;
  } catch (const FileError&) {
    return false;
  }
}

std::vector<std::string> RemoveLeftovers(const GameFiles& files) {
  const int folder = files.folder.fd();
  std::vector<std::string> notYours;
  const auto own = [&](const FileOwner& owner) { return LeftByOwnUser(owner, folder, files.image); };
  // Returns true only once the entry has been renamed to a kept name; every failure on the way
  // gives false.
  const auto finishUnsaved = [&](int fd, const std::string& entry) {
    std::string start(kUnsavedLoadoutMark.size() + 256, '\0');
    FileStatus st{};
    try {
      start.resize(ReadAt(fd, start.data(), start.size(), 0, entry));
      // An empty file must be turned away here, since the last byte is read at st_size - 1.
      if (!KeptAsUnsavedLoadout(start, files.image) || sys::Fstat(fd, &st, entry) != 0 || st.st_size == 0) return false;
      // Written in one write: a file that ends its last line is whole.
      char last = 0;
      if (ReadAt(fd, &last, 1, st.st_size - 1, entry) != 1 || last != '\n') return false;
      // Never over another file: edits kept earlier stay as they are.
      for (int number = 0; number < kMostUnsavedLoadoutTries; ++number) {
        const std::string name = FreeUnsavedLoadoutName(folder, files.image, number);
        if (sys::RenameatNoReplace(folder, entry.c_str(), name.c_str()) == 0) return true;
        if (errno != EEXIST) return false;
        // Goes on after the name just lost: if number 2 was free but was taken before the rename,
        // number becomes 2 and the loop tries from 3.
        number = *UnsavedLoadoutNumber(name, files.image);
      }
      return false;
    } catch (const FileError&) {
      return false;
    }
  };
  for (const std::string& entry : files.leftovers) {
    // Another user's file of koredit's form is theirs to keep: it is said.
    const File look = OpenFile(folder, entry, O_PATH | O_NOFOLLOW, entry);
    try {
      if (look.IsOpen() && S_ISREG(StatusOf(look).st_mode)) {
        const FileOwner owner = FileOwner::OfOpenFile(look.fd(), entry);
        if (!own(owner)) {
          notYours.push_back(NotYoursNote(entry, owner));
          continue;
        }
      }
    } catch (const FileError&) {
      // A file whose status or owner cannot be learned is left where it is, without a note.
      continue;
    }
    RemoveLeftoverTemporaryFile(folder, entry, finishUnsaved, own);
  }
  // One sync after the loop covers all its renames and removals.
  if (!files.leftovers.empty()) SyncFolder(folder);
  return notYours;
}

std::string InstalledHelpTextFor(const std::string& programPath) {
  const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
#if defined(KOREDIT_BUILD_DIR) && defined(KOREDIT_SOURCE_HELP_TEXT)
  // The plain comparison comes first; the system is asked only when the spellings differ.
  if (folder == KOREDIT_BUILD_DIR || SameFolder(folder.string(), KOREDIT_BUILD_DIR)) return KOREDIT_SOURCE_HELP_TEXT;
#endif
#ifdef _WIN32
  // Unpacked from its zip, koredit.exe has the help text beside it, under a
  // name of koredit's own: the zip unpacked into the game folder must not
  // put it over the game's README.DOC.
  return (folder / "koredit-help.txt").string();
#else
  // For /usr/bin/koredit this is the folder /usr/share/koredit, so the installed tree can be moved
  // as a whole.
  return (folder.parent_path() / "share" / "koredit" / kReadmeFileName).string();
#endif
}

std::string InstalledHelpText() {
  std::string program(4096, '\0');
  const ssize_t n = sys::ReadProgramPath(program.data(), program.size());
  // A path that fills the buffer may have been cut short, so it counts as a failure, and the
  // result is empty as for an error.
  if (n <= 0 || static_cast<std::size_t>(n) >= program.size()) return {};
  program.resize(static_cast<std::size_t>(n));
  return InstalledHelpTextFor(program);
}

}  // namespace koredit
