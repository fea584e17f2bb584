#include "game/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "fileio/system_calls.h"
#include "game/game_folder.h"

namespace koredit {

std::optional<std::string> OwnFileAt(const GameFiles& files, const std::string& path) {
  struct stat target {};
  if (sys::Stat(path.c_str(), &target) != 0) return std::nullopt;
  for (const std::string& name : {files.image, BackupName(files.image), files.database, files.readme}) {
    struct stat own {};
    if (sys::Fstatat(files.folder.fd(), name.c_str(), &own, 0) == 0 && own.st_dev == target.st_dev &&
        own.st_ino == target.st_ino)
      return name;
  }
  return std::nullopt;
}

}  // namespace koredit
