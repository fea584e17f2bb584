#include "game/own_files.h"

#include <algorithm>
#include <string_view>

#include "base/text.h"
#include "fileio/paths.h"
#include "fileio/system_calls.h"
#include "game/game_folder.h"

namespace koredit {

std::optional<std::string> OwnFileOf(const GameFiles& files, const FileStatus& target) {
  for (const std::string& name :
       {files.image, BackupName(files.image), files.database, BackupName(files.database), files.readme}) {
    FileStatus own{};
    if (sys::Fstatat(files.folder.fd(), name.c_str(), &own, 0) == 0 && IdentityOf(own) == IdentityOf(target)) return name;
  }
  return std::nullopt;
}

bool HasOwnFileName(const GameFiles& files, const std::string& path) {
  static constexpr std::string_view kNames[] = {"kor.exe", "kor.exe.orig", "weap.db", "weap.db.orig", "readme.doc"};
  const std::string base = WindowsResolvedName(BaseName(path));
  if (std::none_of(std::begin(kNames), std::end(kNames), [&](std::string_view n) { return SameIgnoringAsciiCase(base, n); }))
    return false;
  FileStatus there{};
  FileStatus game{};
  return sys::Stat(DirName(path).c_str(), &there) == 0 && sys::Fstat(files.folder.fd(), &game, "the game folder") == 0 &&
         IdentityOf(there) == IdentityOf(game);
}

}  // namespace koredit
