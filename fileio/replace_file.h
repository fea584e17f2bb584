// Writing a whole file so that it holds its old bytes or its new ones,
// never a mix: the new bytes go to a temporary file beside it, which is
// given the old file's mode (never its set-user-ID, set-group-ID or sticky
// bit), its owner and group where they can be given and its extended
// attributes (its ACL among them), flushed and renamed into place; then the
// folder is flushed. A symbolic link is kept and the file it leads to is
// replaced; a link that leads nowhere is never followed to make a file. A
// file the user may not write is not replaced. The temporary files are
// named after the file, with ".koredit-" and six letters or digits added.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "fileio/folder.h"

namespace koredit {

enum class WriteInPlace {
  kNever,
  // Write over the old bytes, and cut the file to its new length, where a
  // new file could not take the old one's place whole: the folder refuses
  // new files, the file has more than one link (the others would keep the
  // old bytes), or its owner and group cannot both be given to a new file.
  // The new bytes go over the old ones in one write, padded with zero bytes
  // to the old length, and only once they are flushed is the file cut: for a
  // file whose reader skips zero bytes, a power cut leaves the old file or
  // the new one (on a disk that keeps one write whole). A failure on the way
  // puts the old bytes back.
  kWhenNeeded,
};

struct ReplaceRules {
  WriteInPlace inPlace = WriteInPlace::kNever;
  // The file the name must still lead to, where it leads to one, as it did
  // when koredit read it; nullptr for any file. A name that leads nowhere
  // (and is no link) gets a new file either way.
  const FileIdentity* mustBe = nullptr;
};

// Replaces path within folder (AT_FDCWD for the current folder) with bytes
// and returns the file the name leads to now. Throws FileError naming the
// file by name: kErrorNoWritePermission for a file the user may not write
// (for the superuser, one without any write bit), ChangedSinceStart when it
// is not rules.mustBe; on failure the old file is whole and no temporary
// file is left.
FileIdentity ReplaceFile(int folder, const std::string& path, std::string_view bytes, const std::string& name,
                         const ReplaceRules& rules = {});

// Makes the new file path within folder with mode (less the set-ID and
// sticky bits); it is never put over a file that is there already (EEXIST),
// where the file system can promise that. Throws FileError naming the file
// by name; on failure no file is left.
void CreateFileSafely(int folder, const std::string& path, std::string_view bytes, const std::string& name,
                      mode_t mode);

// Whether entry is the name of a temporary file made beside the file named
// of ("WEAP.DB.koredit-Xy12ab" beside "WEAP.DB").
bool IsTemporaryFileOf(std::string_view entry, std::string_view of);
// Removes entry from folder when it is a regular file owned by the user;
// anything else, or a failure, leaves it.
void RemoveOwnTemporaryFile(int folder, const std::string& entry);

}  // namespace koredit
