// Thin, checked wrappers over the system's file calls: whole reads and writes
// that retry on interruption and report a short write, and the error raised
// as a FileError naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fileio/file.h"
#include "fileio/file_error.h"
#include "fileio/native_types.h"

namespace koredit {

// Opens path with flags plus O_CLOEXEC and O_NONBLOCK (so that a FIFO of
// that name cannot hang the open), again when interrupted. Returns -1 with
// errno set.
int OpenWithoutBlocking(const std::string& path, int flags);
// The same within folder (AT_FDCWD for the current one).
int OpenWithoutBlocking(int folder, const std::string& path, int flags);
// The status of file, which must be a regular file: a failed fstat raises
// its error, a folder EISDIR, anything else kErrorNotRegular.
FileStatus StatRegularFile(const File& file);
constexpr std::size_t kNoSizeLimit = static_cast<std::size_t>(-1);

// Reads the whole file; throws FileError.
std::string ReadWholeFile(const std::string& path);
// Reads the whole file path within folder, and gives its status; a file
// longer than limit bytes is refused (kErrorTooLarge) without being read.
// Throws FileError naming the file by path.
std::string ReadWholeFile(int folder, const std::string& path, std::size_t limit = kNoSizeLimit,
                          FileStatus* status = nullptr);
// Reads up to size bytes at offset; returns how many were read (fewer at the
// end of the file). Throws FileError on failure.
std::size_t ReadAt(int fd, void* buffer, std::size_t size, std::int64_t offset, const std::string& name);
// Writes all size bytes at offset; throws FileError (a write that stores no
// byte is a full disk).
void WriteAt(int fd, const void* buffer, std::size_t size, std::int64_t offset, const std::string& name);
// Writes all bytes at the current position; throws FileError.
void WriteAll(int fd, const void* buffer, std::size_t size, const std::string& name);
void SyncFile(int fd, const std::string& name);
// Flushes the names in folder (an open folder, or AT_FDCWD), once a file
// there was made or renamed. A folder that cannot be opened or flushed (one
// opened only to name files in cannot) is passed over: the change it follows
// is already done.
void SyncFolder(int folder);

}  // namespace koredit
