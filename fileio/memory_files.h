// The file system of a system that gives the program none of its own (the
// browser): folders and files held in memory, which the native calls of
// native_calls_memory.cpp work on with POSIX's meaning, for one user who
// owns every file. No symbolic link is ever made in it.
//
// Its owner fills it (the game folder as read from the player's folder) and
// names one folder it mirrors: each completed change of that folder's files
// is told to the owner as it happens, in order, before the call that made it
// returns, so that the owner can carry it out on the real folder; a change
// the owner cannot carry out fails that call, with nothing changed here.
// The changes told:
//   - a file renamed into the folder: put there, whole;
//   - a file of the folder made, written or cut: put there whole once it is
//     flushed or its last descriptor closed (or, made, once the folder is
//     flushed);
//   - a name of the folder removed (by a rename too): removed.
// The program's temporary files (replace_file.h), which only a rename puts
// in place, are never put there.
// A name the real folder could not remove after a rename stays there (a
// copy under the old name), so that nothing is lost.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/native_types.h"

namespace koredit::memory {

enum class ChangeKind : std::uint8_t {
  kPut,     // the file name holds bytes now, all of them
  kRemove,  // name is gone
};

struct FolderChange {
  ChangeKind kind = ChangeKind::kPut;
  std::string name;        // within the mirrored folder
  std::string_view bytes;  // kPut: the file's bytes, valid during the call
};

// What the owner made of a change: 0 when it was carried out, else the error
// number the call that made it fails with (EIO, EACCES).
using ChangeSink = std::function<int(const FolderChange&)>;

// The one user every file belongs to, who runs the program, and the group.
inline constexpr unsigned kOwner = 1000;
inline constexpr unsigned kOwnerGroup = 1000;

// Everything gone: an empty root folder "/" as the current folder, no folder
// mirrored, no descriptor open, the creation mask 022.
void Reset();

// What the owner sets up, told to no one; each gives 0, or -1 with errno
// set as the calls do. A path is taken from the current folder unless it
// starts with "/".
// Makes the folder path, and those above it that are missing.
int MakeFolder(const std::string& path, mode_t mode = 0755);
// Makes the file path with bytes, or gives the one there those bytes.
int PutFile(const std::string& path, std::string_view bytes, mode_t mode = 0644);
// Gives the file existing a second name, path.
int LinkFile(const std::string& existing, const std::string& path);

// The bytes of the file path; nullopt when it is no file.
std::optional<std::string> FileBytes(const std::string& path);
// The names in the folder path ("." and ".." left out), sorted; none when
// it is no folder.
std::vector<std::string> NamesIn(const std::string& path);

// Tells sink of the changes of the folder path's files from now on (see
// above); the real folder is taken to hold its files as they are now. An
// empty sink, or a path that is no folder, mirrors nothing.
void Mirror(const std::string& path, ChangeSink sink);

void SetCreationMask(mode_t mask);
// What the calls give as the running program's path.
void SetProgramPath(const std::string& path);

// The descriptors open now.
int OpenDescriptorCount();

}  // namespace koredit::memory
