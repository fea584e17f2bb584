// The folder a run works in, opened once so that every later file call
// names its files within that same folder whatever becomes of its path,
// and which file a name leads to (its device and inode), so that a save can
// tell the file koredit read from one put in its place since.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fileio/file.h"
#include "fileio/file_error.h"
#include "fileio/native_types.h"

namespace koredit {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const FileStatus& st);

// An open folder, closed with its owner; the empty one is the current
// folder (AT_FDCWD), which needs no closing.
class Folder {
 public:
  Folder() = default;
  explicit Folder(File file) : file_(std::move(file)) {}

  int fd() const { return file_.IsOpen() ? file_.fd() : AT_FDCWD; }

 private:
  File file_;
};

// Opens path (within folder) as a folder: for reading where it may be read,
// else only for naming the files in it. Throws FileError naming it by name.
Folder OpenFolder(int folder, const std::string& path, const std::string& name);

// The names of the entries of folder (an open folder, or AT_FDCWD), "." and
// ".." among them; nullopt when it may not be read. Throws FileError naming
// it by name when the listing fails otherwise.
std::optional<std::vector<std::string>> FolderEntries(int folder, const std::string& name);

// The failure of a save whose name leads to another file than the one
// koredit opened by it ("WEAP.DB changed since koredit started: ...").
FileError ChangedSinceStart(const std::string& name, bool nowALink);

// Throws unless path within folder, its links followed, leads to file: the
// FileError of the look-up when it leads nowhere, ChangedSinceStart when it
// leads to another file.
void CheckLeadsTo(int folder, const std::string& path, const FileIdentity& file, const std::string& name);

}  // namespace koredit
