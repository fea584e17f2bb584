#include "fileio/failure_text.h"

#include <cerrno>
#include <cstring>

#include "base/text.h"
#include "fileio/native_types.h"
#include "fileio/windows_errors.h"

namespace koredit {
namespace {

// What the system said, where the program's words alone would hide it: an
// access error, a busy file, a quota or a size limit taken for a full disk.
std::string Cause(int errorNumber) {
  switch (errorNumber) {
    case kErrorNotRegular:
      return " (not a regular file)";
    case kErrorSymbolicLink:
      return " (a symbolic link)";
    case kErrorLinkNotReplaced:
      return " (a link leads to it, and its folder takes no new file)";
    case kErrorPseudoFile:
      return " (a file the system makes up, as those of /proc and /sys are)";
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EWOULDBLOCK:
    case ETXTBSY:
    case EDQUOT:
    case EFBIG:
      return " (" + SystemWords(errorNumber) + ")";
    default:
      return {};
  }
}

}  // namespace

std::string SystemWords(int errorNumber) {
  // strerror's wording differs between systems, so it serves only numbers that LinuxErrorWords has
  // no words for.
  const char* words = LinuxErrorWords(errorNumber);
  return words != nullptr ? words : std::strerror(errorNumber);
}

std::string FailureText(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
      return "File not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case kErrorNotRegular:
    case kErrorSymbolicLink:
    case kErrorLinkNotReplaced:
    case kErrorPseudoFile:
      return "Path/File access error";
    case kErrorLockHeld:
    case kErrorNoWritePermission:
    case EWOULDBLOCK:
    case ETXTBSY:
      return "Permission denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case kErrorShortWrite:
      return "Disk full";
    case kErrorReadBackMismatch:
      return "Device I/O error: the saved bytes did not read back";
    default:
      return SystemWords(errorNumber);
  }
}

std::string FailureMessage(const FileError& error) {
  switch (error.error) {
    case kErrorAmbiguousName:
    case kErrorFileChanged:
    case kErrorTooLarge:
    case kErrorNotABackup:
    case kErrorForeignLink:
      return PrintableName(error.what());
    case kErrorLockHeld:
      // The lock says only that some program holds one: anyone who may read
      // the file may take it.
      return PrintableName(error.file) +
             " is locked by another program (another koredit on this folder, or any program holding a lock on it)";
    default:
      return FailureText(error.error) + ": " + PrintableName(error.file) + Cause(error.error);
  }
}

}  // namespace koredit
