/*
 * Two lookups by switch that share no state and call nothing. One folds many Windows codes into a
 * few errno values; the other gives a fixed English text for an errno value. The first has an
 * answer for any input, while the second can give nullptr, so its caller needs other words ready.
 * Each errno value the first returns has a text in the second, and a new one has to be added to
 * both to keep that so.
 */
#include "fileio/windows_errors.h"

#include "fileio/native_types.h"

namespace koredit {
namespace {

// The Windows error codes by their winerror.h names, so that the table
// builds where that header is not.
enum WindowsError : std::uint32_t {
  // The enum is unscoped so that these names convert to the plain number the switch below
  // compares. Two names with one value could not both be case labels there.
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kOutOfMemory = 14,
  kInvalidDrive = 15,
  kNotSameDevice = 17,
  kWriteProtect = 19,
  kNotReady = 21,
  kCrc = 23,
  kSectorNotFound = 27,
  kWriteFault = 29,
  kReadFault = 30,
  kGenFailure = 31,
  kSharingViolation = 32,
  kLockViolation = 33,
  kSharingBufferExceeded = 36,
  kHandleDiskFull = 39,
  kNotSupported = 50,
  kBadNetPath = 53,
  kNetworkAccessDenied = 65,
  kBadNetName = 67,
  kFileExists = 80,
  kCannotMake = 82,
  kInvalidParameter = 87,
  kDriveLocked = 108,
  kBrokenPipe = 109,
  kDiskFull = 112,
  kInvalidName = 123,
  kNegativeSeek = 131,
  kDirNotEmpty = 145,
  kBadPathName = 161,
  kLockFailed = 167,
  kAlreadyExists = 183,
  kFilenameExcedRange = 206,
  kFileTooLarge = 223,
  kNoData = 232,
  kDirectory = 267,
  kDirectoryNotSupported = 336,
  kOperationAborted = 995,
  kIoDevice = 1117,
  kUserMappedFile = 1224,
  kInvalidOwner = 1307,
  kPrivilegeNotHeld = 1314,
  kFileCorrupt = 1392,
  kDiskCorrupt = 1393,
  kNoSystemResources = 1450,
  kNotEnoughQuota = 1816,
  kCantResolveFilename = 1921,
  kNotAReparsePoint = 4390,
};

}  // namespace

int ErrnoOfWindowsError(std::uint32_t code) {
  switch (code) {
    // A malformed name, a missing drive and a missing share all count as absence, so code that
    // takes ENOENT for "not there" takes these the same way.
    case kFileNotFound:
    case kPathNotFound:
    case kInvalidDrive:
    case kInvalidName:
    case kBadPathName:
    case kBadNetPath:
    case kBadNetName:
      return ENOENT;
    // These two are easily swapped: the first says that a name used as a folder is not one, the
    // second that the call does not work on a folder.
    case kDirectory: return ENOTDIR;
    case kDirectoryNotSupported: return EISDIR;
    case kAccessDenied:
    case kNetworkAccessDenied:
    case kCannotMake:
      return EACCES;
    case kPrivilegeNotHeld:
    case kInvalidOwner:
      return EPERM;
    case kWriteProtect: return EROFS;
    case kFileExists:
    case kAlreadyExists:
      return EEXIST;
    case kDiskFull:
    case kHandleDiskFull:
      return ENOSPC;
    case kNotEnoughQuota: return EDQUOT;
    case kFileTooLarge: return EFBIG;
    // Another program holds the file open without sharing it, or the
    // system maps it: the file is busy, as a running program is on Linux.
    case kSharingViolation:
    case kDriveLocked:
    case kUserMappedFile:
      return EBUSY;
    // A byte-range lock another handle holds: what flock says of a lock
    // that is taken.
    case kLockViolation: return EWOULDBLOCK;
    // The system could not provide the lock at all, unlike kLockViolation, where another holder
    // has it and waiting may help.
    case kSharingBufferExceeded:
    case kLockFailed:
      return ENOLCK;
    case kNotEnoughMemory:
    case kOutOfMemory:
    case kNoSystemResources:
      return ENOMEM;
    case kTooManyOpenFiles: return EMFILE;
    case kInvalidHandle: return EBADF;
    case kNotSameDevice: return EXDEV;
    case kInvalidParameter:
    case kNegativeSeek:
    // readlink answers EINVAL for a name that is no link, and this is the Windows counterpart.
    case kNotAReparsePoint:
      return EINVAL;
    case kNotSupported: return ENOTSUP;
    case kDirNotEmpty: return ENOTEMPTY;
    case kFilenameExcedRange: return ENAMETOOLONG;
    case kBrokenPipe:
    // Despite its name this one means a pipe that is closing, so it goes with the broken pipe and
    // not to ENODATA.
    case kNoData:
      return EPIPE;
    case kCantResolveFilename: return ELOOP;
    case kOperationAborted: return EINTR;
    // These fall through to the default and would give EIO without being listed; naming them shows
    // that the answer is meant for them.
    case kNotReady:
    case kCrc:
    case kSectorNotFound:
    case kWriteFault:
    case kReadFault:
    case kGenFailure:
    case kIoDevice:
    case kFileCorrupt:
    case kDiskCorrupt:
    default:
      return EIO;
  }
}

// The texts are string literals: they last as long as the program and must not be freed.
const char* LinuxErrorWords(int errorNumber) {
  switch (errorNumber) {
    case EPERM: return "Operation not permitted";
    case ENOENT: return "No such file or directory";
    case EINTR: return "Interrupted system call";
    case EIO: return "Input/output error";
    case EBADF: return "Bad file descriptor";
    case ENOMEM: return "Cannot allocate memory";
    case EACCES: return "Permission denied";
    case EBUSY: return "Device or resource busy";
    case EEXIST: return "File exists";
    case EXDEV: return "Invalid cross-device link";
    case ENOTDIR: return "Not a directory";
    case EISDIR: return "Is a directory";
    case EINVAL: return "Invalid argument";
    case EMFILE: return "Too many open files";
    case ETXTBSY: return "Text file busy";
    case EFBIG: return "File too large";
    case ENOSPC: return "No space left on device";
    case EROFS: return "Read-only file system";
    case EPIPE: return "Broken pipe";
    case ENAMETOOLONG: return "File name too long";
    case ENOLCK: return "No locks available";
    case ENOSYS: return "Function not implemented";
    case ENOTEMPTY: return "Directory not empty";
    case ELOOP: return "Too many levels of symbolic links";
    // On Linux EWOULDBLOCK and EAGAIN are one number, so a further case for EAGAIN would not
    // compile there.
    case EWOULDBLOCK: return "Resource temporarily unavailable";
    case ENODATA: return "No data available";
    case ENOTSUP: return "Operation not supported";
    case EDQUOT: return "Disk quota exceeded";
    default: return nullptr;
  }
}

}  // namespace koredit
