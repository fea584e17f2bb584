#include "cli/export.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>

#include "base/text.h"
#include "fileio/failure_text.h"
#include "fileio/paths.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "game/game_folder.h"
#include "game/own_files.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {
namespace {

// The descriptor a name such as /dev/stdout or /dev/fd/3 stands for: that
// open file is written to, as it is, where opening the name anew would
// start it over (a file the shell redirected to) or fail (a pipe).
std::optional<int> DescriptorNamed(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.compare(0, folder.size(), folder) != 0) continue;
    const std::string_view digits = std::string_view(path).substr(folder.size());
    int fd = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty()) return fd;
  }
  return std::nullopt;
}

// A terminal, a pipe or a device: written to as it is, as `cat > FILE`
// would. opened is the name opened for its place only (O_PATH).
void WriteToDevice(int opened, const FileStatus& st, const std::string& path, const std::string& text,
                   const std::string& name) {
  // Opened anew through the descriptor already held, so that the name is
  // not looked up a second time.
  int fd = sys::Reopen(opened, O_WRONLY | O_NOCTTY | O_CLOEXEC, name);
  if (fd < 0 && errno == ENOENT) fd = sys::Open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw FileError(errno, name);
  FileStatus now{};
  try {
    if (sys::Fstat(fd, &now, name) != 0) throw FileError(errno, name);
    if (IdentityOf(now) != IdentityOf(st)) throw ChangedSinceStart(name, false);
    WriteAll(fd, text.data(), text.size(), name);
  } catch (...) {
    sys::Close(fd, name);
    throw;
  }
  if (sys::Close(fd, name) != 0 && errno != EINTR) throw FileError(errno, name);
}

int Refuse(std::ostream& err, const std::string& why) {
  err << "koredit: " << why << "\n";
  return 1;
}

}  // namespace

int RunExport(const FileArgument& file, const std::string& date, std::ostream& out, std::ostream& err, WeaponsBy by) {
  GameTables tables;
  if (!LoadForVerb(tables, GameFileAccess::kReadOnly, err)) return 1;
  CloseGameImage(tables.image);
  const std::string text = WriteLoadoutText(tables.slots, tables.db, tables.names, tables.files.image, date, by);
  if (file.path == "-") {
    out << text << std::flush;
    if (!out) return Refuse(err, "cannot write standard output");
    return 0;
  }
  const std::string shown = PrintableName(file.shown);
  const std::string ownFile = "; export to a file of its own";
  try {
    if (const std::optional<int> fd = DescriptorNamed(file.path)) {
      FileStatus st{};
      if (sys::Fstat(*fd, &st, file.shown) != 0) throw FileError(errno, file.shown);
      if (const std::optional<std::string> game = OwnFileOf(tables.files, st))
        return Refuse(err, shown + " is the game folder's " + PrintableName(*game) + ownFile);
      WriteAll(*fd, text.data(), text.size(), file.shown);
      return 0;
    }
    const Folder folder = OpenFolder(AT_FDCWD, DirName(file.path), file.shown);
    const std::string base = BaseName(file.path);
    // The name opened for its place only, its links followed as the system
    // follows them for this user.
    const int opened = OpenWithoutBlocking(folder.fd(), base, O_PATH);
    FileStatus st{};
    if (opened >= 0 && sys::Fstat(opened, &st, file.shown) != 0) {
      const int error = errno;
      sys::Close(opened, file.shown);
      throw FileError(error, file.shown);
    }
    const auto closeOpened = [&] {
      if (opened >= 0) sys::Close(opened, file.shown);
    };
    if (const std::optional<std::string> game = opened >= 0 ? OwnFileOf(tables.files, st) : std::nullopt) {
      closeOpened();
      return Refuse(err, shown + " is the game folder's " + PrintableName(*game) + ownFile);
    }
    if (HasOwnFileName(tables.files, file.path)) {
      closeOpened();
      return Refuse(err, shown + " is a name of the game folder's own files or their backups" + ownFile);
    }
    if (opened >= 0) {
      try {
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
          WriteToDevice(opened, st, file.path, text, file.shown);
          closeOpened();
          return 0;
        }
        if (S_ISDIR(st.st_mode)) throw FileError(EISDIR, file.shown);
        if (!S_ISREG(st.st_mode)) throw FileError(kErrorNotRegular, file.shown);
      } catch (...) {
        closeOpened();
        throw;
      }
      closeOpened();
    }
    RemoveLeftoverTemporaryFiles(folder.fd());
    ReplaceFile(folder.fd(), base, text, file.shown, ReplaceRules{WriteInPlace::kWhenNeeded});
  } catch (const FileError& e) {
    return Refuse(err, FailureMessage(e));
  }
  return 0;
}

}  // namespace koredit
