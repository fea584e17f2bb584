#include "fileio/link_rule.h"

#include <cerrno>

#include "fileio/file_error.h"
#include "fileio/file_owner.h"
#include "fileio/system_calls.h"

namespace koredit {
namespace {

constexpr char kFolderName[] = "the game folder";

// What the link open as link (the link itself) leads to, as it says.
std::string LinkText(const File& link, const std::string& name) {
  std::string text(4096, '\0');
  const ssize_t n = sys::ReadLinkOf(link.fd(), text.data(), text.size(), name);
  if (n < 0) throw FileError(errno, name);
  if (n == 0 || static_cast<std::size_t>(n) >= text.size()) throw FileError(ENAMETOOLONG, name);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

FileOwner OwnerOfFolder(int folder) {
  if (folder != AT_FDCWD) return FileOwner::OfOpenFile(folder, kFolderName);
  const File here = OpenFile(AT_FDCWD, ".", O_PATH | O_DIRECTORY, kFolderName);
  if (!here.IsOpen()) throw FileError(errno, kFolderName);
  return FileOwner::OfOpenFile(here.fd(), kFolderName);
}

bool IsLink(const File& file) { return S_ISLNK(StatusOf(file).st_mode); }

// result, once done is closed, with errno as result's open left it.
File AfterClosing(File result, File& done) {
  const int err = errno;
  done = File{};
  errno = err;
  return result;
}

LinkAtGameName JudgeLink(const File& link, const std::string& name) {
  LinkAtGameName judged;
  judged.isLink = true;
  const FileOwner owner = FileOwner::OfOpenFile(link.fd(), name);
  judged.target = LinkText(link, name);
  const FileOwner user = FileOwner::OfProcess();
  if (owner != user)
    judged.refusal = FileError(kErrorForeignLink, name,
                               name + " is a symbolic link to " + judged.target + ", owned by " + owner.Printable() +
                                   ": koredit follows a link in the game folder only when it is owned by " +
                                   user.Printable());
  return judged;
}

}  // namespace

LinkAtGameName LinkAt(int folder, const std::string& base, const std::string& name) {
  const File link = OpenFile(folder, base, O_PATH | O_NOFOLLOW, name);
  if (!link.IsOpen()) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    throw FileError(errno, name);
  }
  if (!IsLink(link)) return {};
  return JudgeLink(link, name);
}

File OpenLinkTarget(int folder, const LinkAtGameName& link, int flags, const std::string& name) {
  // The link's own text, from the folder it lies in: what the system would
  // follow, with nothing looked up again at the name.
  File through = OpenFile(folder, link.target, flags | O_NOFOLLOW, name);
  if ((!through.IsOpen() && errno == ELOOP) || (through.IsOpen() && (flags & O_PATH) != 0 && IsLink(through)))
    throw FileError(kErrorForeignLink, name,
                    name + " is a symbolic link to " + link.target + ", itself a link: koredit follows one link only");
  return through;
}

File OpenByGameFolderRule(int folder, const std::string& base, int flags, const std::string& name, bool* throughLink) {
  if (throughLink != nullptr) *throughLink = false;
  File file = OpenFile(folder, base, flags | O_NOFOLLOW, name);
  // Opened only to name it, a link is opened as itself.
  const bool linkItself = file.IsOpen() && (flags & O_PATH) != 0 && IsLink(file);
  if ((file.IsOpen() && !linkItself) || (flags & O_NOFOLLOW) != 0) return file;
  if (!file.IsOpen() && errno != ELOOP) return file;
  File link = linkItself ? std::move(file) : OpenFile(folder, base, O_PATH | O_NOFOLLOW, name);
  if (!link.IsOpen()) return link;
  // No longer a link: the name is opened as the file it is now.
  if (!IsLink(link)) return AfterClosing(OpenFile(folder, base, flags | O_NOFOLLOW, name), link);
  const LinkAtGameName judged = JudgeLink(link, name);
  if (judged.refusal) throw *judged.refusal;
  File through = OpenLinkTarget(folder, judged, flags, name);
  if (throughLink != nullptr) *throughLink = through.IsOpen();
  return AfterClosing(std::move(through), link);
}

void CheckSecondLinks(int folder, int fd, const FileStatus& st, const std::string& name) {
  if (st.st_nlink <= 1) return;
  const FileOwner user = FileOwner::OfProcess();
  const FileOwner file = FileOwner::OfOpenFile(fd, name);
  const FileOwner folderOwner = OwnerOfFolder(folder);
  if (file == user && folderOwner == user) return;
  throw FileError(kErrorForeignLink, name,
                  name + " is a second link of a file (" + std::to_string(st.st_nlink) + " links) owned by " +
                      file.Printable() + ", in a folder owned by " + folderOwner.Printable() +
                      ": koredit writes a file of several links only when it and its folder are owned by " +
                      user.Printable());
}

void CheckByGameFolderRule(int folder, const std::string& base, const std::string& name) {
  FileStatus st{};
  if (sys::Fstatat(folder, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // What cannot be looked at cannot be let be.
    if (errno == ENOENT) return;
    throw FileError(errno, name);
  }
  if (S_ISLNK(st.st_mode)) {
    // A link of the user's that leads nowhere is let be: nothing is written
    // through it.
    const File through = OpenByGameFolderRule(folder, base, O_PATH, name);
    if (!through.IsOpen() && errno != ENOENT) throw FileError(errno, name);
    return;
  }
  if (!S_ISREG(st.st_mode) || st.st_nlink <= 1) return;
  const File file = OpenFile(folder, base, O_PATH | O_NOFOLLOW, name);
  if (!file.IsOpen()) {
    if (errno == ENOENT) return;
    throw FileError(errno, name);
  }
  CheckSecondLinks(folder, file.fd(), StatusOf(file), name);
}

}  // namespace koredit
