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
// The first line of every loadout file.
constexpr std::string_view kLoadoutLineStart = "# koredit loadout ";

// Whether both paths lead to one folder, however the system spells them
// (Wine's "Z:\\build" for "/build").
bool SameFolder(const std::string& one, const std::string& other) {
  FileStatus a{};
  FileStatus b{};
  return sys::Stat(one.c_str(), &a) == 0 && sys::Stat(other.c_str(), &b) == 0 && S_ISDIR(a.st_mode) &&
         IdentityOf(a) == IdentityOf(b);
}

}  // namespace

std::string BackupName(const std::string& fileName) { return fileName + ".orig"; }

std::string FindDosName(const std::vector<std::string>& entries, const std::string& name) {
  if (std::find(entries.begin(), entries.end(), name) != entries.end()) return name;
  std::vector<std::string> matches;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(matches),
               [&](const std::string& entry) { return SameIgnoringAsciiCase(entry, name); });
  if (matches.empty()) return name;
  if (matches.size() == 1) return matches.front();
  std::sort(matches.begin(), matches.end());
  std::string list;
  for (const std::string& m : matches) list += (list.empty() ? "" : ", ") + m;
  throw FileError(kErrorAmbiguousName, name, name + " matches more than one file: " + list);
}

std::string PathFromCurrentFolder(const std::string& name) {
  if (name == "-" || IsAbsolutePath(name)) return name;
  const std::optional<std::string> here = CurrentFolder();
  if (!here) throw FileError(errno, name);
  return *here + "/" + name;
}

void EnterGameFolder(const std::string& folder) {
  if (EnterFolder(folder)) return;
  const int err = errno;
  FileStatus st{};
  if (err == ENOTDIR && sys::Stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && EnterFolder(DirName(folder)))
    return;
  throw FileError(err, folder);
}

std::optional<std::string> FolderWithoutDatabase() {
  try {
    const GameFiles files = FindGameFiles();
    FileStatus st{};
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
  const std::optional<std::vector<std::string>> entries = FolderEntries(files.folder.fd(), kFolderName);
  if (!entries) return files;
  files.image = FindDosName(*entries, files.image);
  files.database = FindDosName(*entries, files.database);
  files.readme = FindDosName(*entries, files.readme);
  for (const std::string& entry : *entries) {
    if (IsTemporaryFileName(entry)) files.leftovers.push_back(entry);
  }
  return files;
}

std::string UnsavedLoadoutName(const std::string& imageName) { return imageName + ".unsaved.txt"; }

bool KeptAsUnsavedLoadout(std::string_view start, const std::string& imageName) {
  const std::size_t lineEnd = start.find('\n');
  if (lineEnd == std::string_view::npos || start.substr(0, kLoadoutLineStart.size()) != kLoadoutLineStart) return false;
  const std::string mark = std::string(kUnsavedLoadoutMark) + UnsavedLoadoutName(imageName) + "\n";
  return start.substr(lineEnd + 1, mark.size()) == mark;
}

UnsavedEntry UnsavedEntryAt(int folder, const std::string& name, const std::string& imageName, FileIdentity* kept) {
  const File file = OpenFile(folder, name, O_RDONLY | O_NOFOLLOW, name);
  if (!file.IsOpen()) {
    if (errno == ENOENT) return UnsavedEntry::kNone;
    if (errno == ELOOP || errno == EACCES || errno == ENXIO) return UnsavedEntry::kOther;
    throw FileError(errno, name);
  }
  FileStatus st{};
  if (sys::Fstat(file.fd(), &st, name) != 0 || !S_ISREG(st.st_mode)) return UnsavedEntry::kOther;
  std::string start(kUnsavedLoadoutMark.size() + 256, '\0');
  start.resize(ReadAt(file.fd(), start.data(), start.size(), 0, name));
  if (!KeptAsUnsavedLoadout(start, imageName)) return UnsavedEntry::kOther;
  if (kept != nullptr) *kept = IdentityOf(st);
  return UnsavedEntry::kKeptEarlier;
}

void RemoveLeftovers(const GameFiles& files) {
  const int folder = files.folder.fd();
  const std::string unsaved = UnsavedLoadoutName(files.image);
  const auto finishUnsaved = [&](int fd, const std::string& entry) {
    std::string start(kUnsavedLoadoutMark.size() + 256, '\0');
    FileStatus st{};
    try {
      start.resize(ReadAt(fd, start.data(), start.size(), 0, entry));
      if (!KeptAsUnsavedLoadout(start, files.image) || sys::Fstat(fd, &st, entry) != 0 || st.st_size == 0) return false;
      // Written in one write: a file that ends its last line is whole.
      char last = 0;
      if (ReadAt(fd, &last, 1, st.st_size - 1, entry) != 1 || last != '\n') return false;
      if (sys::RenameatNoReplace(folder, entry.c_str(), unsaved.c_str()) == 0) return true;
      if (errno != EEXIST) return false;
      // Over changes kept earlier only, never over a file of the user's.
      return UnsavedEntryAt(folder, unsaved, files.image) == UnsavedEntry::kKeptEarlier &&
             sys::Renameat(folder, entry.c_str(), unsaved.c_str()) == 0;
    } catch (const FileError&) {
      return false;
    }
  };
  for (const std::string& entry : files.leftovers) RemoveLeftoverTemporaryFile(folder, entry, finishUnsaved);
  if (!files.leftovers.empty()) SyncFolder(folder);
}

std::string InstalledHelpTextFor(const std::string& programPath) {
  const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
#if defined(KOREDIT_BUILD_DIR) && defined(KOREDIT_SOURCE_HELP_TEXT)
  if (folder == KOREDIT_BUILD_DIR || SameFolder(folder.string(), KOREDIT_BUILD_DIR)) return KOREDIT_SOURCE_HELP_TEXT;
#endif
#ifdef _WIN32
  // Unpacked from its zip, koredit.exe has the help text beside it, under a
  // name of koredit's own: the zip unpacked into the game folder must not
  // put it over the game's README.DOC.
  return (folder / "koredit-help.txt").string();
#else
  return (folder.parent_path() / "share" / "koredit" / kReadmeFileName).string();
#endif
}

std::string InstalledHelpText() {
  std::string program(4096, '\0');
  const ssize_t n = sys::ReadProgramPath(program.data(), program.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= program.size()) return {};
  program.resize(static_cast<std::size_t>(n));
  return InstalledHelpTextFor(program);
}

}  // namespace koredit
