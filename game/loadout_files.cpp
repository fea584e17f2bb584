#include "game/loadout_files.h"

#include <cerrno>
#include <charconv>

#include "fileio/file.h"
#include "fileio/folder.h"
#include "fileio/link_rule.h"
#include "fileio/paths.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "game/own_files.h"

namespace koredit {
namespace {

LoadoutWriteReport Done(LoadoutWrite outcome) { return LoadoutWriteReport{outcome, {}, std::nullopt}; }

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

bool IsDevice(const FileStatus& st) { return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode); }

// A terminal, a pipe or a device: written to as it is. opened is the name
// opened for its place only (O_PATH), of status st.
void WriteToDevice(const File& opened, const FileStatus& st, const std::string& path, std::string_view text) {
  const std::string& name = opened.name();
  // Opened anew through the descriptor already held, so that the name is
  // not looked up a second time.
  File device(sys::Reopen(opened.fd(), O_WRONLY | O_NOCTTY | O_CLOEXEC, name), name);
  if (!device.IsOpen() && errno == ENOENT) device = File(sys::Open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC), name);
  if (!device.IsOpen()) throw FileError(errno, name);
  if (IdentityOf(StatusOf(device)) != IdentityOf(st)) throw ChangedSinceStart(name, false);
  WriteAll(device.fd(), text.data(), text.size(), name);
  // The last bytes may fail only now (a pipe, a device flushing them).
  device.Close();
}

mode_t NewFileMode() { return static_cast<mode_t>(0666) & ~sys::CreationMask(); }

// Whether the open folder is the game folder; one that cannot be told is
// no place to write. Throws FileError.
bool IsGameFolder(const GameFiles& files, const Folder& folder, const std::string& shown) {
  FileStatus game{};
  FileStatus here{};
  if (sys::Fstat(files.folder.fd(), &game, "the game folder") != 0) throw FileError(errno, "the game folder");
  if (sys::Fstat(folder.fd(), &here, shown) != 0) throw FileError(errno, shown);
  return IdentityOf(game) == IdentityOf(here);
}

// Whether the regular file opened (for its place only) begins as a loadout
// file. One that cannot be read cannot be told one, and is not replaced:
// throws FileError naming it.
bool HoldsLoadoutFile(const File& opened) {
  const File file(sys::Reopen(opened.fd(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, opened.name()), opened.name());
  if (!file.IsOpen()) throw FileError(errno, opened.name());
  std::string start(64, '\0');
  start.resize(ReadAt(file.fd(), start.data(), start.size(), 0, opened.name()));
  return StartsAsLoadoutFile(start);
}

}  // namespace

LoadoutWriteReport WriteLoadoutFile(const GameFiles& files, const std::string& path, const std::string& shown,
                                    std::string_view text, Devices devices, OtherFiles others) {
  try {
    if (const std::optional<int> fd = devices == Devices::kWritten ? DescriptorNamed(path) : std::nullopt) {
      FileStatus st{};
      if (sys::Fstat(*fd, &st, shown) != 0) throw FileError(errno, shown);
      if (std::optional<std::string> own = OwnFileOf(files, st)) return {LoadoutWrite::kOwnFile, std::move(*own), {}};
      WriteAll(*fd, text.data(), text.size(), shown);
      return Done(LoadoutWrite::kToDevice);
    }
    const Folder folder = OpenFolder(AT_FDCWD, DirName(path), shown);
    const std::string base = BaseName(path);
    // Beside the game's files, a name is theirs to judge; elsewhere the
    // user's file is written as `cat > FILE` would write it.
    const bool gameFolder = IsGameFolder(files, folder, shown);
    std::optional<FileStatus> there;
    {
      // The name opened for its place only, its links followed as the
      // system follows them for this user (in the game folder, as its rule
      // lets them be).
      const File opened = gameFolder ? OpenByGameFolderRule(folder.fd(), base, O_PATH, shown)
                                     : OpenFile(folder.fd(), base, O_PATH, shown);
      if (opened.IsOpen()) there = StatusOf(opened);
      if (std::optional<std::string> own = there ? OwnFileOf(files, *there) : std::nullopt)
        return {LoadoutWrite::kOwnFile, std::move(*own), {}};
      if (HasOwnFileName(files, path)) return Done(LoadoutWrite::kOwnName);
      if (there && IsDevice(*there)) {
        if (devices == Devices::kRefused) throw FileError(kErrorNotRegular, shown);
        WriteToDevice(opened, *there, path, text);
        return Done(LoadoutWrite::kToDevice);
      }
      if (there && S_ISDIR(there->st_mode)) throw FileError(EISDIR, shown);
      if (there && !S_ISREG(there->st_mode)) throw FileError(kErrorNotRegular, shown);
      // A file of /proc or /sys is the system's, never a place for text.
      if (there && sys::OnPseudoFileSystem(opened.fd())) throw FileError(kErrorPseudoFile, shown);
      if (there && others == OtherFiles::kKept && !HoldsLoadoutFile(opened)) return Done(LoadoutWrite::kNotALoadoutFile);
    }
    RemoveLeftoverTemporaryFiles(folder.fd());
    const FileIdentity written =
        ReplaceFile(folder.fd(), base, text, shown,
                    ReplaceRules{.inPlace = WriteInPlace::kWhenNeeded,
                                 .link = gameFolder ? LinkAtName::kGameFolderRule : LinkAtName::kFollow});
    if (!there) return Done(LoadoutWrite::kNew);
    return Done(written == IdentityOf(*there) ? LoadoutWrite::kInPlace : LoadoutWrite::kReplaced);
  } catch (const FileError& e) {
    return {LoadoutWrite::kFailed, {}, e};
  }
}

LoadoutWriteReport WriteUnsavedLoadoutFile(const GameFiles& files, std::string text) {
  const std::string name = UnsavedLoadoutName(files.image);
  text.insert(text.find('\n') + 1, std::string(kUnsavedLoadoutMark) + name + "\n");
  const int folder = files.folder.fd();
  try {
    FileIdentity earlier;
    switch (UnsavedEntryAt(folder, name, files.image, &earlier)) {
      case UnsavedEntry::kNone:
        CreateFileSafely(folder, name, text, name, NewFileMode());
        return Done(LoadoutWrite::kNew);
      case UnsavedEntry::kKeptEarlier:
        // The file checked, and no other: its name is opened again without
        // following a link and must lead to that same file, and the new one
        // takes the name's place (a link put there is replaced, never
        // followed).
        ReplaceFile(folder, name, text, name, ReplaceRules{WriteInPlace::kNever, &earlier, LinkAtName::kRefuse});
        return Done(LoadoutWrite::kReplaced);
      case UnsavedEntry::kNotYours:
      case UnsavedEntry::kOther: break;
    }
  } catch (const FileError& e) {
    return {LoadoutWrite::kFailed, {}, e};
  }
  return Done(LoadoutWrite::kNotKept);
}

bool UnsavedLoadoutThere(const GameFiles& files) {
  FileStatus st{};
  const std::string name = UnsavedLoadoutName(files.image);
  if (sys::Fstatat(files.folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
  try {
    return UnsavedEntryAt(files.folder.fd(), name, files.image) != UnsavedEntry::kNotYours;
  } catch (const FileError&) {
    return true;
  }
}

std::optional<std::string> UnsavedLoadoutNotYours(const GameFiles& files) {
  const std::string name = UnsavedLoadoutName(files.image);
  std::optional<FileOwner> owner;
  try {
    if (UnsavedEntryAt(files.folder.fd(), name, files.image, nullptr, &owner) == UnsavedEntry::kNotYours && owner)
      return NotYoursNote(name, *owner);
  } catch (const FileError&) {
  }
  return std::nullopt;
}

FileReadReport ReadNamedFile(const std::string& path, const std::string& shown, std::size_t most) {
  try {
    return {FileRead::kRead, ReadWholeFile(AT_FDCWD, path, most), std::nullopt};
  } catch (const FileError& e) {
    if (e.error == kErrorTooLarge) return {FileRead::kTooLarge, {}, std::nullopt};
    return {FileRead::kFailed, {}, FileError(e.error, shown)};
  }
}

}  // namespace koredit
