/*
 * Owns the descriptor of an opened folder and checks that a name in it still leads to the expected
 * file. Files are compared by device and inode, so a rename or a second path to the same file
 * makes no difference.
 */
#include "fileio/folder.h"

#include <cerrno>
#include <utility>

#include "fileio/system_calls.h"

namespace koredit {

FileIdentity IdentityOf(const FileStatus& st) { return FileIdentity{st.st_dev, st.st_ino}; }

// The source is left with AT_FDCWD, which is negative, so its destructor closes nothing and the
// descriptor has one owner.
Folder::Folder(Folder&& other) noexcept
    : fd_(std::exchange(other.fd_, AT_FDCWD)), name_(std::move(other.name_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) sys::Close(fd_, name_);
    fd_ = std::exchange(other.fd_, AT_FDCWD);
    name_ = std::move(other.name_);
  }
  return *this;
}

Folder::~Folder() {
  if (fd_ >= 0) sys::Close(fd_, name_);
}

Folder OpenFolder(int folder, const std::string& path, const std::string& name) {
  int fd = sys::Openat(folder, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be entered but not read still has files to name.
  if (fd < 0 && errno == EACCES) fd = sys::Openat(folder, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // After a second attempt errno is that of the O_PATH open, not the first EACCES.
  if (fd < 0) throw FileError(errno, name);
  return Folder(fd, path);
}

FileError ChangedSinceStart(const std::string& name, bool nowALink) {
  return FileError(kErrorFileChanged, name,
                   name + " changed since koredit started: " +
                       (nowALink ? "it is now a link to another file" : "another file was put in its place"));
}

void CheckLeadsTo(int folder, const std::string& path, const FileIdentity& file, const std::string& name) {
  FileStatus st{};
  if (sys::Fstatat(folder, path.c_str(), &st, 0) != 0) throw FileError(errno, name);
  if (IdentityOf(st) == file) return;
  FileStatus link{};
  // This second look, at the link itself, only chooses the wording; if it fails, the error says
  // another file was put in place.
  const bool nowALink = sys::Fstatat(folder, path.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
  throw ChangedSinceStart(name, nowALink);
}

}  // namespace koredit
