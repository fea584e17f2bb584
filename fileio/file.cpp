/*
 * Keeps one File value at a time in charge of a descriptor; -1 marks a value that holds none and
 * has nothing to close.
 */
#include "fileio/file.h"

#include <cerrno>
#include <utility>

#include "fileio/posix_file.h"
#include "fileio/system_calls.h"

namespace koredit {

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) sys::Close(fd_, name_);
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) sys::Close(fd_, name_);
}

void File::Close() {
  if (fd_ < 0) return;
  // The descriptor is given up before the close, so that after a throw the destructor does not
  // close the same number again, which another open may hold by then.
  const int fd = std::exchange(fd_, -1);
  if (sys::Close(fd, name_) != 0 && errno != EINTR) throw FileError(errno, name_);
}

File OpenFile(int folder, const std::string& path, int flags, std::string name) {
  return File(OpenWithoutBlocking(folder, path, flags), std::move(name));
}

FileStatus StatusOf(const File& file) {
  FileStatus st{};
  if (sys::Fstat(file.fd(), &st, file.name()) != 0) throw FileError(errno, file.name());
  return st;
}

}  // namespace koredit
