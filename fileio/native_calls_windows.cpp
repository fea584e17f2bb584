// The POSIX file calls made of Win32 ones, and of the NT calls beneath them
// where a name is opened within a folder held open. A descriptor is a small
// number in a table of handles. A name within an open folder (and, once a
// folder is entered, a relative name) is opened through the folder's own
// handle, as openat opens it through the folder's descriptor, so that
// whatever becomes of the folder's path (renamed, a junction on it turned
// elsewhere) the calls stay within the folder opened; any other path is
// made full by Windows' rules and handed to the system in the form that
// takes any length ("\\?\C:\..."). Paths are UTF-8 here and UTF-16 at every
// system call; '/' and '\' both separate names.
#include <windows.h>
#include <winternl.h>
#include <winioctl.h>
#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fileio/native_calls.h"
#include "fileio/paths.h"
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

// The NT calls' answers this layer tells apart (ntstatus.h's values).
constexpr NTSTATUS kStatusObjectNameCollision = static_cast<NTSTATUS>(0xC0000035L);
constexpr NTSTATUS kStatusFileIsADirectory = static_cast<NTSTATUS>(0xC00000BAL);
constexpr NTSTATUS kStatusCannotDelete = static_cast<NTSTATUS>(0xC0000121L);
// Windows' error for a folder where a file was asked for, which the
// headers lack.
constexpr DWORD kErrorDirectoryNotSupported = 336;
// The information classes of NtSetInformationFile this layer gives, some
// of them past the ones winternl.h names.
constexpr ULONG kFileRenameInformation = 10;
constexpr ULONG kFileLinkInformation = 11;
constexpr ULONG kFileDispositionInformation = 13;
constexpr ULONG kFileDispositionInformationEx = 64;
constexpr ULONG kFileRenameInformationEx = 65;
// Their flags: a rename that replaces, with POSIX semantics (the file
// replaced may be open); a removal with POSIX semantics (the name goes at
// once) that a read-only file does not stop.
constexpr ULONG kRenameReplaceIfExists = 0x1;
constexpr ULONG kRenamePosixSemantics = 0x2;
constexpr ULONG kDispositionDelete = 0x1;
constexpr ULONG kDispositionPosixSemantics = 0x2;
constexpr ULONG kDispositionIgnoreReadOnly = 0x10;

int Fail(int err) {
  errno = err;
  return -1;
}

int FailWithLastError() { return Fail(ErrnoOfWindowsError(GetLastError())); }

// The Windows error of an NT call's failure, as the Win32 call over it
// would have set it.
DWORD ErrorOfStatus(NTSTATUS status) {
  if (status == kStatusFileIsADirectory) return kErrorDirectoryNotSupported;
  return RtlNtStatusToDosError(status);
}

int FailWithStatus(NTSTATUS status) { return Fail(ErrnoOfWindowsError(ErrorOfStatus(status))); }

// NtSetInformationFile, with its information class as the number the
// system takes: ntdll's own, found once.
NTSTATUS SetInformation(HANDLE file, void* information, ULONG size, ULONG kind) {
  using Call = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, ULONG);
  static const Call call = reinterpret_cast<Call>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile")));
  IO_STATUS_BLOCK io{};
  return call(file, &io, information, size, kind);
}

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
  // The full path it was opened by, as Windows' rules make it, for what
  // Windows' own rules must resolve from it ("..", a device's name) and to
  // be told as the current folder.
  std::wstring path;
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

bool StartsWith(const std::wstring& text, const wchar_t* start) { return text.rfind(start, 0) == 0; }

// The path made full from the process's current folder by Windows' rules
// ("." and ".." taken out, '/' as a backslash, trailing dots and spaces
// dropped; a device's name as the device's path, such as \\.\NUL). A path
// in the form of any length is the system's as it is.
std::wstring FullPath(const std::wstring& path) {
  if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\??\\")) return path;
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  full.resize(got < n ? got : 0);
  return full.empty() ? path : full;
}

std::wstring LongPath(const std::wstring& full) { return Wide(WindowsLongPath(Narrow(full))); }

std::wstring Joined(const std::wstring& folder, const std::wstring& name) {
  if (name.empty()) return folder;
  return folder.empty() || IsSeparator(folder.back()) ? folder + name : folder + L"\\" + name;
}

// The folder entered last (EnterFolder), held open for as long as it is the
// current one: relative names are opened through its handle. Should the
// process's current folder change by any other way (a call of the runtime),
// that one is the current folder again. The handle is shared whole, as a
// file's are, so that the folder can still be removed once it is left.
struct EnteredFolder {
  std::shared_ptr<Descriptor> folder;
  std::wstring processFolder;  // the process's current folder as it was once this one was entered
};
std::mutex gEnteredMutex;
EnteredFolder gEntered;

std::wstring ProcessFolder() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return {};
  std::wstring here(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, here.data());
  here.resize(got < n ? got : 0);
  return here;
}

std::shared_ptr<Descriptor> CurrentFolderHeld() {
  std::lock_guard<std::mutex> hold(gEnteredMutex);
  if (gEntered.folder && ProcessFolder() != gEntered.processFolder) gEntered = EnteredFolder{};
  return gEntered.folder;
}

// Where the name a call is given lies: within a folder this layer holds
// open, found through its handle (name within it, "" for the folder
// itself), or else at path, full and in the form of any length.
struct Place {
  std::shared_ptr<Descriptor> folder;
  std::wstring name;
  std::wstring path;
  std::wstring full;  // the full path, as a descriptor keeps it

  // The last name, as Windows resolves it.
  std::wstring LastName() const {
    const std::wstring& of = folder ? name : full;
    const std::size_t separator = of.find_last_of(L"\\/");
    return separator == std::wstring::npos ? of : of.substr(separator + 1);
  }
};

Place PlaceOfFullPath(const std::wstring& path) {
  Place p;
  p.full = FullPath(path);
  p.path = LongPath(p.full);
  return p;
}

// Where name, named within folder (an open folder, or AT_FDCWD), lies; or
// nullopt with errno set.
std::optional<Place> PlaceOf(int folder, const char* name) {
  std::wstring path = Wide(name);
  if (path.empty()) {
    errno = ENOENT;
    return std::nullopt;
  }
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  if (IsAbsolute(path)) return PlaceOfFullPath(path);
  std::shared_ptr<Descriptor> within;
  if (folder == AT_FDCWD) {
    within = CurrentFolderHeld();
  } else {
    within = Find(folder);
    if (!within) return std::nullopt;
    if (!within->folder) {
      errno = ENOTDIR;
      return std::nullopt;
    }
  }
  if (!within) return PlaceOfFullPath(path);
  const std::optional<std::string> there = WindowsNameWithin(Narrow(path));
  // A name Windows' own rules must resolve ("..", a device's) is resolved
  // from the folder's path.
  if (!there) return PlaceOfFullPath(Joined(within->path, path));
  Place p;
  p.folder = within;
  p.name = Wide(*there);
  p.full = Joined(within->path, p.name);
  return p;
}

// The full path of place in the NT calls' own form: \??\C:\x for
// \\?\C:\x.
std::wstring NtPath(const Place& place) {
  const std::wstring& path = place.path;
  if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) return L"\\??\\" + path.substr(4);
  return path;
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
// A folder opened as one may not be renamed or removed meanwhile, so that
// the path its descriptor keeps (for what Windows' own rules resolve from
// it) names it as long as it is open.
constexpr DWORD kShareFolder = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Opens name within the folder held (NtCreateFile with the folder's handle
// as the root, the name's case ignored as Win32's calls ignore it).
HANDLE OpenWithin(const Place& place, DWORD access, DWORD disposition, DWORD attributes, ULONG options, DWORD share,
                  bool* made) {
  UNICODE_STRING name{};
  name.Buffer = const_cast<wchar_t*>(place.name.c_str());
  name.Length = name.MaximumLength = static_cast<USHORT>(place.name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES object{};
  InitializeObjectAttributes(&object, &name, OBJ_CASE_INSENSITIVE, place.folder->handle, nullptr);
  ULONG how = FILE_OPEN;
  if (disposition == CREATE_NEW) how = FILE_CREATE;
  if (disposition == OPEN_ALWAYS) how = FILE_OPEN_IF;
  IO_STATUS_BLOCK io{};
  HANDLE h = INVALID_HANDLE_VALUE;
  const NTSTATUS status =
      NtCreateFile(&h, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &object, &io, nullptr, attributes, share, how,
                   options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT, nullptr, 0);
  if (status < 0) {
    SetLastError(ErrorOfStatus(status));
    return INVALID_HANDLE_VALUE;
  }
  if (made != nullptr) *made = io.Information == FILE_CREATED;
  return h;
}

// Opens place: a link at the name is followed unless follow is false, when
// the link itself is opened. Returns the handle or INVALID_HANDLE_VALUE with
// GetLastError set; made tells whether the file was made by it.
HANDLE OpenAt(const Place& place, DWORD access, DWORD disposition, DWORD attributes, bool follow,
              DWORD share = kShareAll, bool* made = nullptr) {
  const auto open = [&](bool noFollow) {
    if (place.folder)
      return OpenWithin(place, access, disposition, attributes, noFollow ? FILE_OPEN_REPARSE_POINT : 0, share, made);
    const DWORD flags = attributes | FILE_FLAG_BACKUP_SEMANTICS | (noFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE h = CreateFileW(place.path.c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (made != nullptr)
      *made = h != INVALID_HANDLE_VALUE &&
              (disposition == CREATE_NEW || (disposition == OPEN_ALWAYS && GetLastError() != ERROR_ALREADY_EXISTS));
    return h;
  };
  HANDLE h = open(!follow);
  if (h != INVALID_HANDLE_VALUE && !follow && disposition == OPEN_EXISTING) {
    // A reparse point that is no link (a file of a cloud folder, a
    // deduplicated file) is opened as the file it is.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !IsNameSurrogate(tag.ReparseTag)) {
      CloseHandle(h);
      h = open(false);
    }
  }
  return h;
}

// The attributes of the file at place, its link not followed, or
// INVALID_FILE_ATTRIBUTES where there is none.
DWORD AttributesAt(const Place& place) {
  HANDLE h = OpenAt(place, FILE_READ_ATTRIBUTES, OPEN_EXISTING, 0, false);
  if (h == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(h, &info) != FALSE;
  CloseHandle(h);
  return known ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

// Gives the open file attributes (FILE_ATTRIBUTE_NORMAL for none), its
// times as they are; a Windows error code.
DWORD SetAttributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) ? ERROR_SUCCESS : GetLastError();
}

// A name that begins with a dot is one Linux keeps out of sight: a file
// made under it is hidden here too, as koredit's temporary files are.
bool IsHiddenName(const std::wstring& name) { return !name.empty() && name.front() == L'.'; }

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

int OpenPlace(const std::optional<Place>& place, int flags, mode_t mode) {
  if (!place) return -1;
  const DWORD disposition = DispositionOf(flags);
  // A new file's mode without a write bit makes it read-only; the handle
  // that makes it may write it all the same, as on Linux.
  DWORD attributes = (mode & 0222) == 0 && (flags & O_CREAT) != 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  if ((flags & O_CREAT) != 0 && IsHiddenName(place->LastName()))
    attributes = (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_HIDDEN;
  // O_EXCL makes a new file where a link is and never follows one.
  const bool follow = (flags & O_NOFOLLOW) == 0 && disposition != CREATE_NEW;
  bool made = false;
  HANDLE h = OpenAt(*place, AccessOf(flags), disposition, attributes, follow,
                    (flags & O_DIRECTORY) != 0 ? kShareFolder : kShareAll, &made);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // Windows refuses to open a folder for writing as access denied.
    if (code == ERROR_ACCESS_DENIED && (flags & O_ACCMODE) != O_RDONLY) {
      const DWORD attrs = AttributesAt(*place);
      if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) return Fail(EISDIR);
    }
    return Fail(ErrnoOfWindowsError(code));
  }
  auto d = std::make_shared<Descriptor>();
  d->handle = h;
  d->path = place->full;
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

// What the link at place leads to, as the link names it.
int LinkTarget(const Place& place, std::string& target) {
  HANDLE h = OpenAt(place, FILE_READ_ATTRIBUTES, OPEN_EXISTING, 0, false);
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
// INVALID_HANDLE_VALUE: the rights to read or change a file's security, or
// to write its attributes, are ones its handle may not have been opened
// with.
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
  const DWORD kept = (basic.FileAttributes & ~kKeptAttributes) | (old.FileAttributes & kKeptAttributes);
  if (const DWORD code = SetAttributes(to, kept); code != ERROR_SUCCESS) return Fail(ErrnoOfWindowsError(code));
  return 0;
}

// FILE_RENAME_INFORMATION and FILE_LINK_INFORMATION, whose first byte is
// ReplaceIfExists, and FILE_RENAME_INFORMATION_EX, with its flags there.
struct RenameInformation {
  ULONG flags;
  HANDLE root;
  ULONG length;
  WCHAR name[1];
};

// Gives the open file the name of place (in place of its own, or as a
// second one for kFileLinkInformation): within the folder held (its
// handle as the root), or at its full path.
NTSTATUS SetName(HANDLE file, const Place& place, ULONG kind, ULONG flags) {
  const std::wstring name = place.folder ? place.name : NtPath(place);
  const std::size_t bytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(offsetof(RenameInformation, name) + bytes + sizeof(wchar_t), 0);
  auto* info = reinterpret_cast<RenameInformation*>(buffer.data());
  info->flags = flags;
  info->root = place.folder ? place.folder->handle : nullptr;
  info->length = static_cast<ULONG>(bytes);
  std::memcpy(info->name, name.data(), bytes);
  return SetInformation(file, buffer.data(), static_cast<ULONG>(buffer.size()), kind);
}

// A file given a name that is not hidden from a hidden one (a temporary
// file) comes out hidden only where the file at the new name was: it is
// made visible before the name is given, and hidden again should the name
// not be given.
class ShownUnderNewName {
 public:
  ShownUnderNewName() = default;
  ShownUnderNewName(const ShownUnderNewName&) = delete;
  ShownUnderNewName& operator=(const ShownUnderNewName&) = delete;
  ~ShownUnderNewName() {
    if (changer_ != INVALID_HANDLE_VALUE) CloseHandle(changer_);
  }

  // For the file open as h, named from, to be named to: a Windows error
  // code.
  DWORD Show(HANDLE h, const Place& from, const Place& to) {
    FILE_BASIC_INFO basic{};
    if (!IsHiddenName(from.LastName()) || IsHiddenName(to.LastName()) ||
        !GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ||
        (basic.FileAttributes & FILE_ATTRIBUTE_HIDDEN) == 0)
      return ERROR_SUCCESS;
    const DWORD replaced = AttributesAt(to);
    if (replaced != INVALID_FILE_ATTRIBUTES && (replaced & FILE_ATTRIBUTE_HIDDEN) != 0) return ERROR_SUCCESS;
    changer_ = WithAccess(h, FILE_WRITE_ATTRIBUTES);
    if (changer_ == INVALID_HANDLE_VALUE) return GetLastError();
    attributes_ = basic.FileAttributes;
    return SetAttributes(changer_, attributes_ & ~FILE_ATTRIBUTE_HIDDEN);
  }

  // Once the name was given, or was not.
  void Named(bool given) {
    if (!given && changer_ != INVALID_HANDLE_VALUE && attributes_ != 0) SetAttributes(changer_, attributes_);
  }

 private:
  HANDLE changer_ = INVALID_HANDLE_VALUE;
  DWORD attributes_ = 0;  // the file's attributes before, once made visible
};

enum class AtNewName { kRefused, kReplaced };

// Renames from (its link itself, never followed) to to. A file at to is
// refused (EEXIST) or replaced: with POSIX semantics where the file system
// has them (Windows 10 on NTFS, for files opened to share their deletion,
// as this layer opens every file), so that the file replaced may be open
// and held, the caller's descriptor of it, stays open for it; elsewhere as
// Windows always did, which replaces no open file: held is closed first.
// held is closed by the time it returns, whatever the outcome. The file
// comes out hidden as ShownUnderNewName says.
int Rename(const std::optional<Place>& from, const std::optional<Place>& to, AtNewName atNewName,
           std::shared_ptr<Descriptor> held = nullptr) {
  const auto closeHeld = [&held] {
    if (held) CloseHandle(held->handle);
    held.reset();
  };
  if (!from || !to) {
    const int err = errno;
    closeHeld();
    return Fail(err);
  }
  HANDLE h = OpenAt(*from, DELETE | FILE_READ_ATTRIBUTES, OPEN_EXISTING, 0, false);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    closeHeld();
    return Fail(ErrnoOfWindowsError(code));
  }
  NTSTATUS status;
  {
    ShownUnderNewName shown;
    if (const DWORD code = shown.Show(h, *from, *to); code != ERROR_SUCCESS) {
      CloseHandle(h);
      closeHeld();
      return Fail(ErrnoOfWindowsError(code));
    }
    if (atNewName == AtNewName::kRefused) {
      status = SetName(h, *to, kFileRenameInformation, 0);
    } else {
      status = SetName(h, *to, kFileRenameInformationEx, kRenameReplaceIfExists | kRenamePosixSemantics);
      if (status < 0) {
        closeHeld();
        status = SetName(h, *to, kFileRenameInformation, kRenameReplaceIfExists);
      }
    }
    closeHeld();
    shown.Named(status >= 0);
  }
  CloseHandle(h);
  if (status == kStatusObjectNameCollision) return Fail(EEXIST);
  return status < 0 ? FailWithStatus(status) : 0;
}

// Gives the file at from (its link itself, never followed) the second name
// to, refused (EEXIST) where to exists; EPERM where the file system has no
// hard links (FAT). The file comes out hidden as ShownUnderNewName says.
int Link(const std::optional<Place>& from, const std::optional<Place>& to) {
  if (!from || !to) return -1;
  HANDLE h = OpenAt(*from, FILE_READ_ATTRIBUTES, OPEN_EXISTING, 0, false);
  if (h == INVALID_HANDLE_VALUE) return FailWithLastError();
  NTSTATUS status;
  {
    ShownUnderNewName shown;
    if (const DWORD code = shown.Show(h, *from, *to); code != ERROR_SUCCESS) {
      CloseHandle(h);
      return Fail(ErrnoOfWindowsError(code));
    }
    status = SetName(h, *to, kFileLinkInformation, 0);
    shown.Named(status >= 0);
  }
  CloseHandle(h);
  if (status == kStatusObjectNameCollision) return Fail(EEXIST);
  const DWORD code = status < 0 ? ErrorOfStatus(status) : ERROR_SUCCESS;
  if (code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION) return Fail(EPERM);
  return status < 0 ? FailWithStatus(status) : 0;
}

// Removes the name at place (a link itself, never what it leads to), with
// POSIX semantics where the file system has them, so that the name goes at
// once; else the name goes once the file's last handle is closed. Removing
// a name is the folder's matter, as on Linux: a read-only file goes all the
// same.
int Remove(const Place& place) {
  HANDLE h = OpenAt(place, DELETE | FILE_READ_ATTRIBUTES, OPEN_EXISTING, 0, false);
  if (h == INVALID_HANDLE_VALUE) return FailWithLastError();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) {
    const DWORD code = GetLastError();
    CloseHandle(h);
    return Fail(ErrnoOfWindowsError(code));
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !IsLink(h)) {
    CloseHandle(h);
    return Fail(EISDIR);
  }
  ULONG flags = kDispositionDelete | kDispositionPosixSemantics | kDispositionIgnoreReadOnly;
  NTSTATUS status = SetInformation(h, &flags, sizeof flags, kFileDispositionInformationEx);
  if (status < 0) {
    BOOLEAN remove = TRUE;
    status = SetInformation(h, &remove, sizeof remove, kFileDispositionInformation);
    const DWORD readOnly = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
    if (status == kStatusCannotDelete && readOnly != 0) {
      HANDLE changer = WithAccess(h, FILE_WRITE_ATTRIBUTES);
      if (changer != INVALID_HANDLE_VALUE && SetAttributes(changer, info.dwFileAttributes & ~readOnly) == ERROR_SUCCESS) {
        status = SetInformation(h, &remove, sizeof remove, kFileDispositionInformation);
        if (status < 0) SetAttributes(changer, info.dwFileAttributes);
      }
      if (changer != INVALID_HANDLE_VALUE) CloseHandle(changer);
    }
  }
  CloseHandle(h);
  return status < 0 ? FailWithStatus(status) : 0;
}

}  // namespace

}  // namespace koredit::native

namespace koredit {

// A folder's entries, read through a handle of its own, a batch at a time.
struct FolderListing {
  HANDLE folder = INVALID_HANDLE_VALUE;
  std::vector<unsigned char> batch = std::vector<unsigned char>(64 * 1024);
  std::size_t next = 0;  // where the next entry of the batch is
  bool inBatch = false;  // the batch holds an entry not yet given
  bool ended = false;
  int given = 0;    // "." and ".." first, then the names found
  int failure = 0;  // what ended the listing, when not its end
  FolderEntry entry{};
};

}  // namespace koredit

namespace koredit::native {

int Open(const char* path, int flags, mode_t mode) { return OpenPlace(PlaceOf(AT_FDCWD, path), flags, mode); }
int Openat(int folder, const char* path, int flags, mode_t mode) { return OpenPlace(PlaceOf(folder, path), flags, mode); }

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
    HANDLE writer = ReOpenFile(d->handle, GENERIC_WRITE, kShareAll, FILE_FLAG_BACKUP_SEMANTICS);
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
  const std::optional<Place> place = PlaceOf(folder, path);
  if (!place) return -1;
  HANDLE h = OpenAt(*place, FILE_READ_ATTRIBUTES, OPEN_EXISTING, 0, (flags & AT_SYMLINK_NOFOLLOW) == 0);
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
  if (const DWORD code = SetAttributes(d->handle, attributes); code != ERROR_SUCCESS) return Fail(ErrnoOfWindowsError(code));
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
  return Rename(PlaceOf(folder, from), PlaceOf(folder, to), AtNewName::kReplaced);
}

int RenameatOverHeld(int folder, const char* from, const char* to, int held) {
  std::optional<Place> source = PlaceOf(folder, from);
  std::optional<Place> target = PlaceOf(folder, to);
  const int err = errno;
  std::shared_ptr<Descriptor> d = Take(held);
  errno = err;
  return Rename(source, target, AtNewName::kReplaced, std::move(d));
}

int Linkat(int folder, const char* from, const char* to) { return Link(PlaceOf(folder, from), PlaceOf(folder, to)); }

int RenameatNoReplace(int folder, const char* from, const char* to) {
  return Rename(PlaceOf(folder, from), PlaceOf(folder, to), AtNewName::kRefused);
}

FolderListing* Opendirat(int folder) {
  // The folder opened anew, so that the listing has a place of its own to
  // read on from.
  const std::optional<Place> place = PlaceOf(folder, ".");
  if (!place) return nullptr;
  auto listing = std::make_unique<FolderListing>();
  listing->folder = OpenAt(*place, FILE_LIST_DIRECTORY, OPEN_EXISTING, 0, true);
  if (listing->folder == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfWindowsError(GetLastError());
    return nullptr;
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
    if (!folder->inBatch) {
      if (folder->ended ||
          !GetFileInformationByHandleEx(folder->folder, FileFullDirectoryInfo, folder->batch.data(),
                                        static_cast<DWORD>(folder->batch.size()))) {
        const DWORD code = folder->ended ? ERROR_NO_MORE_FILES : GetLastError();
        folder->ended = true;
        if (code != ERROR_NO_MORE_FILES && code != ERROR_FILE_NOT_FOUND && folder->failure == 0)
          folder->failure = ErrnoOfWindowsError(code);
        errno = folder->failure;
        return nullptr;
      }
      folder->next = 0;
      folder->inBatch = true;
    }
    FILE_FULL_DIR_INFO info{};
    std::memcpy(&info, folder->batch.data() + folder->next, offsetof(FILE_FULL_DIR_INFO, FileName));
    const auto* name = reinterpret_cast<const wchar_t*>(folder->batch.data() + folder->next + offsetof(FILE_FULL_DIR_INFO, FileName));
    const std::string entry = Narrow(name, info.FileNameLength / sizeof(wchar_t));
    if (info.NextEntryOffset == 0) {
      folder->inBatch = false;
    } else {
      folder->next += info.NextEntryOffset;
    }
    if (entry == "." || entry == ".." || entry.size() >= sizeof folder->entry.d_name) continue;
    std::memcpy(folder->entry.d_name, entry.c_str(), entry.size() + 1);
    return &folder->entry;
  }
}

void Closedir(FolderListing* folder) {
  if (folder->folder != INVALID_HANDLE_VALUE) CloseHandle(folder->folder);
  delete folder;
}

int Unlinkat(int folder, const char* path) {
  const std::optional<Place> place = PlaceOf(folder, path);
  return place ? Remove(*place) : -1;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const wchar_t* value = _wgetenv(Wide(name).c_str());
  if (value == nullptr) return std::nullopt;
  return Narrow(value, std::wcslen(value));
}

// A Windows user's home is %USERPROFILE%, which EnvironmentValue gives.
std::optional<std::string> HomeOfProcessUser() { return std::nullopt; }

int Mkdirat(int folder, const char* path, mode_t /*mode*/) {
  const std::optional<Place> place = PlaceOf(folder, path);
  if (!place) return -1;
  if (!place->folder) {
    if (CreateDirectoryW(place->path.c_str(), nullptr)) return 0;
    return Fail(ErrnoOfWindowsError(GetLastError()));
  }
  HANDLE h = OpenWithin(*place, FILE_LIST_DIRECTORY, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, FILE_DIRECTORY_FILE, kShareAll,
                        nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail(ErrnoOfWindowsError(GetLastError()));
  CloseHandle(h);
  return 0;
}

int Faccessat(int folder, const char* path, int mode) {
  const std::optional<Place> place = PlaceOf(folder, path);
  if (!place) return -1;
  DWORD access = FILE_READ_ATTRIBUTES;
  if ((mode & R_OK) != 0) access |= GENERIC_READ;
  if ((mode & W_OK) != 0) access |= GENERIC_WRITE;
  // Opening for the access asked is the one check that weighs the file's
  // security and its read-only bit as an open will.
  HANDLE h = OpenAt(*place, access, OPEN_EXISTING, 0, true);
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
  const std::optional<Place> place = PlaceOf(folder, path);
  if (!place) return -1;
  std::string target;
  if (LinkTarget(*place, target) != 0) return -1;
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
  if (h == INVALID_HANDLE_VALUE) return OpenPlace(PlaceOfFullPath(d->path), flags & ~(O_CREAT | O_EXCL | O_TRUNC), 0);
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
  if (const std::shared_ptr<Descriptor> held = CurrentFolderHeld()) {
    path = Narrow(held->path);
    return 0;
  }
  const std::wstring here = ProcessFolder();
  if (here.empty()) return FailWithLastError();
  path = Narrow(here);
  return 0;
}

int EnterFolder(const char* path) {
  const std::optional<Place> place = PlaceOf(AT_FDCWD, path);
  if (!place) return -1;
  // To read it where it may be read, else only to name the files in it.
  HANDLE h = OpenAt(*place, GENERIC_READ, OPEN_EXISTING, 0, true);
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) h = OpenAt(*place, FILE_TRAVERSE, OPEN_EXISTING, 0, true);
  if (h == INVALID_HANDLE_VALUE) return FailWithLastError();
  BY_HANDLE_FILE_INFORMATION info{};
  const int refusal = !GetFileInformationByHandle(h, &info)                     ? ErrnoOfWindowsError(GetLastError())
                      : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? ENOTDIR
                                                                                 : 0;
  if (refusal != 0) {
    CloseHandle(h);
    return Fail(refusal);
  }
  auto held = std::shared_ptr<Descriptor>(new Descriptor, [](Descriptor* d) {
    CloseHandle(d->handle);
    delete d;
  });
  held->handle = h;
  held->path = place->full;
  held->folder = true;
  // The process's own current folder follows where Windows lets it (a path
  // shorter than MAX_PATH, on most systems): a child process or the
  // runtime would look there. No call of this layer relies on it.
  SetCurrentDirectoryW(place->full.c_str());
  std::lock_guard<std::mutex> hold(gEnteredMutex);
  gEntered = EnteredFolder{std::move(held), ProcessFolder()};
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

std::string SystemPathOf(const char* path) {
  const std::optional<Place> place = PlaceOf(AT_FDCWD, path);
  if (!place) return {};
  return Narrow(place->folder ? LongPath(place->full) : place->path);
}

}  // namespace koredit::native
