#include "game/game_files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <optional>

#include "base/text.h"
#include "fileio/file_error.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"

namespace koredit {
namespace {

constexpr char kFolderName[] = "the game folder";

// The names in the folder; nullopt when it may not be read.
std::optional<std::vector<std::string>> ListFolder(int fd) {
  DIR* folder = sys::Opendirat(fd);
  if (folder == nullptr) {
    if (errno == EACCES) return std::nullopt;
    throw FileError(errno, kFolderName);
  }
  std::vector<std::string> names;
  for (;;) {
    const dirent* entry = sys::Readdir(folder, ".");
    if (entry == nullptr) {
      const int err = errno;
      sys::Closedir(folder);
      if (err != 0) throw FileError(err, kFolderName);
      return names;
    }
    names.emplace_back(entry->d_name);
  }
}

}  // namespace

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

GameFiles FindGameFiles() {
  GameFiles files;
  files.folder = OpenFolder(AT_FDCWD, ".", kFolderName);
  const std::optional<std::vector<std::string>> entries = ListFolder(files.folder.fd());
  if (!entries) return files;
  files.image = FindDosName(*entries, files.image);
  files.database = FindDosName(*entries, files.database);
  files.readme = FindDosName(*entries, files.readme);
  for (const std::string& entry : *entries) {
    for (const std::string& of : {files.database, files.image, files.image + ".orig"}) {
      if (IsTemporaryFileOf(entry, of)) files.leftovers.push_back(entry);
    }
  }
  return files;
}

void RemoveLeftovers(const GameFiles& files) {
  for (const std::string& entry : files.leftovers) RemoveOwnTemporaryFile(files.folder.fd(), entry);
}

std::string InstalledHelpTextFor(const std::string& programPath) {
  const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
#if defined(KOREDIT_BUILD_DIR) && defined(KOREDIT_SOURCE_HELP_TEXT)
  if (folder == KOREDIT_BUILD_DIR) return KOREDIT_SOURCE_HELP_TEXT;
#endif
  return (folder.parent_path() / "share" / "koredit" / kReadmeFileName).string();
}

std::string InstalledHelpText() {
  std::string program(4096, '\0');
  const ssize_t n = sys::Readlinkat(AT_FDCWD, "/proc/self/exe", program.data(), program.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= program.size()) return {};
  program.resize(static_cast<std::size_t>(n));
  return InstalledHelpTextFor(program);
}

}  // namespace koredit
