#include "game/loadout_files.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "fileio/file.h"
#include "fileio/file_owner.h"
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

// A name taken meanwhile by another is passed over for the next; so many
// names at most are tried.
constexpr int kMostKeepTries = 100;
// The most of the game folder's own name a state folder's name keeps.
constexpr std::size_t kMostFolderNameBytes = 64;
// Free names in a row after which no more kept edits are looked for.
constexpr int kProbedGap = 16;

bool IsSeparator(char c) {
#ifdef _WIN32
  if (c == '\\') return true;
#endif
  return c == '/';
}

// Makes every folder of path that is missing, for the user alone.
void MakeFolders(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && !IsSeparator(path[at])) continue;
    const std::string prefix = path.substr(0, at);
    if (prefix.empty() || IsSeparator(prefix.back()) || (prefix.size() == 2 && prefix[1] == ':')) continue;
    FileStatus st{};
    if (sys::Fstatat(AT_FDCWD, prefix.c_str(), &st, 0) == 0) {
      if (!S_ISDIR(st.st_mode)) throw FileError(ENOTDIR, prefix);
      continue;
    }
    if (sys::Mkdirat(AT_FDCWD, prefix.c_str(), 0700) != 0 && errno != EEXIST) throw FileError(errno, prefix);
  }
}

// The state folder, made when missing; one that is not the user's own is
// not written into.
Folder OpenStateFolder(const std::string& path) {
  MakeFolders(path);
  Folder folder = OpenFolder(AT_FDCWD, path, path);
  if (!(FileOwner::OfOpenFile(folder.fd(), path) == FileOwner::OfProcess())) throw FileError(EACCES, path);
  return folder;
}

std::string MarkedAsKept(std::string text, const std::string& name) {
  text.insert(text.find('\n') + 1, std::string(kUnsavedLoadoutMark) + name + "\n");
  return text;
}

// The kept edits of stem in folder, one a name koredit kept, their
// identities and times read without following a link. The names are looked
// up one by one, as keeps take the first free one, until kProbedGap in a
// row are free: the game folder is listed once, at start-up, and a failure
// to list it is a failure of the run. Another user's file at such a name
// is left alone, and said in notYours when given.
void FindKeptIn(int folder, const std::string& stem, const std::string& stateFolder, std::vector<KeptEdits>& found,
                std::vector<std::string>* notYours) {
  for (int number = 0, free = 0; free < kProbedGap; ++number) {
    const std::string entry = UnsavedLoadoutName(stem, number);
    FileStatus there{};
    if (sys::Fstatat(folder, entry.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
      ++free;
      continue;
    }
    free = 0;
    const bool inState = !stateFolder.empty();
    const std::string path = inState ? JoinPath(stateFolder, entry) : entry;
    FileIdentity identity;
    std::optional<FileOwner> theirs;
    if (!KeptByKoredit(folder, entry, stem, &identity, &theirs)) {
      if (theirs && notYours != nullptr) notYours->push_back(NotYoursNote(path, *theirs));
      continue;
    }
    found.push_back(KeptEdits{entry, path, inState, identity, static_cast<std::int64_t>(there.st_mtime)});
  }
}

// Makes text the first free file of kept edits of stem in folder, shown
// under its full path when it is in the state folder.
KeptEdits KeepIn(int folder, const std::string& stem, const std::string& text, const std::string& stateFolder) {
  const bool inState = !stateFolder.empty();
  for (int number = 0, tries = 0; tries < kMostKeepTries; ++tries) {
    const std::string name = FreeUnsavedLoadoutName(folder, stem, number);
    const std::string shown = inState ? JoinPath(stateFolder, name) : name;
    try {
      CreateFileSafely(folder, name, MarkedAsKept(text, name), shown, inState ? 0600 : NewFileMode());
    } catch (const FileError& e) {
      if (e.error != EEXIST) throw;
      number = *UnsavedLoadoutNumber(name, stem) + 1;
      continue;
    }
    FileStatus st{};
    if (sys::Fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) throw FileError(errno, shown);
    return KeptEdits{name, shown, inState, IdentityOf(st), static_cast<std::int64_t>(st.st_mtime)};
  }
  throw FileError(EEXIST, UnsavedLoadoutName(stem));
}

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

std::string StateFolderPath() {
  const std::optional<std::string> state = UserStateFolder();
  return state ? JoinPath(*state, "koredit") : std::string();
}

std::string StateFolderStem(const std::string& folderPath, const std::string& imageName) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // FNV-1a over the whole path: two folders of one name never share a
  // file, and the name stays short enough to be typed.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : folderPath) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  std::string stem;
  for (const char c : BaseName(folderPath)) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '.' || byte == '-' || byte == '_' || byte >= 0x80;
    if (plain) {
      stem += c;
    } else {
      stem += '%';
      stem += kHex[byte >> 4];
      stem += kHex[byte & 0xF];
    }
  }
  // A long name keeps its start, cut between two characters.
  if (stem.size() > kMostFolderNameBytes) {
    std::size_t cut = kMostFolderNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  stem += '-';
  for (int shift = 60; shift >= 0; shift -= 4) stem += static_cast<char>(std::tolower(kHex[(hash >> shift) & 0xF]));
  return stem + "." + imageName;
}

std::vector<KeptEdits> KeptEditsFiles(const GameFiles& files, std::vector<std::string>* notYours) {
  std::vector<KeptEdits> found;
  FindKeptIn(files.folder.fd(), files.image, "", found, notYours);
  const std::string state = StateFolderPath();
  if (!state.empty() && !files.folderPath.empty()) {
    try {
      const Folder folder = OpenFolder(AT_FDCWD, state, state);
      FindKeptIn(folder.fd(), StateFolderStem(files.folderPath, files.image), state, found, notYours);
    } catch (const FileError&) {
      // No state folder: nothing kept there.
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const KeptEdits& a, const KeptEdits& b) { return a.modified < b.modified; });
  return found;
}

KeepReport KeepEditsFile(const GameFiles& files, std::string text) {
  KeepReport report;
  try {
    report.kept = KeepIn(files.folder.fd(), files.image, text, "");
    return report;
  } catch (const FileError& e) {
    report.gameFolderRefused = e;
  }
  const std::string state = StateFolderPath();
  if (state.empty() || files.folderPath.empty()) {
    report.failure = report.gameFolderRefused;
    return report;
  }
  try {
    const Folder folder = OpenStateFolder(state);
    report.kept = KeepIn(folder.fd(), StateFolderStem(files.folderPath, files.image), text, state);
  } catch (const FileError& e) {
    report.failure = e;
  }
  return report;
}

std::string KeptEditsPathFrom(const std::string& gameFolder, const KeptEdits& kept) {
  if (kept.inStateFolder || gameFolder.empty()) return kept.path;
  return JoinPath(gameFolder, kept.path);
}

std::string TypedFilePath(const std::string& typed) { return WithHomeFolder(typed); }

std::string NextKeptEditsPath(const GameFiles& files) {
  const int folder = files.folder.fd();
  try {
    if (sys::Faccessat(folder, ".", W_OK) == 0) return FreeUnsavedLoadoutName(folder, files.image);
  } catch (const FileError&) {
  }
  const std::string state = StateFolderPath();
  if (state.empty() || files.folderPath.empty()) return UnsavedLoadoutName(files.image);
  const std::string stem = StateFolderStem(files.folderPath, files.image);
  try {
    const Folder there = OpenFolder(AT_FDCWD, state, state);
    return JoinPath(state, FreeUnsavedLoadoutName(there.fd(), stem));
  } catch (const FileError&) {
    return JoinPath(state, UnsavedLoadoutName(stem));
  }
}

std::optional<std::string> ReadKeptEdits(const GameFiles& files, const KeptEdits& kept) {
  try {
    if (!kept.inStateFolder) return ReadWholeFile(files.folder.fd(), kept.name, kLoadoutFileMostBytes);
    const Folder folder = OpenFolder(AT_FDCWD, DirName(kept.path), kept.path);
    return ReadWholeFile(folder.fd(), kept.name, kLoadoutFileMostBytes);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::vector<KeptEdits> RemoveKeptEditsOnDisk(const GameFiles& files, const std::vector<KeptEdits>& found,
                                             const std::function<bool(std::string_view bytes)>& onDisk) {
  std::vector<KeptEdits> removed;
  for (const KeptEdits& kept : found) {
    const std::optional<std::string> bytes = ReadKeptEdits(files, kept);
    if (!bytes || !onDisk(*bytes)) continue;
    try {
      std::optional<Folder> state;
      if (kept.inStateFolder) state = OpenFolder(AT_FDCWD, DirName(kept.path), kept.path);
      const int folder = state ? state->fd() : files.folder.fd();
      FileStatus st{};
      // Only the file read goes, never one put at its name since.
      if (sys::Fstatat(folder, kept.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || IdentityOf(st) != kept.file) continue;
      if (sys::Unlinkat(folder, kept.name.c_str()) != 0) continue;
      SyncFolder(folder);
      removed.push_back(kept);
    } catch (const FileError&) {
    }
  }
  return removed;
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
