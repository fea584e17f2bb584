// Writing a whole file so that it holds its old bytes or its new ones,
// never a mix: the new bytes go to a temporary file beside it, which is
// given what the old file has (its mode, never its set-user-ID,
// set-group-ID or sticky bit; its owner and group where they can be given;
// on Linux its extended attributes, its ACL among them; on Windows its
// attributes and DACL), flushed and renamed into place; then the folder is
// flushed. No name is followed by hand: the name itself is opened
// without following a link; a link there is refused, or followed by the
// system under its own rules (so that a link another user planted in a
// shared folder is not written through where the system forbids it), and
// the file it leads to is replaced beside it, or written over in place
// where that folder refuses new files. A link that leads nowhere is never
// followed to make a file. A file the user may not write is not replaced.
// Every temporary file is ".koredit-tmp-" and six letters or digits, in the
// folder of the file it stands for, and locked while it is open; the
// clean-up removes only unlocked ones of that exact form that are the
// user's own regular files.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/file_owner.h"
#include "fileio/folder.h"
#include "fileio/native_types.h"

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

enum class LinkAtName {
  kFollow,  // the system follows it, under its link rules
  // A name of the game folder: links are taken by its rule (link_rule.h),
  // and refused by it with kErrorForeignLink.
  kGameFolderRule,
};

struct ReplaceRules {
  WriteInPlace inPlace = WriteInPlace::kNever;
  // The file the name must still lead to, where it leads to one, as it did
  // when koredit read it; nullptr for any file. A name that leads nowhere
  // (and is no link) gets a new file either way.
  const FileIdentity* mustBe = nullptr;
  LinkAtName link = LinkAtName::kFollow;
  // The open file the caller holds of the file replaced (the game file,
  // open and locked), or nullptr. It is handed over, taken from the caller:
  // closed by the time ReplaceFile returns or throws, by the rename that
  // puts the new file in place where there is one (on Linux just after it;
  // on Windows, which replaces no open file, just before it where NTFS
  // cannot rename as POSIX does).
  File* held = nullptr;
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
// sticky bits); or, when like is an open file that the new one is a copy
// of (a backup of its original), with what a replacement keeps of it (its
// mode, its owner and group where they can be given, on Linux its extended
// attributes) and its modification time, where the file system lets it.
// It is never put over a file that is there already (EEXIST), where the
// file system can promise that. Throws FileError naming the file by name;
// on failure no file is left.
void CreateFileSafely(int folder, const std::string& path, std::string_view bytes, const std::string& name,
                      mode_t mode, int like = -1);

// Whether entry is the name of one of koredit's temporary files
// (".koredit-tmp-Xy12ab").
bool IsTemporaryFileName(std::string_view entry);
// koredit's temporary files in folder, by name; none when it cannot be read.
std::vector<std::string> TemporaryFilesIn(int folder);

// Given a leftover, open and locked (fd), before it is removed: true when
// the taker made use of it (renamed it to a name of its own), so that it
// is not removed.
using LeftoverTaker = std::function<bool(int fd, const std::string& entry)>;
// Whose leftovers are koredit's own: by default the user's it runs as.
using LeftoverOwners = std::function<bool(const FileOwner& owner)>;
// Removes entry from folder when it is a leftover: of the temporary files'
// exact form, a regular file of one link owned by the user (or by an owner
// ownOwner takes), and not locked by the koredit writing it (where no lock
// can be tried, older than ten minutes). Anything else, or a failure,
// leaves it.
void RemoveLeftoverTemporaryFile(int folder, const std::string& entry, const LeftoverTaker& take,
                                 const LeftoverOwners& ownOwner = {});
// The same for every temporary file in folder.
void RemoveLeftoverTemporaryFiles(int folder);

}  // namespace koredit
