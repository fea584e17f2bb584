// The POSIX file calls made of Win32 ones. A descriptor is a small number in
// a table of handles; a folder's descriptor also keeps the folder's full
// path, which the calls within it put before a name. Paths are UTF-8 here
// and UTF-16 at every Win32 call; '/' and '\' both separate names.
#include <windows.h>
#include <winioctl.h>
#include <aclapi.h>
#include <bcrypt.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fileio/native_calls.h"
#include "fileio/windows_errors.h"

namespace koredit::native {
namespace {

// The names under which the file's own attribute bits and its security
// descriptor are listed and copied as extended attributes.
constexpr char kAttributesName[] = "user.koredit.win32.attributes";
constexpr char kSecurityName[] = "user.koredit.win32.security";
// The attribute bits a replacement carries over; read-only goes with the
// mode.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// Where flock's lock lies: one byte far past the end of any real file, so
// that the mandatory byte-range lock of Windows never stands in the way of
// the program's own reads and writes through other handles.
constexpr ULONGLONG kLockOffset = 1ULL << 62;
// Seconds between 1601-01-01 (FILETIME's start) and 1970-01-01.
constexpr long long kEpochDifference = 11644473600LL;
// The ids every file and the process are said to have: Windows knows no
// numeric owners, and the same-owner checks above hold with one value.
constexpr uid_t kOwnId = 1000;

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
  DWORD access = 0;        // what it was opened for
  bool locked = false;     // holds flock's lock
  // Its file was replaced by a rename, which Windows allows only once the
  // file's handles are closed: the handle is gone, and every call but
  // close fails.
  bool parked = false;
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

// The descriptor fd stands for, or nullptr with errno EBADF (for a parked
// one too).
std::shared_ptr<Descriptor> Find(int fd) {
  std::lock_guard<std::mutex> hold(gTableMutex);
  AddStandardHandles();
  if (fd < 0 || static_cast<std::size_t>(fd) >= gTable.size() || !gTable[static_cast<std::size_t>(fd)] ||
      gTable[static_cast<std::size_t>(fd)]->parked) {
    errno = EBADF;
    return nullptr;
  }
  return gTable[static_cast<std::size_t>(fd)];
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
    st->st_uid = kOwnId;
    st->st_gid = kOwnId;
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
  st->st_uid = kOwnId;
  st->st_gid = kOwnId;
  st->attributes = info.dwFileAttributes;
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
  d->access = AccessOf(flags);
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
    if ((flags & O_NOFOLLOW) != 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLink(h)) {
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

// What the link at path leads to, as the link names it.
int LinkTarget(const std::wstring& path, std::string& target) {
  HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailWithLastError();
  std::vector<unsigned char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  const BOOL ok = DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(), static_cast<DWORD>(data.size()), &got, nullptr);
  const DWORD code = GetLastError();
  CloseHandle(h);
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

ssize_t CopyOut(const std::string& text, char* buffer, std::size_t size) {
  const std::size_t n = text.size() < size ? text.size() : size;
  std::memcpy(buffer, text.data(), n);
  return static_cast<ssize_t>(n);
}

// The extended attribute value attribute names, from the file itself.
int ReadAttribute(HANDLE handle, const char* attribute, std::string& value) {
  if (std::strcmp(attribute, kAttributesName) == 0) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return FailWithLastError();
    const DWORD kept = basic.FileAttributes & kKeptAttributes;
    value.assign(reinterpret_cast<const char*>(&kept), sizeof kept);
    return 0;
  }
  if (std::strcmp(attribute, kSecurityName) == 0) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD code = GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                 nullptr, nullptr, nullptr, nullptr, &descriptor);
    if (code == ERROR_ACCESS_DENIED) {
      code = GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr, &descriptor);
    }
    if (code != ERROR_SUCCESS) return Fail(code == ERROR_NOT_SUPPORTED ? ENOTSUP : ErrnoOfWindowsError(code));
    value.assign(static_cast<const char*>(descriptor), GetSecurityDescriptorLength(descriptor));
    LocalFree(descriptor);
    return 0;
  }
  return Fail(ENODATA);
}

// Gives the file the security descriptor of another, as far as the user
// may: its owner and group where the system lets them be given, its DACL
// (inherited from the folder or not, as it was) always.
int WriteSecurity(HANDLE handle, const void* value, std::size_t size) {
  std::vector<unsigned char> copy(static_cast<const unsigned char*>(value), static_cast<const unsigned char*>(value) + size);
  auto* descriptor = static_cast<PSECURITY_DESCRIPTOR>(copy.data());
  if (size < SECURITY_DESCRIPTOR_MIN_LENGTH || !IsValidSecurityDescriptor(descriptor)) return Fail(EINVAL);
  PSID owner = nullptr;
  PSID group = nullptr;
  PACL dacl = nullptr;
  BOOL defaulted = FALSE;
  BOOL present = FALSE;
  GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
  GetSecurityDescriptorGroup(descriptor, &group, &defaulted);
  GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  SECURITY_INFORMATION what = 0;
  if (present) {
    what |= DACL_SECURITY_INFORMATION |
            ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
  }
  // The right to change the owner is one the handle does not have: a
  // handle of the same open file with it, where the user holds it.
  HANDLE changer = ReOpenFile(handle, READ_CONTROL | WRITE_DAC | WRITE_OWNER, kShareAll, 0);
  bool withOwner = changer != INVALID_HANDLE_VALUE;
  if (!withOwner) changer = ReOpenFile(handle, READ_CONTROL | WRITE_DAC, kShareAll, 0);
  if (changer == INVALID_HANDLE_VALUE) return FailWithLastError();
  DWORD code = ERROR_SUCCESS;
  if (withOwner && (owner != nullptr || group != nullptr)) {
    const SECURITY_INFORMATION ids = (owner != nullptr ? OWNER_SECURITY_INFORMATION : 0) | (group != nullptr ? GROUP_SECURITY_INFORMATION : 0);
    code = SetSecurityInfo(changer, SE_FILE_OBJECT, ids | what, owner, group, dacl, nullptr);
  }
  // A user may not give a file another owner: then the DACL alone.
  if (!withOwner || (owner == nullptr && group == nullptr) || code != ERROR_SUCCESS) {
    code = what == 0 ? ERROR_SUCCESS : SetSecurityInfo(changer, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
  }
  CloseHandle(changer);
  return code == ERROR_SUCCESS ? 0 : Fail(ErrnoOfWindowsError(code));
}

struct FileId {
  DWORD volume = 0;
  ULONGLONG index = 0;
  bool operator==(const FileId&) const = default;
};

bool IdOf(HANDLE handle, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  id.volume = info.dwVolumeSerialNumber;
  id.index = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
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

// Closes this process's handles of the file at path, so that a rename may
// replace it where the system will not replace an open file; returns the
// descriptors parked so.
std::vector<std::shared_ptr<Descriptor>> ParkDescriptorsOf(const std::wstring& path) {
  std::vector<std::shared_ptr<Descriptor>> parked;
  HANDLE h = OpenHandle(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, 0, false);
  if (h == INVALID_HANDLE_VALUE) return parked;
  FileId target;
  const bool known = IdOf(h, target);
  CloseHandle(h);
  if (!known) return parked;
  std::lock_guard<std::mutex> hold(gTableMutex);
  for (std::size_t i = 3; i < gTable.size(); ++i) {
    const std::shared_ptr<Descriptor>& d = gTable[i];
    FileId id;
    if (!d || d->parked || d->folder || !d->disk || !IdOf(d->handle, id) || !(id == target)) continue;
    CloseHandle(d->handle);
    d->handle = INVALID_HANDLE_VALUE;
    d->parked = true;
    parked.push_back(d);
  }
  return parked;
}

// Opens the parked descriptors' file again, when the rename they were
// parked for failed and their path still leads to it, and takes their
// lock again.
void Unpark(const std::vector<std::shared_ptr<Descriptor>>& parked, const std::wstring& path) {
  HANDLE h = OpenHandle(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, 0, false);
  FileId file;
  const bool known = h != INVALID_HANDLE_VALUE && IdOf(h, file);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!known) return;
  for (const std::shared_ptr<Descriptor>& d : parked) {
    HANDLE again = OpenHandle(path, d->access, OPEN_EXISTING, 0, false);
    FileId id;
    if (again == INVALID_HANDLE_VALUE) continue;
    if (!IdOf(again, id) || !(id == file)) {
      CloseHandle(again);
      continue;
    }
    if (d->locked) {
      OVERLAPPED where{};
      where.Offset = static_cast<DWORD>(kLockOffset & 0xFFFFFFFFu);
      where.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
      if (!LockFileEx(again, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
        CloseHandle(again);
        continue;
      }
    }
    d->handle = again;
    d->parked = false;
  }
}

// Renames source over target as POSIX does: where the system cannot
// replace a file that is open, the handles this process holds of it are
// closed first (their descriptors then fail every call but close, as the
// file is gone).
int RenameReplacing(const std::wstring& source, const std::wstring& target) {
  if (RenameWithPosixSemantics(source, target)) return 0;
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  DWORD code = GetLastError();
  if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) {
    const std::vector<std::shared_ptr<Descriptor>> parked = ParkDescriptorsOf(target);
    if (!parked.empty()) {
      if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
      code = GetLastError();
      Unpark(parked, target);
    }
  }
  return Fail(ErrnoOfWindowsError(code));
}

int WriteAttributes(HANDLE handle, DWORD kept) {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return FailWithLastError();
  basic.FileAttributes = (basic.FileAttributes & ~kKeptAttributes) | (kept & kKeptAttributes);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  // Zero times are left as they are.
  basic.CreationTime.QuadPart = 0;
  basic.LastAccessTime.QuadPart = 0;
  basic.LastWriteTime.QuadPart = 0;
  basic.ChangeTime.QuadPart = 0;
  if (!SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic)) return FailWithLastError();
  return 0;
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
  std::shared_ptr<Descriptor> d;
  {
    std::lock_guard<std::mutex> hold(gTableMutex);
    AddStandardHandles();
    if (fd < 0 || static_cast<std::size_t>(fd) >= gTable.size() || !gTable[static_cast<std::size_t>(fd)]) return Fail(EBADF);
    d = std::move(gTable[static_cast<std::size_t>(fd)]);
  }
  if (d->parked) return 0;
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
    d->locked = false;
    return 0;
  }
  DWORD how = (operation & LOCK_EX) != 0 ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if ((operation & LOCK_NB) != 0) how |= LOCKFILE_FAIL_IMMEDIATELY;
  if (!LockFileEx(d->handle, how, 0, 1, 0, &where)) {
    const DWORD code = GetLastError();
    return Fail(code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? EWOULDBLOCK : ErrnoOfWindowsError(code));
  }
  d->locked = true;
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

int Fchown(int fd, uid_t owner, gid_t group) {
  if (!Find(fd)) return -1;
  const bool own = (owner == kOwnId || owner == static_cast<uid_t>(-1)) && (group == kOwnId || group == static_cast<gid_t>(-1));
  return own ? 0 : Fail(EPERM);
}

int Renameat(int folder, const char* from, const char* to) {
  const std::wstring source = PathIn(folder, from);
  const std::wstring target = PathIn(folder, to);
  if (source.empty() || target.empty()) return -1;
  return RenameReplacing(source, target);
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

ssize_t Flistxattr(int fd, char* list, std::size_t size) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  if (!d->disk) return Fail(ENOTSUP);
  std::string names = std::string(kAttributesName) + '\0' + kSecurityName + '\0';
  if (size == 0) return static_cast<ssize_t>(names.size());
  if (size < names.size()) return Fail(ERANGE);
  return CopyOut(names, list, size);
}

ssize_t Fgetxattr(int fd, const char* attribute, void* value, std::size_t size) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  if (!d->disk) return Fail(ENOTSUP);
  std::string bytes;
  if (ReadAttribute(d->handle, attribute, bytes) != 0) return -1;
  if (size == 0) return static_cast<ssize_t>(bytes.size());
  if (size < bytes.size()) return Fail(ERANGE);
  return CopyOut(bytes, static_cast<char*>(value), size);
}

int Fsetxattr(int fd, const char* attribute, const void* value, std::size_t size) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  if (!d->disk) return Fail(ENOTSUP);
  if (std::strcmp(attribute, kAttributesName) == 0) {
    DWORD kept = 0;
    if (size != sizeof kept) return Fail(EINVAL);
    std::memcpy(&kept, value, sizeof kept);
    return WriteAttributes(d->handle, kept);
  }
  if (std::strcmp(attribute, kSecurityName) == 0) return WriteSecurity(d->handle, value, size);
  return Fail(ENOTSUP);
}

uid_t EffectiveUserId() { return kOwnId; }
gid_t EffectiveGroupId() { return kOwnId; }
mode_t CreationMask() { return 0; }

int Duplicate(int fd) {
  const std::shared_ptr<Descriptor> d = Find(fd);
  if (!d) return -1;
  auto copy = std::make_shared<Descriptor>(*d);
  // The lock is the open file's, which both share; one of them takes it
  // again if their file is ever opened anew.
  copy->locked = false;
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
  again->access = AccessOf(flags);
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
