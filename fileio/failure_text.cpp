#include "fileio/failure_text.h"

#include <cerrno>
#include <cstring>

namespace koredit {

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
      return "Path/File access error";
    case kErrorLockHeld:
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
      return std::strerror(errorNumber);
  }
}

std::string FailureMessage(const FileError& error) {
  if (error.error == kErrorAmbiguousName) return error.what();
  return FailureText(error.error) + ": " + error.file;
}

}  // namespace koredit
