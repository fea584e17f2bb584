// Writing a whole file so that it holds its old bytes or its new ones,
// never a mix: the new bytes go to a temporary file beside it, flushed and
// given its mode (the old file's, and owner where possible), which is
// renamed into place; then the folder is flushed. In a replacement a
// symbolic link is kept and the file it leads to is replaced.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace koredit {

enum class WhenFolderRefuses {
  kFail,
  // Write over the old bytes, padded with zero bytes to the old length, and
  // only once that is flushed cut the file to its new length: for a file
  // whose reader skips zero bytes, a power cut leaves the old file or the
  // new one (if the disk keeps one write whole). A failure on the way puts
  // the old bytes back.
  kWriteInPlace,
};

// Throws FileError naming the file by name; on failure the old file is
// whole and no temporary file is left.
void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& name,
                 WhenFolderRefuses whenRefused = WhenFolderRefuses::kFail);

// Makes the new file path with mode; it is never put over a file that is
// there already (EEXIST), where the file system can promise that. Throws
// FileError naming the file by name; on failure no file is left.
void CreateFileSafely(const std::string& path, std::string_view bytes, const std::string& name, mode_t mode);

}  // namespace koredit
