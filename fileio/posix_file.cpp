/*
 * Opens, reads, writes and flushes files, turning the partial or interrupted results of single
 * system calls into whole ones. ReadWholeFile checks the file through StatRegularFile before it
 * reads; ReadAt, WriteAt and WriteAll loop on a count of bytes done. Failures throw a FileError,
 * except in OpenWithoutBlocking, which returns -1, and SyncFolder, which reports none.
 */
#include "fileio/posix_file.h"

#include <cerrno>

#include "fileio/system_calls.h"

namespace koredit {

int OpenWithoutBlocking(const std::string& path, int flags) { return OpenWithoutBlocking(AT_FDCWD, path, flags); }

int OpenWithoutBlocking(int folder, const std::string& path, int flags) {
  int fd;
  do {
    fd = sys::Openat(folder, path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

FileStatus StatRegularFile(const File& file) {
  FileStatus st{};
  // Asks the open descriptor, not the name, so that the answer is about the very file that was
  // opened.
  if (sys::Fstat(file.fd(), &st, file.name()) != 0) throw FileError(errno, file.name());
  if (!S_ISREG(st.st_mode)) throw FileError(S_ISDIR(st.st_mode) ? EISDIR : kErrorNotRegular, file.name());
  return st;
}

std::string ReadWholeFile(const std::string& path) { return ReadWholeFile(AT_FDCWD, path); }

std::string ReadWholeFile(int folder, const std::string& path, std::size_t limit, FileStatus* status) {
  const File file = OpenFile(folder, path, O_RDONLY, path);
  if (!file.IsOpen()) throw FileError(errno, path);
  const FileStatus st = StatRegularFile(file);
  if (status != nullptr) *status = st;
  if (static_cast<std::uint64_t>(st.st_size) > limit) throw FileError(kErrorTooLarge, path);
  std::string data;
  char buffer[65536];
  // Ends at a read of 0 bytes, not at st_size, so a file that changed length since the status is
  // read to its present end.
  for (;;) {
    const ssize_t n = sys::Read(file.fd(), buffer, sizeof buffer, path);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError(errno, path);
    if (n == 0) return data;
    // A file that grows while it is read is held to the limit all the same.
    if (data.size() + static_cast<std::size_t>(n) > limit) throw FileError(kErrorTooLarge, path);
    data.append(buffer, static_cast<std::size_t>(n));
  }
}

std::size_t ReadAt(int fd, void* buffer, std::size_t size, std::int64_t offset, const std::string& name) {
  std::size_t done = 0;
  auto* out = static_cast<unsigned char*>(buffer);
  while (done < size) {
    // One call may give fewer bytes than asked: with size 100 and 60 read, the next call asks for
    // 40 at offset + 60.
    const ssize_t n = sys::Pread(fd, out + done, size - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)), name);
    if (n < 0 && errno == EINTR) continue;
    // A descriptor not open for reading fails with EBADF, which is reported as a lack of
    // permission.
    if (n < 0) throw FileError(errno == EBADF ? EACCES : errno, name);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void WriteAt(int fd, const void* buffer, std::size_t size, std::int64_t offset, const std::string& name) {
  std::size_t done = 0;
  const auto* in = static_cast<const unsigned char*>(buffer);
  while (done < size) {
    const ssize_t n = sys::Pwrite(fd, in + done, size - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)), name);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError(errno == EBADF ? EACCES : errno, name);
    // Zero bytes stored would otherwise repeat the same call without end.
    if (n == 0) throw FileError(kErrorShortWrite, name);
    done += static_cast<std::size_t>(n);
  }
}

void WriteAll(int fd, const void* buffer, std::size_t size, const std::string& name) {
  std::size_t done = 0;
  const auto* in = static_cast<const unsigned char*>(buffer);
  while (done < size) {
    // Unlike in WriteAt, only the buffer is moved here; the file position advances with each
    // write.
    const ssize_t n = sys::Write(fd, in + done, size - done, name);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError(errno == EBADF ? EACCES : errno, name);
    if (n == 0) throw FileError(kErrorShortWrite, name);
    done += static_cast<std::size_t>(n);
  }
}

void SyncFile(int fd, const std::string& name) {
  while (sys::Fsync(fd, name) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) return;  // a file system that cannot sync
    throw FileError(errno, name);
  }
}

void SyncFolder(int folder) {
  File current;
  // AT_FDCWD is a marker and no open descriptor, so the current folder is opened to have something
  // to flush; current holds it until the function returns.
  if (folder == AT_FDCWD) current = File(sys::Openat(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), ".");
  const int fd = folder == AT_FDCWD ? current.fd() : folder;
  if (fd < 0) return;
  while (sys::Fsync(fd, ".") != 0 && errno == EINTR) {
  }
}

}  // namespace koredit
