// An open file as a value: its descriptor and the name its caller knows it
// by, closed when the value goes, on every path out of a scope, so that no
// error path leaves a descriptor (and a lock) behind. A failure of that
// close goes unsaid; where it matters (the last bytes written to a device),
// Close() closes it now and says so.
#pragma once

#include <string>
#include <utility>

#include "fileio/file_error.h"
#include "fileio/native_types.h"

namespace koredit {

class File {
 public:
  // No file.
  File() = default;
  // Takes fd, which it closes; a negative fd is no file.
  File(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  // The file moved from holds nothing and closes nothing.
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }

  // Closes the file now. Throws FileError naming it when the close fails
  // (but for an interruption, after which the descriptor is gone all the
  // same); the file is closed either way.
  void Close();
  // Hands the descriptor to a call that closes it itself (the rename over
  // a file held open); the value holds nothing after.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
  std::string name_;
};

// Opens path within folder (AT_FDCWD for the current one) with flags plus
// O_CLOEXEC and O_NONBLOCK (so that a FIFO of that name cannot hang the
// open), again when interrupted; the file is known by name. An open that
// fails gives no file, with errno set.
File OpenFile(int folder, const std::string& path, int flags, std::string name);

// The status of the open file: a failed fstat throws its error.
FileStatus StatusOf(const File& file);

}  // namespace koredit
