// The error a failed file operation raises: the system's error number and the
// file it concerns. Screens turn it into the program's failure message.
#pragma once

#include <stdexcept>
#include <string>

namespace koredit {

struct FileError : std::runtime_error {
  FileError(int errorNumber, std::string fileName, const std::string& what = {})
      : std::runtime_error(what.empty() ? fileName : what), error(errorNumber), file(std::move(fileName)) {}
  int error;         // errno, or one of the program's own codes below
  std::string file;  // the name the user knows the file by
};

// Program-specific failure codes, beyond errno's range.
constexpr int kErrorLockHeld = 100001;       // another program holds the file's lock
constexpr int kErrorNotRegular = 100002;     // a FIFO, a device, a folder
constexpr int kErrorReadBackMismatch = 100003;  // saved bytes did not read back
constexpr int kErrorShortWrite = 100004;     // a write stored fewer bytes
// Several files of the folder answer to the name without regard to case;
// what() says which.
constexpr int kErrorAmbiguousName = 100005;
// The name leads to another file than the one koredit opened by it; what()
// says so.
constexpr int kErrorFileChanged = 100006;
// The file is larger than koredit reads; what() names the limit.
constexpr int kErrorTooLarge = 100007;
// The user may not write the file, which is therefore not replaced.
constexpr int kErrorNoWritePermission = 100008;
// A symbolic link where koredit follows none.
constexpr int kErrorSymbolicLink = 100009;
// A link leads to the file, which could neither be replaced beside it nor
// written over in place.
constexpr int kErrorLinkNotReplaced = 100010;
// The file of a backup's name is not the original; what() says why.
constexpr int kErrorNotABackup = 100011;
// A name of the game folder is a link koredit does not write through (of
// another user, to a second link, a second link of a file in another
// user's folder); what() says what it is and whose.
constexpr int kErrorForeignLink = 100012;
// A file of a file system the system makes up (/proc, /sys): no loadout
// file goes there.
constexpr int kErrorPseudoFile = 100013;

}  // namespace koredit
