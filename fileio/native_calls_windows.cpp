// The POSIX file calls made of Win32 ones. A descriptor is a small number in
// a table of handles; a folder's descriptor also keeps the folder's full
// path, which the calls within it put before a name. Paths are UTF-8 here
// and UTF-16 at every Win32 call; '/' and '\' both separate names.
#include <windows.h>
#include <winioctl.h>
#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fileio/native_calls.h"
#include "fileio/windows_errors.h"

namespace koredit::native {
namespace {

// The attribute bits a replacement carries over, read-only (the mode, as
// this layer gives it) among them.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// Where flock's lock lies: one byte far past the end of any real file, so
// that the mandatory byte-range lock of Windows never stands in the way of
// the program's own reads and writes through other handles.
constexpr ULONGLONG kLockOffset = 1ULL << 62;
// Seconds between 1601-01-01 (FILETIME's start) and 1970-01-01.
constexpr long long kEpochDifference = 11644473600LL;

int Fail(int err) {
  errno = err;
  return -1;
}

int FailWithLastError() { return Fail(ErrnoOfWindowsError(GetLastError())); }

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Narrow(const wchar_t* text, std::size_t length) {
  if (length == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::string Narrow(const std::wstring& text) { return Narrow(text.data(), text.size()); }

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// "C:\x", "C:x", "\x", "\\server\share": not within the folder given.
bool IsAbsolute(const std::wstring& path) {
  return (!path.empty() && IsSeparator(path[0])) || (path.size() >= 2 && path[1] == L':');
}

struct Descriptor {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring path;  // the full path it was opened by
  bool folder = false;
  bool disk = true;    // a file with positions (not a console or a pipe)
  bool append = false;
  long long position = 0;  // where read and write go next
  // Read and write go where the handle's own pointer is: a standard
  // handle, which the shell may have opened to append.
  bool sharedPointer = false;
};

std::mutex gTableMutex;
std::vector<std::shared_ptr<Descriptor>> gTable;

void AddStandardHandles() {
  if (!gTable.empty()) return;
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    auto d = std::make_shared<Descriptor>();
    d->handle = GetStdHandle(which);
    d->disk = d->handle != nullptr && d->handle != INVALID_HANDLE_VALUE && GetFileType(d->handle) == FILE_TYPE_DISK;
    d->sharedPointer = true;
    gTable.push_back(d->handle == nullptr || d->handle == INVALID_HANDLE_VALUE ? nullptr : d);
  }
}

int AddDescriptor(std::shared_ptr<Descriptor> d) {
  std::lock_guard<std::mutex> hold(gTableMutex);
  AddStandardHandles();
  for (std::size_t i = 3; i < gTable.size(); ++i) {
    if (!gTable[i]) {
      gTable[i] = std::move(d);
      return static_cast<int>(i);
    }
  }
  gTable.push_back(std::move(d));
  return static_cast<int>(gTable.size() - 1);
}

// The table's entry of the open descriptor fd, or nullptr with errno
// EBADF; to be called holding gTableMutex.
std::shared_ptr<Descriptor>* EntryOf(int fd) {
  AddStandardHandles();
  if (fd < 0 || static_cast<std::size_t>(fd) >= gTable.size() || !gTable[static_cast<std::size_t>(fd)]) {
    errno = EBADF;
    return nullptr;
  }
  return &gTable[static_cast<std::size_t>(fd)];
}

// The descriptor fd stands for, or nullptr with errno EBADF.
std::shared_ptr<Descriptor> Find(int fd) {
  std::lock_guard<std::mutex> hold(gTableMutex);
  std::shared_ptr<Descriptor>* entry = EntryOf(fd);
  return entry != nullptr ? *entry : nullptr;
}

// The same, taken out of the table: its number is free again.
std::shared_ptr<Descriptor> Take(int fd) {
  std::lock_guard<std::mutex> hold(gTableMutex);
  std::shared_ptr<Descriptor>* entry = EntryOf(fd);
  return entry != nullptr ? std::move(*entry) : nullptr;
}

// The full path of name within folder, or an empty one with errno set.
std::wstring PathIn(int folder, const char* name) {
  std::wstring path = Wide(name);
  if (path.empty()) {
    errno = ENOENT;
    return {};
  }
  if (folder != AT_FDCWD && !IsAbsolute(path)) {
    const std::shared_ptr<Descriptor> d = Find(folder);
    if (!d) return {};
    if (!d->folder) {
      errno = ENOTDIR;
      return {};
    }
    std::wstring within = d->path;
    if (!within.empty() && !IsSeparator(within.back())) within += L'\\';
    path = within + path;
  }
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

std::wstring FullPath(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  full.resize(got < n ? got : 0);
  return full.empty() ? path : full;
}

bool IsNameSurrogate(DWORD tag) { return (tag & 0x20000000) != 0; }

// Whether the open handle is a symbolic link or a junction itself (opened
// with FILE_FLAG_OPEN_REPARSE_POINT).
bool IsLink(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return false;
  return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsNameSurrogate(tag.ReparseTag);
}

// Every file is opened to be shared whole, so that a rename or a removal
// of an open file works as on Linux.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A folder held open may not be renamed or removed meanwhile, so that the
// path its descriptor keeps names it as long as it is open.
constexpr DWORD kShareFolder = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Opens path; a link at the name is followed unless follow is false, when
// the link itself is opened. Returns the handle or INVALID_HANDLE_VALUE with
// GetLastError set.
HANDLE OpenHandle(const std::wstring& path, DWORD access, DWORD disposition, DWORD attributes, bool follow,
                  DWORD share = kShareAll) {
  DWORD flags = attributes | FILE_FLAG_BACKUP_SEMANTICS;
  if (!follow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (h != INVALID_HANDLE_VALUE && !follow && disposition == OPEN_EXISTING) {
    // A reparse point that is no link (a file of a cloud folder, a
    // deduplicated file) is opened as the file it is.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !IsNameSurrogate(tag.ReparseTag)) {
      CloseHandle(h);
      h = CreateFileW(path.c_str(), access, share, nullptr, disposition, attributes | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
  }
  return h;
}

long long UnixSeconds(const FILETIME& t) {
  const ULONGLONG ticks = (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  return static_cast<long long>(ticks / 10000000ULL) - kEpochDifference;
}

int StatusOf(HANDLE handle, FileStatus* st) {
  *st = FileStatus{};
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    st->st_mode = static_cast<mode_t>((type == FILE_TYPE_CHAR ? S_IFCHR : S_IFIFO) | 0666);
    st->st_nlink = 1;
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return FailWithLastError();
  st->st_dev = info.dwVolumeSerialNumber;
  st->st_ino = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  st->st_nlink = info.nNumberOfLinks;
  FILE_STANDARD_INFO standard{};
  // A file removed while open lingers until its last handle closes: it has
  // no name left, as a file of no links has none on Linux.
  if (GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) && standard.DeletePending)
    st->st_nlink = 0;
  st->st_size = static_cast<std::int64_t>((static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  st->st_mtime = UnixSeconds(info.ftLastWriteTime);
  const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLink(handle)) {
    st->st_mode = static_cast<mode_t>(S_IFLNK | 0777);
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // Read-only means nothing for a folder's own files on Windows.
    st->st_mode = static_cast<mode_t>(S_IFDIR | 0777);
  } else {
    st->st_mode = static_cast<mode_t>(S_IFREG | (readOnly ? 0444 : 0666));
  }
  return 0;
}

DWORD AccessOf(int flags) {
  if ((flags & O_PATH) != 0) return FILE_READ_ATTRIBUTES;
  switch (flags & O_ACCMODE) {
    case O_WRONLY: return GENERIC_WRITE | FILE_READ_ATTRIBUTES;
    case O_RDWR: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
  }
}

DWORD DispositionOf(int flags) {
  if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) return CREATE_NEW;
  if ((flags & O_CREAT) != 0) return OPEN_ALWAYS;
  return OPEN_EXISTING;
}

int OpenPath(const std::wstring& path, int flags, mode_t mode) {
  if (path.empty()) return -1;
  const DWORD disposition = DispositionOf(flags);
  // A new file's mode without a write bit makes it read-only; the handle
  // that makes it may write it all the same, as on Linux.
  const DWORD attributes = (mode & 0222) == 0 && (flags & O_CREAT) != 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  // O_EXCL makes a new file where a link is and never follows one.
  const bool follow = (flags & O_NOFOLLOW) == 0 && disposition != CREATE_NEW;
  HANDLE h = OpenHandle(path, AccessOf(flags), disposition, attributes, follow,
                        (flags & O_DIRECTORY) != 0 ? kShareFolder : kShareAll);
  const bool made = h != INVALID_HANDLE_VALUE &&
                    (disposition == CREATE_NEW || (disposition == OPEN_ALWAYS && GetLastError() != ERROR_ALREADY_EXISTS));
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // Windows refuses to open a folder for writing as access denied.
    if (code == ERROR_ACCESS_DENIED && (flags & O_ACCMODE) != O_RDONLY) {
      const DWORD attrs = GetFileAttributesW(path.c_str());
      if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) return Fail(EISDIR);
    }
    return Fail(ErrnoOfWindowsError(code));
  }
  auto d = std::make_shared<Descriptor>();
  d->handle = h;
  d->path = FullPath(path);
  d->disk = GetFileType(h) == FILE_TYPE_DISK;
  d->append = (flags & O_APPEND) != 0;
  if (d->disk) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) {
      const int err = ErrnoOfWindowsError(GetLastError());
      CloseHandle(h);
      return Fail(err);
    }
    d->folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    int refusal = 0;
    // Opened only to name it, a link is opened as itself, as on Linux.
    if ((flags & O_NOFOLLOW) != 0 && (flags & O_PATH) == 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        IsLink(h)) {
      refusal = ELOOP;
    } else if (d->folder && (flags & O_ACCMODE) != O_RDONLY && (flags & O_PATH) == 0) {
      refusal = EISDIR;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 && (flags & O_ACCMODE) != O_RDONLY &&
               (flags & O_PATH) == 0 && !made) {
      // Windows refuses to write a read-only file to everyone; Wine lets
      // its superuser.
      refusal = EACCES;
    } else if (!d->folder && (flags & O_DIRECTORY) != 0) {
      refusal = ENOTDIR;
    } else if ((flags & O_TRUNC) != 0 && (flags & O_ACCMODE) != O_RDONLY && !d->folder) {
      FILE_END_OF_FILE_INFO end{};
      if (!SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end)) refusal = ErrnoOfWindowsError(GetLastError());
    }
    if (refusal != 0) {
      CloseHandle(h);
      return Fail(refusal);
    }
  } else if ((flags & O_DIRECTORY) != 0) {
    CloseHandle(h);
    return Fail(ENOTDIR);
  }
  return AddDescriptor(std::move(d));
}

// Reads or writes at offset, or at the descriptor's own position when
// offset is negative (then moved on by what was done).
ssize_t Transfer(int fd, void* buffer, std::size_t size, long long offset, bool write) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  if (d->folder) return Fail(write ? EBADF : EISDIR);
  const DWORD asked = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD done = 0;
  BOOL ok;
  const bool own = offset < 0;
  if (d->disk && !(own && d->sharedPointer)) {
    long long at = own ? d->position : offset;
    if (write && own && d->append) {
      LARGE_INTEGER end{};
      if (!GetFileSizeEx(d->handle, &end)) return FailWithLastError();
      at = end.QuadPart;
    }
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<ULONGLONG>(at) & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<ULONGLONG>(at) >> 32);
    ok = write ? WriteFile(d->handle, buffer, asked, &done, &where) : ReadFile(d->handle, buffer, asked, &done, &where);
    if (!ok && !write && GetLastError() == ERROR_HANDLE_EOF) {
      ok = TRUE;
      done = 0;
    }
    if (ok && own) d->position = at + done;
  } else {
    ok = write ? WriteFile(d->handle, buffer, asked, &done, nullptr) : ReadFile(d->handle, buffer, asked, &done, nullptr);
    if (!ok && !write && GetLastError() == ERROR_BROKEN_PIPE) {
      ok = TRUE;
      done = 0;
    }
  }
  if (!ok) return FailWithLastError();
  return static_cast<ssize_t>(done);
}

struct ReparseBuffer {
  ULONG tag;
  USHORT dataLength;
  USHORT reserved;
  USHORT substituteOffset;
  USHORT substituteLength;
  USHORT printOffset;
  USHORT printLength;
  // A symbolic link has a ULONG of flags here; a junction has none.
};

// What the link open as h (the link itself) leads to, as the link names it.
int LinkTargetOf(HANDLE h, std::string& target) {
  std::vector<unsigned char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  const BOOL ok = DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(), static_cast<DWORD>(data.size()), &got, nullptr);
  const DWORD code = GetLastError();
  if (!ok) return Fail(code == ERROR_NOT_A_REPARSE_POINT ? EINVAL : ErrnoOfWindowsError(code));
  ReparseBuffer head{};
  if (got < sizeof head) return Fail(EINVAL);
  std::memcpy(&head, data.data(), sizeof head);
  std::size_t pathsStart = sizeof head;
  if (head.tag == IO_REPARSE_TAG_SYMLINK) {
    pathsStart += sizeof(ULONG);
  } else if (head.tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return Fail(EINVAL);
  }
  // The name the link shows, else the one the system resolves.
  USHORT offset = head.printOffset;
  USHORT length = head.printLength;
  if (length == 0) {
    offset = head.substituteOffset;
    length = head.substituteLength;
  }
  if (pathsStart + offset + length > got) return Fail(EINVAL);
  std::wstring name(length / sizeof(wchar_t), L'\0');
  std::memcpy(name.data(), data.data() + pathsStart + offset, length);
  if (name.rfind(L"\\??\\", 0) == 0) name.erase(0, 4);
  target = Narrow(name);
  return 0;
}

// What the link at path leads to, as the link names it.
int LinkTarget(const std::wstring& path, std::string& target) {
  HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailWithLastError();
  const int rc = LinkTargetOf(h, target);
  const int err = errno;
  CloseHandle(h);
  errno = err;
  return rc;
}

ssize_t CopyOut(const std::string& text, char* buffer, std::size_t size) {
  const std::size_t n = text.size() < size ? text.size() : size;
  std::memcpy(buffer, text.data(), n);
  return static_cast<ssize_t>(n);
}

// A file's security descriptor as GetSecurityInfo gives it, freed with it;
// owner and group point into it (null where not asked for, or where it has
// none).
struct Security {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PSID owner = nullptr;
  PSID group = nullptr;
  Security() = default;
  Security(const Security&) = delete;
  Security& operator=(const Security&) = delete;
  ~Security() {
    if (descriptor != nullptr) LocalFree(descriptor);
  }
};

// The parts what names of the security descriptor of the open file: a
// Windows error code.
DWORD ReadSecurity(HANDLE handle, SECURITY_INFORMATION what, Security& security) {
  return GetSecurityInfo(handle, SE_FILE_OBJECT, what, (what & OWNER_SECURITY_INFORMATION) != 0 ? &security.owner : nullptr,
                         (what & GROUP_SECURITY_INFORMATION) != 0 ? &security.group : nullptr,
                         nullptr, nullptr, &security.descriptor);
}

// A file system that keeps no security descriptors (FAT, exFAT) says so
// with one of these.
bool KeepsNoSecurity(DWORD code) { return code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION; }

// What a user may not do to a file's security: passed over, as an
// attribute the user may not set is on Linux.
bool IsRefused(DWORD code) {
  return code == ERROR_ACCESS_DENIED || code == ERROR_PRIVILEGE_NOT_HELD || code == ERROR_INVALID_OWNER;
}

bool SameSid(PSID a, PSID b) { return a == nullptr ? b == nullptr : b != nullptr && EqualSid(a, b) != FALSE; }

std::string SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (sid == nullptr || !ConvertSidToStringSidW(sid, &text)) return {};
  std::string narrow = Narrow(text, std::wcslen(text));
  LocalFree(text);
  return narrow;
}

// A second handle of the open file of handle with access, or
// INVALID_HANDLE_VALUE: the rights to read or change a file's security are
// ones its handle may not have been opened with.
HANDLE WithAccess(HANDLE handle, DWORD access) {
  return ReOpenFile(handle, access, kShareAll, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
}

// Gives to, a new file, the owner of from where the user may give it
// (ownerGiven false where not), and its group where it may be given: the
// group counts for nothing in Windows' own checks.
int KeepOwner(HANDLE from, HANDLE to, bool& ownerGiven) {
  constexpr SECURITY_INFORMATION kIds = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION;
  Security old;
  Security made;
  DWORD code = ReadSecurity(from, kIds, old);
  if (code == ERROR_SUCCESS) code = ReadSecurity(to, kIds, made);
  ownerGiven = true;
  if (KeepsNoSecurity(code)) return 0;
  if (code != ERROR_SUCCESS) return Fail(ErrnoOfWindowsError(code));
  const bool sameOwner = SameSid(old.owner, made.owner);
  const bool sameGroup = SameSid(old.group, made.group);
  if (sameOwner && sameGroup) return 0;
  HANDLE changer = WithAccess(to, READ_CONTROL | WRITE_OWNER);
  if (changer == INVALID_HANDLE_VALUE) {
    ownerGiven = sameOwner;
    return 0;
  }
  if (!sameOwner) {
    ownerGiven = old.owner != nullptr &&
                 SetSecurityInfo(changer, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, old.owner, nullptr, nullptr, nullptr) ==
                     ERROR_SUCCESS;
  }
  if (ownerGiven && !sameGroup && old.group != nullptr)
    SetSecurityInfo(changer, SE_FILE_OBJECT, GROUP_SECURITY_INFORMATION, nullptr, old.group, nullptr, nullptr);
  CloseHandle(changer);
  return 0;
}

// Gives to, a new file, the DACL of from, inherited from its folder or set
// on it as it was, where the user may.
int KeepDacl(HANDLE from, HANDLE to) {
  Security old;
  const DWORD code = ReadSecurity(from, DACL_SECURITY_INFORMATION, old);
  if (KeepsNoSecurity(code)) return 0;
  if (code != ERROR_SUCCESS) return Fail(ErrnoOfWindowsError(code));
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorDacl(old.descriptor, &present, &dacl, &defaulted) ||
      !GetSecurityDescriptorControl(old.descriptor, &control, &revision))
    return FailWithLastError();
  if (!present) return 0;
  HANDLE changer = WithAccess(to, READ_CONTROL | WRITE_DAC);
  if (changer == INVALID_HANDLE_VALUE) return IsRefused(GetLastError()) ? 0 : FailWithLastError();
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION |
      ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
  const DWORD set = SetSecurityInfo(changer, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
  CloseHandle(changer);
  return set == ERROR_SUCCESS || IsRefused(set) ? 0 : Fail(ErrnoOfWindowsError(set));
}

// Gives to, a new file, the attribute bits of from that a replacement
// keeps, through to's own handle (which may write them whatever the DACL
// now says).
int KeepAttributes(HANDLE from, HANDLE to) {
  FILE_BASIC_INFO old{};
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(from, FileBasicInfo, &old, sizeof old) ||
      !GetFileInformationByHandleEx(to, FileBasicInfo, &basic, sizeof basic))
    return FailWithLastError();
  basic.FileAttributes = (basic.FileAttributes & ~kKeptAttributes) | (old.FileAttributes & kKeptAttributes);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  // Zero times are left as they are.
  basic.CreationTime.QuadPart = 0;
  basic.LastAccessTime.QuadPart = 0;
  basic.LastWriteTime.QuadPart = 0;
  basic.ChangeTime.QuadPart = 0;
  if (!SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic)) return FailWithLastError();
  return 0;
}

// The rename of POSIX, which replaces a file that is still open: Windows 10
// has it on NTFS for files opened to share their deletion, as this layer
// opens every file.
bool RenameWithPosixSemantics(const std::wstring& source, const std::wstring& target) {
  HANDLE h = CreateFileW(source.c_str(), DELETE | SYNCHRONIZE, kShareAll,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const std::wstring full = FullPath(target);
  const std::size_t bytes = full.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + bytes + sizeof(wchar_t), 0);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(rename->FileName, full.c_str(), bytes + sizeof(wchar_t));
  // FileRenameInfoEx, which older headers lack.
  constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  const BOOL ok = SetFileInformationByHandle(h, kRenameInfoEx, buffer.data(), static_cast<DWORD>(buffer.size()));
  const DWORD code = GetLastError();
  CloseHandle(h);
  SetLastError(code);
  return ok != FALSE;
}

// Renames source over target: with POSIX semantics where the file system
// has them, else as Windows always did, which fails where target is open.
int RenameReplacing(const std::wstring& source, const std::wstring& target) {
  if (RenameWithPosixSemantics(source, target)) return 0;
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return FailWithLastError();
}

}  // namespace

}  // namespace koredit::native

namespace koredit {

struct FolderListing {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data{};
  int given = 0;      // "." and ".." first, then the names found
  bool more = false;  // data holds a name not yet given
  int failure = 0;    // what ended the listing, when not its end
  FolderEntry entry{};
};

}  // namespace koredit

namespace koredit::native {

int Open(const char* path, int flags, mode_t mode) { return OpenPath(PathIn(AT_FDCWD, path), flags, mode); }
int Openat(int folder, const char* path, int flags, mode_t mode) { return OpenPath(PathIn(folder, path), flags, mode); }

int Close(int fd) {
  const std::shared_ptr<Descriptor> d = Take(fd);
  if (!d) return -1;
  if (!CloseHandle(d->handle)) return FailWithLastError();
  return 0;
}

ssize_t Read(int fd, void* buffer, std::size_t size) { return Transfer(fd, buffer, size, -1, false); }

ssize_t Pread(int fd, void* buffer, std::size_t size, off_t offset) {
  if (offset < 0) return Fail(EINVAL);
  return Transfer(fd, buffer, size, offset, false);
}

ssize_t Write(int fd, const void* buffer, std::size_t size) { return Transfer(fd, const_cast<void*>(buffer), size, -1, true); }

ssize_t Pwrite(int fd, const void* buffer, std::size_t size, off_t offset) {
  if (offset < 0) return Fail(EINVAL);
  return Transfer(fd, const_cast<void*>(buffer), size, offset, true);
}

int Fsync(int fd) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  if (d->folder) {
    // A folder is flushed through a handle that may write it; where the
    // user may not, its names are its file system's to keep (NTFS journals
    // them).
    HANDLE writer = CreateFileW(d->path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (writer == INVALID_HANDLE_VALUE) return 0;
    const BOOL flushed = FlushFileBuffers(writer);
    const DWORD code = GetLastError();
    CloseHandle(writer);
    return flushed ? 0 : Fail(ErrnoOfWindowsError(code));
  }
  if (!d->disk) return Fail(EINVAL);
  if (!FlushFileBuffers(d->handle)) {
    const DWORD code = GetLastError();
    // A handle open for reading only cannot be flushed; it has nothing to
    // flush.
    if (code == ERROR_ACCESS_DENIED) return Fail(EINVAL);
    return Fail(ErrnoOfWindowsError(code));
  }
  return 0;
}

int Ftruncate(int fd, off_t length) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  if (length < 0 || d->folder || !d->disk) return Fail(EINVAL);
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  if (!SetFileInformationByHandle(d->handle, FileEndOfFileInfo, &end, sizeof end)) return FailWithLastError();
  return 0;
}

int Fstat(int fd, FileStatus* st) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  return StatusOf(d->handle, st);
}

int Stat(const char* path, FileStatus* st) { return Fstatat(AT_FDCWD, path, st, 0); }

int Fstatat(int folder, const char* path, FileStatus* st, int flags) {
  const std::wstring full = PathIn(folder, path);
  if (full.empty()) return -1;
  HANDLE h = OpenHandle(full, FILE_READ_ATTRIBUTES, OPEN_EXISTING, 0, (flags & AT_SYMLINK_NOFOLLOW) == 0);
  if (h == INVALID_HANDLE_VALUE) return FailWithLastError();
  const int rc = StatusOf(h, st);
  const int err = errno;
  CloseHandle(h);
  errno = err;
  return rc;
}

int Fcntl(int fd, int command, int /*argument*/) {
  if (!Find(fd)) return -1;
  if (command == F_GETFL || command == F_SETFL) return 0;
  return Fail(EINVAL);
}

int Flock(int fd, int operation) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  if (!d->disk || d->folder) return Fail(EINVAL);
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(kLockOffset & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
  if ((operation & LOCK_UN) != 0) {
    if (!UnlockFileEx(d->handle, 0, 1, 0, &where)) return FailWithLastError();
    return 0;
  }
  DWORD how = (operation & LOCK_EX) != 0 ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if ((operation & LOCK_NB) != 0) how |= LOCKFILE_FAIL_IMMEDIATELY;
  if (!LockFileEx(d->handle, how, 0, 1, 0, &where)) {
    const DWORD code = GetLastError();
    return Fail(code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? EWOULDBLOCK : ErrnoOfWindowsError(code));
  }
  return 0;
}

int Fchmod(int fd, mode_t mode) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  if (!d->disk) return Fail(EPERM);
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(d->handle, FileBasicInfo, &basic, sizeof basic)) return FailWithLastError();
  DWORD attributes = basic.FileAttributes;
  if (!d->folder) attributes = (mode & 0222) == 0 ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY;
  if (attributes == basic.FileAttributes) return 0;
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  basic.CreationTime.QuadPart = 0;
  basic.LastAccessTime.QuadPart = 0;
  basic.LastWriteTime.QuadPart = 0;
  basic.ChangeTime.QuadPart = 0;
  if (!SetFileInformationByHandle(d->handle, FileBasicInfo, &basic, sizeof basic)) return FailWithLastError();
  return 0;
}

int KeepProperties(int from, int to, bool& ownerGiven) {
  const std::shared_ptr<Descriptor> old = Find(from);
  const std::shared_ptr<Descriptor> made = Find(to);
  if (!old || !made) return -1;
  if (!old->disk || !made->disk) return Fail(EINVAL);
  // The attributes last, through the new file's own handle: the DACL given
  // first may keep a second handle from writing them.
  if (KeepOwner(old->handle, made->handle, ownerGiven) != 0 || KeepDacl(old->handle, made->handle) != 0) return -1;
  return KeepAttributes(old->handle, made->handle);
}

int KeepModifiedTime(int from, int to) {
  const std::shared_ptr<Descriptor> old = Find(from);
  const std::shared_ptr<Descriptor> made = Find(to);
  if (!old || !made) return -1;
  if (!old->disk || !made->disk) return Fail(EINVAL);
  FILETIME written{};
  if (!GetFileTime(old->handle, nullptr, nullptr, &written) || !SetFileTime(made->handle, nullptr, nullptr, &written))
    return FailWithLastError();
  return 0;
}

int OwnerOf(int fd, std::string& owner) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  Security security;
  DWORD code = ReadSecurity(d->handle, OWNER_SECURITY_INFORMATION, security);
  if (code == ERROR_ACCESS_DENIED) {
    // A handle opened only to look at the file (O_PATH) may not read its
    // security: a second one may.
    HANDLE reader = WithAccess(d->handle, READ_CONTROL);
    if (reader == INVALID_HANDLE_VALUE) return FailWithLastError();
    code = ReadSecurity(reader, OWNER_SECURITY_INFORMATION, security);
    CloseHandle(reader);
  }
  // A file system that keeps no owners (FAT).
  if (KeepsNoSecurity(code) || (code == ERROR_SUCCESS && security.owner == nullptr)) {
    owner = ProcessUser();
    return 0;
  }
  if (code != ERROR_SUCCESS) return Fail(ErrnoOfWindowsError(code));
  owner = SidText(security.owner);
  return owner.empty() ? FailWithLastError() : 0;
}

std::string ProcessUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  const bool known = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  return known ? SidText(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid) : std::string();
}

std::string OwnerName(const std::string& owner) {
  PSID sid = nullptr;
  if (!ConvertStringSidToSidW(Wide(owner).c_str(), &sid)) return owner.empty() ? "an unknown user" : owner;
  wchar_t name[256];
  wchar_t domain[256];
  DWORD nameSize = 256;
  DWORD domainSize = 256;
  SID_NAME_USE use{};
  const bool named = LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use) != FALSE;
  LocalFree(sid);
  if (!named) return owner;
  const std::string account = Narrow(name, nameSize);
  return domainSize == 0 ? account : Narrow(domain, domainSize) + "\\" + account;
}

bool IsSuperuser(const std::string& /*owner*/) { return false; }

int Renameat(int folder, const char* from, const char* to) {
  const std::wstring source = PathIn(folder, from);
  const std::wstring target = PathIn(folder, to);
  if (source.empty() || target.empty()) return -1;
  return RenameReplacing(source, target);
}

int RenameatOverHeld(int folder, const char* from, const char* to, int held) {
  const std::wstring source = PathIn(folder, from);
  const std::wstring target = PathIn(folder, to);
  const int err = errno;
  const std::shared_ptr<Descriptor> d = Take(held);
  const auto close = [&] {
    if (d) CloseHandle(d->handle);
  };
  if (source.empty() || target.empty()) {
    close();
    return Fail(err);
  }
  if (RenameWithPosixSemantics(source, target)) {
    close();
    return 0;
  }
  close();
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return FailWithLastError();
}

int Linkat(int folder, const char* from, const char* to) {
  const std::wstring source = PathIn(folder, from);
  const std::wstring target = PathIn(folder, to);
  if (source.empty() || target.empty()) return -1;
  if (!CreateHardLinkW(target.c_str(), source.c_str(), nullptr)) return FailWithLastError();
  return 0;
}

int RenameatNoReplace(int folder, const char* from, const char* to) {
  const std::wstring source = PathIn(folder, from);
  const std::wstring target = PathIn(folder, to);
  if (source.empty() || target.empty()) return -1;
  if (!MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return FailWithLastError();
  return 0;
}

FolderListing* Opendirat(int folder) {
  std::wstring path = folder == AT_FDCWD ? FullPath(L".") : std::wstring{};
  if (folder != AT_FDCWD) {
    const std::shared_ptr<Descriptor> d = Find(folder);
    if (!d) return nullptr;
    if (!d->folder) {
      errno = ENOTDIR;
      return nullptr;
    }
    path = d->path;
  }
  if (!path.empty() && !IsSeparator(path.back())) path += L'\\';
  path += L'*';
  auto listing = std::make_unique<FolderListing>();
  listing->find = FindFirstFileW(path.c_str(), &listing->data);
  if (listing->find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) {
      errno = ErrnoOfWindowsError(code);
      return nullptr;
    }
  } else {
    listing->more = true;
  }
  return listing.release();
}

FolderEntry* Readdir(FolderListing* folder) {
  if (folder->given < 2) {
    std::strcpy(folder->entry.d_name, folder->given == 0 ? "." : "..");
    ++folder->given;
    return &folder->entry;
  }
  for (;;) {
    if (!folder->more) {
      errno = folder->failure;
      return nullptr;
    }
    const std::string name = Narrow(folder->data.cFileName, std::wcslen(folder->data.cFileName));
    folder->more = FindNextFileW(folder->find, &folder->data) != 0;
    // The name in hand is given; a failure ends the listing next.
    if (!folder->more && GetLastError() != ERROR_NO_MORE_FILES) folder->failure = ErrnoOfWindowsError(GetLastError());
    if (name == "." || name == ".." || name.size() >= sizeof folder->entry.d_name) continue;
    std::memcpy(folder->entry.d_name, name.c_str(), name.size() + 1);
    return &folder->entry;
  }
}

void Closedir(FolderListing* folder) {
  if (folder->find != INVALID_HANDLE_VALUE) FindClose(folder->find);
  delete folder;
}

int Unlinkat(int folder, const char* path) {
  const std::wstring full = PathIn(folder, path);
  if (full.empty()) return -1;
  if (DeleteFileW(full.c_str())) return 0;
  const DWORD code = GetLastError();
  // Removing a name is the folder's matter, as on Linux: a read-only file
  // goes all the same.
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    if (SetFileAttributesW(full.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
      if (DeleteFileW(full.c_str())) return 0;
      const DWORD again = GetLastError();
      SetFileAttributesW(full.c_str(), attributes);
      return Fail(ErrnoOfWindowsError(again));
    }
  }
  if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return Fail(EISDIR);
  return Fail(ErrnoOfWindowsError(code));
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const wchar_t* value = _wgetenv(Wide(name).c_str());
  if (value == nullptr) return std::nullopt;
  return Narrow(value, std::wcslen(value));
}

// A Windows user's home is %USERPROFILE%, which EnvironmentValue gives.
std::optional<std::string> HomeOfProcessUser() { return std::nullopt; }

int Mkdirat(int folder, const char* path, mode_t /*mode*/) {
  const std::wstring full = PathIn(folder, path);
  if (full.empty()) return -1;
  if (CreateDirectoryW(full.c_str(), nullptr)) return 0;
  return Fail(ErrnoOfWindowsError(GetLastError()));
}

int Faccessat(int folder, const char* path, int mode) {
  const std::wstring full = PathIn(folder, path);
  if (full.empty()) return -1;
  DWORD access = FILE_READ_ATTRIBUTES;
  if ((mode & R_OK) != 0) access |= GENERIC_READ;
  if ((mode & W_OK) != 0) access |= GENERIC_WRITE;
  // Opening for the access asked is the one check that weighs the file's
  // security and its read-only bit as an open will.
  HANDLE h = OpenHandle(full, access, OPEN_EXISTING, 0, true);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // Held open by another program without sharing: the right is there.
    if (code == ERROR_SHARING_VIOLATION) return 0;
    return Fail(ErrnoOfWindowsError(code));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(h, &info) != FALSE;
  CloseHandle(h);
  // A read-only file is so for everyone, Wine's superuser too.
  if (known && (mode & W_OK) != 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return Fail(EACCES);
  return 0;
}

ssize_t Readlinkat(int folder, const char* path, char* buffer, std::size_t size) {
  const std::wstring full = PathIn(folder, path);
  if (full.empty()) return -1;
  std::string target;
  if (LinkTarget(full, target) != 0) return -1;
  return CopyOut(target, buffer, size);
}

ssize_t ReadLinkOf(int fd, char* buffer, std::size_t size) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  std::string target;
  if (LinkTargetOf(d->handle, target) != 0) return -1;
  return CopyOut(target, buffer, size);
}

mode_t CreationMask() { return 0; }

bool OnPseudoFileSystem(int /*fd*/) { return false; }

int Duplicate(int fd) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  auto copy = std::make_shared<Descriptor>(*d);
  if (!DuplicateHandle(GetCurrentProcess(), d->handle, GetCurrentProcess(), &copy->handle, 0, FALSE, DUPLICATE_SAME_ACCESS))
    return FailWithLastError();
  return AddDescriptor(std::move(copy));
}

int Reopen(int fd, int flags) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  HANDLE h = ReOpenFile(d->handle, AccessOf(flags), kShareAll, FILE_FLAG_BACKUP_SEMANTICS);
  // A device, which cannot be opened anew through its handle, is opened by
  // the full path it was opened by ("\\.\NUL"); the caller checks that it
  // is the same file.
  if (h == INVALID_HANDLE_VALUE) return OpenPath(d->path, flags & ~(O_CREAT | O_EXCL | O_TRUNC), 0);
  auto again = std::make_shared<Descriptor>();
  again->handle = h;
  again->path = d->path;
  again->folder = d->folder;
  again->disk = d->disk;
  again->append = (flags & O_APPEND) != 0;
  return AddDescriptor(std::move(again));
}

bool RandomBytes(void* buffer, std::size_t size) {
  return BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}

int CurrentFolder(std::string& path) {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return FailWithLastError();
  std::wstring here(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, here.data());
  if (got == 0 || got >= n) return FailWithLastError();
  here.resize(got);
  path = Narrow(here);
  return 0;
}

int EnterFolder(const char* path) {
  const std::wstring wide = PathIn(AT_FDCWD, path);
  if (wide.empty()) return -1;
  if (!SetCurrentDirectoryW(wide.c_str())) {
    const DWORD code = GetLastError();
    return Fail(code == ERROR_DIRECTORY ? ENOTDIR : ErrnoOfWindowsError(code));
  }
  return 0;
}

ssize_t ProgramPath(char* buffer, std::size_t size) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return FailWithLastError();
    if (got < path.size()) {
      path.resize(got);
      break;
    }
    path.resize(path.size() * 2);
  }
  return CopyOut(Narrow(path), buffer, size);
}

ssize_t OpenFilePath(int fd, char* buffer, std::size_t size) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetFinalPathNameByHandleW(d->handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (got == 0) return FailWithLastError();
    if (got < path.size()) {
      path.resize(got);
      break;
    }
    path.resize(got + 1);
  }
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    path = L"\\" + path.substr(7);
  } else if (path.rfind(L"\\\\?\\", 0) == 0) {
    path.erase(0, 4);
  }
  return CopyOut(Narrow(path), buffer, size);
}

}  // namespace koredit::native
