/*
 * Wraps the system's id of a user in a value, so that owners compare as strings.
 */
#include "fileio/file_owner.h"

#include <cerrno>
#include <utility>

#include "fileio/file_error.h"
#include "fileio/native_calls.h"
#include "fileio/system_calls.h"

namespace koredit {

FileOwner FileOwner::OfProcess() { return FileOwner(native::ProcessUser()); }

FileOwner FileOwner::OfOpenFile(int fd, const std::string& name) {
  std::string id;
  // A failed look-up throws here, so no FileOwner is built from an id left unfilled.
  if (sys::OwnerOf(fd, id, name) != 0) throw FileError(errno, name);
  return FileOwner(std::move(id));
}

std::string FileOwner::Printable() const { return native::OwnerName(id_); }

bool FileOwner::IsSuperuser() const { return native::IsSuperuser(id_); }

}  // namespace koredit
