/*
 * Opens and lists folders, and checks that a name still leads to a file identified earlier. A file
 * is known by its device and inode, not its path, so CheckLeadsTo notices a file swapped under an
 * unchanged name, while bytes changed in place pass.
 */
#include "fileio/folder.h"

#include <cerrno>
#include <memory>
#include <utility>

#include "fileio/system_calls.h"

namespace koredit {

FileIdentity IdentityOf(const FileStatus& st) { return FileIdentity{st.st_dev, st.st_ino}; }

Folder OpenFolder(int folder, const std::string& path, const std::string& name) {
  int fd = sys::Openat(folder, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be entered but not read still has files to name.
  if (fd < 0 && errno == EACCES) fd = sys::Openat(folder, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw FileError(errno, name);
  return Folder(File(fd, path));
}

std::optional<std::vector<std::string>> FolderEntries(int folder, const std::string& name) {
  const std::unique_ptr<FolderListing, void (*)(FolderListing*)> listing(sys::Opendirat(folder), sys::Closedir);
  if (listing == nullptr) {
    if (errno == EACCES) return std::nullopt;
    throw FileError(errno, name);
  }
  std::vector<std::string> names;
  while (const FolderEntry* entry = sys::Readdir(listing.get(), ".")) names.emplace_back(entry->d_name);
  // A null entry ends the loop at the end of the folder and on a failure alike; errno tells them
  // apart, so a listing cut short throws instead of passing for a whole one.
  if (errno != 0) throw FileError(errno, name);
  return names;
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
  // This second look, at the name itself, only picks the wording: if it fails, the message says
  // another file was put there.
  const bool nowALink = sys::Fstatat(folder, path.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
  throw ChangedSinceStart(name, nowALink);
}

}  // namespace koredit
