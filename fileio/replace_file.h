// Replacing a whole file so that it holds its old bytes or its new ones,
// never a mix: the new bytes go to a temporary file beside it, flushed and
// given the old file's mode (and owner where possible), which is renamed
// over it; then the folder is flushed. A symbolic link is kept and the file
// it leads to is replaced.
#pragma once

#include <string>
#include <string_view>

namespace koredit {

enum class WhenFolderRefuses {
  kFail,
  // Write over the old bytes and cut the file to its new length; a failure
  // on the way puts the old bytes back, but a crash half-way leaves a mix.
  kWriteInPlace,
};

// Throws FileError naming the file by name; on failure the old file is
// whole and no temporary file is left.
void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& name,
                 WhenFolderRefuses whenRefused = WhenFolderRefuses::kFail);

}  // namespace koredit
