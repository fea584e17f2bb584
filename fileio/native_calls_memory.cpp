// The POSIX file calls over folders and files held in memory (see
// memory_files.h). A file or folder is a node, kept alive by its names and
// by the open files of it, so that a descriptor stays good across a rename
// or a removal of its name, as on Linux; an open file (what open makes and
// a duplicate shares) holds the position, the flags and flock's lock; a
// descriptor is a small number for one open file. Only the owner's
// permission bits count, as the one user owns every file. The program runs
// on one thread.
#include <unistd.h>  // getentropy

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "fileio/memory_files.h"
#include "fileio/native_calls.h"
#include "fileio/replace_file.h"

namespace koredit {
namespace {

// The device every node is on.
constexpr std::uint64_t kDevice = 0x6d656d;
// The most a file may hold, as a file system's own limit.
constexpr std::size_t kMostFileBytes = std::size_t{1} << 30;
constexpr std::size_t kMostNameLength = 255;
constexpr int kFirstDescriptor = 3;  // 0 to 2 stand for the standard streams, which are not files here

struct OpenDescription;

struct Node {
  bool folder = false;
  mode_t mode = 0;  // the permission bits
  std::uint64_t inode = 0;
  nlink_t links = 0;
  std::time_t modified = 0;
  // Bumped with each change of a file's bytes, so that the real folder's
  // copy is known to be behind.
  std::uint64_t version = 0;
  std::string bytes;                                      // a file's
  std::map<std::string, std::shared_ptr<Node>> entries;  // a folder's
  std::weak_ptr<Node> parent;                             // a folder's
  // flock's lock: the open files holding it, each exclusively or not.
  std::map<const OpenDescription*, bool> lockers;
};

struct OpenDescription {
  std::shared_ptr<Node> node;
  int flags = 0;
  std::int64_t position = 0;

  ~OpenDescription() { node->lockers.erase(this); }
};

// What the real folder holds under a name: a node's bytes at a version.
struct Held {
  std::uint64_t inode = 0;
  std::uint64_t version = 0;
  bool operator==(const Held&) const = default;
};

struct Mirrored {
  std::shared_ptr<Node> folder;
  memory::ChangeSink sink;
  std::map<std::string, Held> held;
};

struct FileSystem {
  std::shared_ptr<Node> root;
  std::shared_ptr<Node> current;
  std::vector<std::shared_ptr<OpenDescription>> descriptors;  // by number, from kFirstDescriptor
  std::optional<Mirrored> mirrored;
  mode_t mask = 022;
  std::uint64_t lastInode = 1;
  std::string programPath = "/usr/bin/koredit";
};

FileSystem& Files();

int Fail(int err) {
  errno = err;
  return -1;
}

std::shared_ptr<Node> NewNode(bool folder, mode_t mode) {
  auto node = std::make_shared<Node>();
  node->folder = folder;
  node->mode = mode & 07777;
  node->inode = ++Files().lastInode;
  node->modified = std::time(nullptr);
  node->links = folder ? 2 : 0;
  return node;
}

void ResetFiles(FileSystem& fs) {
  fs.descriptors.clear();
  fs.mirrored.reset();
  fs.mask = 022;
  fs.root = NewNode(true, 0755);
  fs.current = fs.root;
}

FileSystem& Files() {
  static FileSystem fs = [] {
    FileSystem made;
    made.root = std::make_shared<Node>();
    made.root->folder = true;
    made.root->mode = 0755;
    made.root->links = 2;
    made.root->inode = 1;
    made.current = made.root;
    return made;
  }();
  return fs;
}

bool MayRead(const Node& n) { return (n.mode & 0400) != 0; }
bool MayWrite(const Node& n) { return (n.mode & 0200) != 0; }
bool MaySearch(const Node& n) { return (n.mode & 0100) != 0; }

// O_RDONLY, O_WRONLY or O_RDWR (O_ACCMODE also holds O_PATH on some C
// libraries).
int AccessOf(int flags) { return flags & 3; }

std::shared_ptr<Node> ParentOf(const std::shared_ptr<Node>& folder) {
  std::shared_ptr<Node> parent = folder->parent.lock();
  return parent ? parent : Files().root;
}

std::shared_ptr<OpenDescription> Descriptor(int fd) {
  FileSystem& fs = Files();
  const int at = fd - kFirstDescriptor;
  if (at < 0 || static_cast<std::size_t>(at) >= fs.descriptors.size() || !fs.descriptors[static_cast<std::size_t>(at)]) {
    errno = EBADF;
    return nullptr;
  }
  return fs.descriptors[static_cast<std::size_t>(at)];
}

// The descriptor of an open file that may be read, written or flushed
// (not one opened only to name its file, O_PATH).
std::shared_ptr<OpenDescription> UsableDescriptor(int fd) {
  std::shared_ptr<OpenDescription> f = Descriptor(fd);
  if (f && (f->flags & O_PATH) != 0) {
    errno = EBADF;
    return nullptr;
  }
  return f;
}

int AddDescriptor(std::shared_ptr<OpenDescription> f) {
  std::vector<std::shared_ptr<OpenDescription>>& table = Files().descriptors;
  const auto free = std::find(table.begin(), table.end(), nullptr);
  if (free != table.end()) {
    *free = std::move(f);
    return static_cast<int>(free - table.begin()) + kFirstDescriptor;
  }
  table.push_back(std::move(f));
  return static_cast<int>(table.size()) - 1 + kFirstDescriptor;
}

// Where a path leads: the folder its last name is in, that name ("" when the
// path ends in "." or "..", or is the root) and what it names, if anything.
struct Lookup {
  std::shared_ptr<Node> folder;
  std::string name;
  std::shared_ptr<Node> node;
  bool endsInSlash = false;
};

int Find(int at, const char* path, Lookup& found) {
  if (path == nullptr || *path == '\0') return Fail(ENOENT);
  FileSystem& fs = Files();
  std::shared_ptr<Node> here;
  if (path[0] == '/') {
    here = fs.root;
  } else if (at == AT_FDCWD) {
    here = fs.current;
  } else {
    const std::shared_ptr<OpenDescription> f = Descriptor(at);
    if (!f) return -1;
    if (!f->node->folder) return Fail(ENOTDIR);
    here = f->node;
  }
  std::vector<std::string> names;
  const std::string text(path);
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t slash = std::min(text.find('/', start), text.size());
    if (slash > start) names.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  found = Lookup{};
  found.endsInSlash = text.back() == '/';
  if (names.empty()) {
    found.folder = here;
    found.node = here;
    return 0;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (!here->folder) return Fail(ENOTDIR);
    if (!MaySearch(*here)) return Fail(EACCES);
    if (name.size() > kMostNameLength) return Fail(ENAMETOOLONG);
    std::shared_ptr<Node> next;
    if (name == ".") {
      next = here;
    } else if (name == "..") {
      next = ParentOf(here);
    } else {
      const auto entry = here->entries.find(name);
      if (entry != here->entries.end()) next = entry->second;
    }
    if (i + 1 == names.size()) {
      found.folder = here;
      found.name = name == "." || name == ".." ? std::string() : name;
      found.node = next;
      return 0;
    }
    if (!next) return Fail(ENOENT);
    here = next;
  }
  return 0;
}

// A found name that must be there, and be a folder when the path ended in
// a slash.
int FindExisting(int at, const char* path, Lookup& found) {
  if (Find(at, path, found) != 0) return -1;
  if (!found.node) return Fail(ENOENT);
  if (found.endsInSlash && !found.node->folder) return Fail(ENOTDIR);
  return 0;
}

void Status(const Node& n, FileStatus* st) {
  *st = FileStatus{};
  st->st_dev = kDevice;
  st->st_ino = n.inode;
  st->st_mode = static_cast<mode_t>((n.folder ? S_IFDIR : S_IFREG) | n.mode);
  st->st_nlink = n.links;
  st->st_uid = memory::kOwner;
  st->st_gid = memory::kOwnerGroup;
  st->st_size = static_cast<off_t>(n.bytes.size());
  st->st_blksize = 4096;
  st->st_blocks = static_cast<blkcnt_t>((n.bytes.size() + 511) / 512);
  st->st_mtime = n.modified;
}

void Changed(Node& n) {
  ++n.version;
  n.modified = std::time(nullptr);
}

void AddName(Node& folder, const std::string& name, const std::shared_ptr<Node>& node) {
  folder.entries[name] = node;
  folder.modified = std::time(nullptr);
  if (node->folder) {
    ++folder.links;
  } else {
    ++node->links;
  }
}

void DropName(Node& folder, const std::string& name) {
  const auto entry = folder.entries.find(name);
  if (entry == folder.entries.end()) return;
  if (entry->second->folder) {
    --folder.links;
  } else {
    --entry->second->links;
  }
  folder.entries.erase(entry);
  folder.modified = std::time(nullptr);
}

// The owner's sink, told of one change: 0, or the error the call fails with.
int Tell(memory::ChangeKind kind, const std::string& name, std::string_view bytes = {}) {
  Mirrored& m = *Files().mirrored;
  const int err = m.sink(memory::FolderChange{kind, name, bytes});
  return err == 0 ? 0 : Fail(err);
}

bool IsMirrored(const std::shared_ptr<Node>& folder) {
  const std::optional<Mirrored>& m = Files().mirrored;
  return m && m->folder == folder;
}

// Whether the real folder is behind on name, a name of node in the
// mirrored folder: it holds an older state of the file, or none, and the
// name is not one of the program's temporary files (which only a rename
// puts in place).
bool Behind(const Mirrored& m, const std::string& name, const Node& node) {
  const auto held = m.held.find(name);
  if (held == m.held.end()) return !IsTemporaryFileName(name);
  return !(held->second == Held{node.inode, node.version});
}

// Puts each name of the file node in the mirrored folder that the real
// folder is behind on.
int PutWhereBehind(const std::shared_ptr<Node>& node) {
  std::optional<Mirrored>& m = Files().mirrored;
  if (!m || node->folder) return 0;
  for (const auto& [name, entry] : m->folder->entries) {
    if (entry != node || !Behind(*m, name, *node)) continue;
    if (Tell(memory::ChangeKind::kPut, name, node->bytes) != 0) return -1;
    m->held[name] = Held{node->inode, node->version};
  }
  return 0;
}

// The mirrored folder flushed: each file named in it that the real folder
// does not hold yet is put there.
int PutNewNames() {
  Mirrored& m = *Files().mirrored;
  for (const auto& [name, entry] : m.folder->entries) {
    if (entry->folder || m.held.count(name) != 0 || !Behind(m, name, *entry)) continue;
    if (Tell(memory::ChangeKind::kPut, name, entry->bytes) != 0) return -1;
    m.held[name] = Held{entry->inode, entry->version};
  }
  return 0;
}

// An open file of node with flags, its permissions checked (a file just
// made may be opened as asked whatever its mode).
int OpenNode(const std::shared_ptr<Node>& node, int flags, bool made) {
  if ((flags & O_DIRECTORY) != 0 && !node->folder) return Fail(ENOTDIR);
  if ((flags & O_PATH) == 0) {
    const int access = AccessOf(flags);
    if (node->folder && (access != O_RDONLY || (flags & O_CREAT) != 0)) return Fail(EISDIR);
    if (!made) {
      if ((access == O_RDONLY || access == O_RDWR) && !MayRead(*node)) return Fail(EACCES);
      if ((access == O_WRONLY || access == O_RDWR) && !MayWrite(*node)) return Fail(EACCES);
    }
    if ((flags & O_TRUNC) != 0 && access != O_RDONLY && !node->bytes.empty()) {
      node->bytes.clear();
      Changed(*node);
    }
  }
  auto f = std::make_shared<OpenDescription>();
  f->node = node;
  f->flags = flags & ~(O_CREAT | O_EXCL | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  return AddDescriptor(std::move(f));
}

int OpenAt(int at, const char* path, int flags, mode_t mode) {
  Lookup l;
  if (Find(at, path, l) != 0) return -1;
  if (!l.node) {
    if ((flags & O_CREAT) == 0) return Fail(ENOENT);
    if (l.name.empty() || l.endsInSlash) return Fail(EISDIR);
    if (!MayWrite(*l.folder)) return Fail(EACCES);
    const std::shared_ptr<Node> made = NewNode(false, static_cast<mode_t>(mode & ~Files().mask));
    AddName(*l.folder, l.name, made);
    return OpenNode(made, flags, true);
  }
  if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) return Fail(EEXIST);
  if (l.endsInSlash && !l.node->folder) return Fail(ENOTDIR);
  return OpenNode(l.node, flags, false);
}

ssize_t ReadAt(OpenDescription& f, void* buffer, std::size_t size, std::int64_t offset) {
  if (f.node->folder) return Fail(EISDIR);
  if (AccessOf(f.flags) == O_WRONLY) return Fail(EBADF);
  const std::string& bytes = f.node->bytes;
  if (offset >= static_cast<std::int64_t>(bytes.size())) return 0;
  const std::size_t n = std::min(size, bytes.size() - static_cast<std::size_t>(offset));
  std::memcpy(buffer, bytes.data() + offset, n);
  return static_cast<ssize_t>(n);
}

ssize_t WriteAt(OpenDescription& f, const void* buffer, std::size_t size, std::int64_t offset) {
  if (f.node->folder || AccessOf(f.flags) == O_RDONLY) return Fail(EBADF);
  if (size == 0) return 0;
  if (static_cast<std::uint64_t>(offset) + size > kMostFileBytes) return Fail(EFBIG);
  std::string& bytes = f.node->bytes;
  const auto end = static_cast<std::size_t>(offset) + size;
  try {
    if (bytes.size() < end) bytes.resize(end, '\0');
  } catch (const std::bad_alloc&) {
    return Fail(ENOSPC);
  }
  std::memcpy(bytes.data() + offset, buffer, size);
  Changed(*f.node);
  return static_cast<ssize_t>(size);
}

// The full path of a folder, from the root.
std::string PathOfFolder(std::shared_ptr<Node> folder) {
  std::string path;
  while (folder != Files().root) {
    const std::shared_ptr<Node> parent = ParentOf(folder);
    for (const auto& [name, entry] : parent->entries) {
      if (entry == folder) {
        path = "/" + name + path;
        break;
      }
    }
    folder = parent;
  }
  return path.empty() ? "/" : path;
}

// A full path of node: the first name it has, found from the root; "" when
// it has none.
std::string PathOf(const std::shared_ptr<Node>& node) {
  if (node->folder) return PathOfFolder(node);
  std::vector<std::shared_ptr<Node>> folders{Files().root};
  while (!folders.empty()) {
    const std::shared_ptr<Node> folder = folders.back();
    folders.pop_back();
    for (const auto& [name, entry] : folder->entries) {
      if (entry == node) {
        const std::string within = PathOfFolder(folder);
        return (within == "/" ? "" : within) + "/" + name;
      }
      if (entry->folder) folders.push_back(entry);
    }
  }
  return {};
}

ssize_t CopyOut(const std::string& text, char* buffer, std::size_t size) {
  const std::size_t n = std::min(text.size(), size);
  std::memcpy(buffer, text.data(), n);
  return static_cast<ssize_t>(n);
}

bool Within(const std::shared_ptr<Node>& folder, const std::shared_ptr<Node>& ancestor) {
  for (std::shared_ptr<Node> at = folder;; at = ParentOf(at)) {
    if (at == ancestor) return true;
    if (at == Files().root) return false;
  }
}

int Rename(int at, const char* from, const char* to, bool replace) {
  Lookup a;
  Lookup b;
  if (FindExisting(at, from, a) != 0 || Find(at, to, b) != 0) return -1;
  if (a.name.empty() || b.name.empty()) return Fail(EBUSY);
  if (!MayWrite(*a.folder) || !MayWrite(*b.folder)) return Fail(EACCES);
  if (b.endsInSlash && !a.node->folder) return Fail(ENOTDIR);
  if (b.node == a.node) return 0;
  if (b.node) {
    if (!replace) return Fail(EEXIST);
    if (a.node->folder && !b.node->folder) return Fail(ENOTDIR);
    if (!a.node->folder && b.node->folder) return Fail(EISDIR);
    if (b.node->folder && !b.node->entries.empty()) return Fail(ENOTEMPTY);
  }
  if (a.node->folder && Within(b.folder, a.node)) return Fail(EINVAL);
  const std::shared_ptr<Node> moved = a.node;
  // The real folder takes the file first; what it refuses is not done.
  if (IsMirrored(b.folder) && !moved->folder) {
    if (Tell(memory::ChangeKind::kPut, b.name, moved->bytes) != 0) return -1;
    Files().mirrored->held[b.name] = Held{moved->inode, moved->version};
  }
  if (b.node) DropName(*b.folder, b.name);
  AddName(*b.folder, b.name, moved);
  DropName(*a.folder, a.name);
  if (moved->folder) moved->parent = b.folder;
  std::optional<Mirrored>& m = Files().mirrored;
  if (IsMirrored(a.folder) && m->held.count(a.name) != 0 && Tell(memory::ChangeKind::kRemove, a.name) == 0)
    m->held.erase(a.name);
  return 0;
}

struct Listing {
  std::vector<std::pair<std::string, std::shared_ptr<Node>>> names;
  std::size_t next = 0;
  FolderEntry entry{};
};

}  // namespace

namespace memory {

void Reset() { ResetFiles(Files()); }

int MakeFolder(const std::string& path, mode_t mode) {
  std::string made;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    made = path.substr(0, slash);
    start = slash + 1;
    if (made.empty() || made.back() == '/') continue;
    Lookup l;
    if (Find(AT_FDCWD, made.c_str(), l) != 0) return -1;
    if (l.node) {
      if (!l.node->folder) return Fail(ENOTDIR);
      continue;
    }
    const std::shared_ptr<Node> folder = NewNode(true, mode);
    folder->parent = l.folder;
    AddName(*l.folder, l.name, folder);
  }
  return 0;
}

int PutFile(const std::string& path, std::string_view bytes, mode_t mode) {
  Lookup l;
  if (Find(AT_FDCWD, path.c_str(), l) != 0) return -1;
  if (l.name.empty() || (l.node && l.node->folder)) return Fail(EISDIR);
  std::shared_ptr<Node> file = l.node;
  if (!file) {
    file = NewNode(false, mode);
    AddName(*l.folder, l.name, file);
  }
  file->bytes.assign(bytes);
  file->mode = mode & 07777;
  Changed(*file);
  return 0;
}

int LinkFile(const std::string& existing, const std::string& path) {
  Lookup a;
  Lookup b;
  if (FindExisting(AT_FDCWD, existing.c_str(), a) != 0 || Find(AT_FDCWD, path.c_str(), b) != 0) return -1;
  if (a.node->folder) return Fail(EPERM);
  if (b.node) return Fail(EEXIST);
  if (b.name.empty()) return Fail(EISDIR);
  AddName(*b.folder, b.name, a.node);
  return 0;
}

std::optional<std::string> FileBytes(const std::string& path) {
  Lookup l;
  if (FindExisting(AT_FDCWD, path.c_str(), l) != 0 || l.node->folder) return std::nullopt;
  return l.node->bytes;
}

std::vector<std::string> NamesIn(const std::string& path) {
  Lookup l;
  std::vector<std::string> names;
  if (FindExisting(AT_FDCWD, path.c_str(), l) != 0 || !l.node->folder) return names;
  for (const auto& [name, entry] : l.node->entries) names.push_back(name);
  return names;
}

void Mirror(const std::string& path, ChangeSink sink) {
  FileSystem& fs = Files();
  fs.mirrored.reset();
  Lookup l;
  if (!sink || FindExisting(AT_FDCWD, path.c_str(), l) != 0 || !l.node->folder) return;
  Mirrored m{l.node, std::move(sink), {}};
  for (const auto& [name, entry] : l.node->entries) {
    if (!entry->folder) m.held[name] = Held{entry->inode, entry->version};
  }
  fs.mirrored = std::move(m);
}

void SetCreationMask(mode_t mask) { Files().mask = mask & 0777; }
void SetProgramPath(const std::string& path) { Files().programPath = path; }

int OpenDescriptorCount() {
  const std::vector<std::shared_ptr<OpenDescription>>& table = Files().descriptors;
  return static_cast<int>(std::count_if(table.begin(), table.end(), [](const auto& f) { return f != nullptr; }));
}

}  // namespace memory

namespace native {

int Open(const char* path, int flags, mode_t mode) { return OpenAt(AT_FDCWD, path, flags, mode); }
int Openat(int folder, const char* path, int flags, mode_t mode) { return OpenAt(folder, path, flags, mode); }

int Close(int fd) {
  std::shared_ptr<OpenDescription> f = Descriptor(fd);
  if (!f) return -1;
  Files().descriptors[static_cast<std::size_t>(fd - kFirstDescriptor)].reset();
  // The last descriptor of the open file: its lock goes, and what was
  // written through it reaches the real folder, as the system's cache
  // would take it to the disk.
  if (f.use_count() > 1) return 0;
  const std::shared_ptr<Node> node = f->node;
  f.reset();
  return PutWhereBehind(node);
}

ssize_t Read(int fd, void* buffer, std::size_t size) {
  const std::shared_ptr<OpenDescription> f = UsableDescriptor(fd);
  if (!f) return -1;
  const ssize_t n = ReadAt(*f, buffer, size, f->position);
  if (n > 0) f->position += n;
  return n;
}

ssize_t Pread(int fd, void* buffer, std::size_t size, off_t offset) {
  const std::shared_ptr<OpenDescription> f = UsableDescriptor(fd);
  if (!f) return -1;
  if (offset < 0) return Fail(EINVAL);
  return ReadAt(*f, buffer, size, offset);
}

ssize_t Write(int fd, const void* buffer, std::size_t size) {
  const std::shared_ptr<OpenDescription> f = UsableDescriptor(fd);
  if (!f) return -1;
  const std::int64_t at = (f->flags & O_APPEND) != 0 ? static_cast<std::int64_t>(f->node->bytes.size()) : f->position;
  const ssize_t n = WriteAt(*f, buffer, size, at);
  if (n > 0) f->position = at + n;
  return n;
}

ssize_t Pwrite(int fd, const void* buffer, std::size_t size, off_t offset) {
  const std::shared_ptr<OpenDescription> f = UsableDescriptor(fd);
  if (!f) return -1;
  if (offset < 0) return Fail(EINVAL);
  return WriteAt(*f, buffer, size, offset);
}

int Fsync(int fd) {
  const std::shared_ptr<OpenDescription> f = UsableDescriptor(fd);
  if (!f) return -1;
  if (f->node->folder) return IsMirrored(f->node) ? PutNewNames() : 0;
  return PutWhereBehind(f->node);
}

int Ftruncate(int fd, off_t length) {
  const std::shared_ptr<OpenDescription> f = UsableDescriptor(fd);
  if (!f) return -1;
  if (length < 0 || f->node->folder || AccessOf(f->flags) == O_RDONLY) return Fail(EINVAL);
  if (static_cast<std::uint64_t>(length) > kMostFileBytes) return Fail(EFBIG);
  try {
    f->node->bytes.resize(static_cast<std::size_t>(length), '\0');
  } catch (const std::bad_alloc&) {
    return Fail(ENOSPC);
  }
  Changed(*f->node);
  return 0;
}

int Fstat(int fd, FileStatus* st) {
  const std::shared_ptr<OpenDescription> f = Descriptor(fd);
  if (!f) return -1;
  Status(*f->node, st);
  return 0;
}

int Stat(const char* path, FileStatus* st) { return Fstatat(AT_FDCWD, path, st, 0); }

// No name is a link here: AT_SYMLINK_NOFOLLOW changes nothing.
int Fstatat(int folder, const char* path, FileStatus* st, int /*flags*/) {
  Lookup l;
  if (FindExisting(folder, path, l) != 0) return -1;
  Status(*l.node, st);
  return 0;
}

int Fcntl(int fd, int command, int argument) {
  const std::shared_ptr<OpenDescription> f = Descriptor(fd);
  if (!f) return -1;
  constexpr int kChangeable = O_APPEND | O_NONBLOCK;
  if (command == F_GETFL) return f->flags & (3 | O_PATH | kChangeable);
  if (command == F_SETFL) {
    f->flags = (f->flags & ~kChangeable) | (argument & kChangeable);
    return 0;
  }
  return Fail(EINVAL);
}

// One exclusive holder or any number of shared ones; a lock is never waited
// for (nothing else runs that could let it go).
int Flock(int fd, int operation) {
  const std::shared_ptr<OpenDescription> f = UsableDescriptor(fd);
  if (!f) return -1;
  std::map<const OpenDescription*, bool>& lockers = f->node->lockers;
  if ((operation & LOCK_UN) != 0) {
    lockers.erase(f.get());
    return 0;
  }
  const bool exclusive = (operation & LOCK_EX) != 0;
  if (!exclusive && (operation & LOCK_SH) == 0) return Fail(EINVAL);
  for (const auto& [holder, heldExclusive] : lockers) {
    if (holder != f.get() && (exclusive || heldExclusive)) return Fail(EWOULDBLOCK);
  }
  lockers[f.get()] = exclusive;
  return 0;
}

int Fchmod(int fd, mode_t mode) {
  const std::shared_ptr<OpenDescription> f = UsableDescriptor(fd);
  if (!f) return -1;
  f->node->mode = mode & 07777;
  return 0;
}

// The one user owns every file: the owner is always given, and the mode
// goes without the set-ID and sticky bits; the files here have no extended
// attributes to keep.
int KeepProperties(int from, int to, bool& ownerGiven) {
  const std::shared_ptr<OpenDescription> old = Descriptor(from);
  const std::shared_ptr<OpenDescription> made = old ? UsableDescriptor(to) : nullptr;
  if (!made) return -1;
  ownerGiven = true;
  made->node->mode = old->node->mode & 0777;
  return 0;
}

int KeepModifiedTime(int from, int to) {
  const std::shared_ptr<OpenDescription> old = Descriptor(from);
  const std::shared_ptr<OpenDescription> made = old ? UsableDescriptor(to) : nullptr;
  if (!made) return -1;
  made->node->modified = old->node->modified;
  return 0;
}

int OwnerOf(int fd, std::string& owner) {
  if (!Descriptor(fd)) return -1;
  owner = std::to_string(memory::kOwner);
  return 0;
}

std::string ProcessUser() { return std::to_string(memory::kOwner); }
std::string OwnerName(const std::string& owner) { return "uid " + owner; }
bool IsSuperuser(const std::string& owner) { return owner == "0"; }

int Renameat(int folder, const char* from, const char* to) { return Rename(folder, from, to, true); }
int RenameatNoReplace(int folder, const char* from, const char* to) { return Rename(folder, from, to, false); }

// The page's folder has no hard links for the program to make (the rename
// that refuses an existing name never fails here for want of one).
int Linkat(int folder, const char* from, const char* /*to*/) {
  Lookup l;
  if (FindExisting(folder, from, l) != 0) return -1;
  return Fail(EPERM);
}

int RenameatOverHeld(int folder, const char* from, const char* to, int held) {
  const int rc = Rename(folder, from, to, true);
  const int err = errno;
  Close(held);
  errno = err;
  return rc;
}

FolderListing* Opendirat(int folder) {
  const int fd = OpenAt(folder, ".", O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return nullptr;
  const std::shared_ptr<Node> node = Descriptor(fd)->node;
  Close(fd);
  auto listing = new Listing;
  listing->names.emplace_back(".", node);
  listing->names.emplace_back("..", ParentOf(node));
  for (const auto& [name, entry] : node->entries) listing->names.emplace_back(name, entry);
  // The listing is the program's only handle on it, given back to Readdir
  // and Closedir.
  return reinterpret_cast<FolderListing*>(listing);
}

FolderEntry* Readdir(FolderListing* folder) {
  auto* listing = reinterpret_cast<Listing*>(folder);
  if (listing->next >= listing->names.size()) return nullptr;
  const auto& [name, node] = listing->names[listing->next++];
  listing->entry = FolderEntry{};
  listing->entry.d_ino = node->inode;
  listing->entry.d_type = node->folder ? DT_DIR : DT_REG;
  std::memcpy(listing->entry.d_name, name.c_str(), name.size() + 1);
  return &listing->entry;
}

void Closedir(FolderListing* folder) { delete reinterpret_cast<Listing*>(folder); }

int Unlinkat(int folder, const char* path) {
  Lookup l;
  if (FindExisting(folder, path, l) != 0) return -1;
  if (l.name.empty() || l.node->folder) return Fail(EISDIR);
  if (!MayWrite(*l.folder)) return Fail(EACCES);
  std::optional<Mirrored>& m = Files().mirrored;
  if (IsMirrored(l.folder) && m->held.count(l.name) != 0) {
    if (Tell(memory::ChangeKind::kRemove, l.name) != 0) return -1;
    m->held.erase(l.name);
  }
  DropName(*l.folder, l.name);
  return 0;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The one user of the memory file system has no home of its own.
std::optional<std::string> HomeOfProcessUser() { return std::nullopt; }

int Mkdirat(int folder, const char* path, mode_t mode) {
  Lookup l;
  if (Find(folder, path, l) != 0) return -1;
  if (l.node) return Fail(EEXIST);
  if (l.name.empty()) return Fail(EEXIST);
  if (!MayWrite(*l.folder)) return Fail(EACCES);
  const std::shared_ptr<Node> made = NewNode(true, static_cast<mode_t>(mode & ~Files().mask));
  made->parent = l.folder;
  AddName(*l.folder, l.name, made);
  return 0;
}

int Faccessat(int folder, const char* path, int mode) {
  Lookup l;
  if (FindExisting(folder, path, l) != 0) return -1;
  const bool refused = ((mode & R_OK) != 0 && !MayRead(*l.node)) || ((mode & W_OK) != 0 && !MayWrite(*l.node)) ||
                       ((mode & X_OK) != 0 && !MaySearch(*l.node));
  return refused ? Fail(EACCES) : 0;
}

ssize_t Readlinkat(int folder, const char* path, char* /*buffer*/, std::size_t /*size*/) {
  Lookup l;
  if (FindExisting(folder, path, l) != 0) return -1;
  return Fail(EINVAL);
}

bool OnPseudoFileSystem(int /*fd*/) { return false; }

// No open file here is a link.
ssize_t ReadLinkOf(int fd, char* /*buffer*/, std::size_t /*size*/) {
  if (!Descriptor(fd)) return -1;
  return Fail(EINVAL);
}

mode_t CreationMask() { return Files().mask; }

int Duplicate(int fd) {
  std::shared_ptr<OpenDescription> f = Descriptor(fd);
  if (!f) return -1;
  return AddDescriptor(std::move(f));
}

int Reopen(int fd, int flags) {
  const std::shared_ptr<OpenDescription> f = Descriptor(fd);
  if (!f) return -1;
  return OpenNode(f->node, flags & ~(O_CREAT | O_EXCL), false);
}

bool RandomBytes(void* buffer, std::size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  // getentropy gives at most 256 bytes a call.
  for (std::size_t done = 0; done < size;) {
    const std::size_t n = std::min<std::size_t>(256, size - done);
    if (::getentropy(out + done, n) != 0) return false;
    done += n;
  }
  return true;
}

int CurrentFolder(std::string& path) {
  path = PathOfFolder(Files().current);
  return 0;
}

int EnterFolder(const char* path) {
  Lookup l;
  if (FindExisting(AT_FDCWD, path, l) != 0) return -1;
  if (!l.node->folder) return Fail(ENOTDIR);
  if (!MaySearch(*l.node)) return Fail(EACCES);
  Files().current = l.node;
  return 0;
}

ssize_t ProgramPath(char* buffer, std::size_t size) { return CopyOut(Files().programPath, buffer, size); }

ssize_t OpenFilePath(int fd, char* buffer, std::size_t size) {
  const std::shared_ptr<OpenDescription> f = Descriptor(fd);
  if (!f) return -1;
  const std::string path = PathOf(f->node);
  if (path.empty()) return Fail(ENOENT);
  return CopyOut(path, buffer, size);
}

}  // namespace native
}  // namespace koredit
