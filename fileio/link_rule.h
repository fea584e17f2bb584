// The one rule for links at the names koredit writes in and beside the
// game folder: the game file, WEAP.DB, their backups, the unsaved edits,
// the temporary files, a loadout file written there. Such a folder is often
// another user's, or was unpacked from an archive, and a link planted at
// one of those names is followed by the system wherever its own rules let
// it (they guard only sticky folders that everyone may write). So a
// symbolic link there is followed only when it is owned by the user
// koredit runs as, and never on to a second link; and a file of more than
// one link is written only when both it and the folder are that user's.
// An ordinary file of one link is written whoever owns it. Anything else is
// refused (kErrorForeignLink), the reason naming what the name is and
// whose. The rule is written on FileOwner, so that it holds on Windows too.
#pragma once

#include <optional>
#include <string>

#include "fileio/file.h"
#include "fileio/file_error.h"
#include "fileio/native_types.h"

namespace koredit {

// What stands at a name of the game folder when it is a symbolic link: its
// text and the rule's word on it, both of the one link opened.
struct LinkAtGameName {
  bool isLink = false;  // false: no link there (nothing, or a file of its own)
  std::string target;   // the link's text
  // Another user's link: the refusal (kErrorForeignLink) to give a write.
  std::optional<FileError> refusal;
};

// Looks at base in the open folder without following it. Throws FileError
// naming it by name when a link there cannot be looked at.
LinkAtGameName LinkAt(int folder, const std::string& base, const std::string& name);

// Opens, with flags, the file the link leads to: its text, from the folder
// the link lies in, not through a second link (kErrorForeignLink). An open
// that fails gives no file, with errno set.
File OpenLinkTarget(int folder, const LinkAtGameName& link, int flags, const std::string& name);

// Opens base, a name in the open folder, with flags (O_CLOEXEC and
// O_NONBLOCK added): the name itself, never following a link; where it is
// a symbolic link of the user's, the file it leads to, found from the
// link's own text read through the link opened (so that the name is looked
// up once), but not through a second link. throughLink, when given, tells
// which. An open that fails gives no file, with errno set (ELOOP for a
// link where flags hold O_NOFOLLOW). Throws FileError (kErrorForeignLink)
// for another user's link, or a link to a link, naming the file by name.
File OpenByGameFolderRule(int folder, const std::string& base, int flags, const std::string& name,
                          bool* throughLink = nullptr);

// Throws FileError (kErrorForeignLink) when the open file of status st,
// found at a name of folder (not through a link), has more than one link
// and it or the folder is not the user's.
void CheckSecondLinks(int folder, int fd, const FileStatus& st, const std::string& name);

// The rule on what stands at base in folder now, looked at by name only
// (nothing there passes; a name that cannot be looked at throws its
// FileError): for saying early what a save or a restore will refuse,
// before any file is written; the opens above are what hold it.
void CheckByGameFolderRule(int folder, const std::string& base, const std::string& name);

}  // namespace koredit
