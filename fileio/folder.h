// The folder a run works in, opened once so that every later file call
// names its files within that same folder whatever becomes of its path,
// and which file a name leads to (its device and inode), so that a save can
// tell the file koredit read from one put in its place since.
#pragma once

#include <cstdint>
#include <string>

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
  Folder(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  int fd() const { return fd_; }

 private:
  int fd_ = AT_FDCWD;
  std::string name_;
};

// Opens path (within folder) as a folder: for reading where it may be read,
// else only for naming the files in it. Throws FileError naming it by name.
Folder OpenFolder(int folder, const std::string& path, const std::string& name);

// The failure of a save whose name leads to another file than the one
// koredit opened by it ("WEAP.DB changed since koredit started: ...").
FileError ChangedSinceStart(const std::string& name, bool nowALink);

// Throws unless path within folder, its links followed, leads to file: the
// FileError of the look-up when it leads nowhere, ChangedSinceStart when it
// leads to another file.
void CheckLeadsTo(int folder, const std::string& path, const FileIdentity& file, const std::string& name);

}  // namespace koredit
