/*
 * Matches a loadout target against the game folder's files in two independent ways. OwnFileOf
 * compares file identities, which catches links and other spellings of a file that is there.
 * HasOwnFileName compares the last part of a path with fixed names, then the folder's identity, so
 * it also catches a name not yet taken.
 */
#include "game/own_files.h"

#include <algorithm>
#include <string_view>

#include "base/text.h"
#include "fileio/paths.h"
#include "fileio/system_calls.h"
#include "game/game_folder.h"

namespace koredit {

std::optional<std::string> OwnFileOf(const GameFiles& files, const FileStatus& target) {
  const auto is = [&](const std::string& name) {
    FileStatus own{};
    return sys::Fstatat(files.folder.fd(), name.c_str(), &own, 0) == 0 && IdentityOf(own) == IdentityOf(target);
  };
  for (const std::string& name : {files.image, files.database, files.readme}) {
    if (is(name)) return name;
  }
  // Every backup's name there, numbered ones too.
  for (const std::string& name : {files.image, files.database}) {
    // A FileError ends this search alone: a match already in found still counts, and the loop goes
    // on to the next file.
    std::string found;
    try {
      FindBackupNames(files.folder.fd(), name, [&](const std::string& backup) {
        if (is(backup)) found = backup;
        return found.empty() ? BackupLook::kNotABackup : BackupLook::kOriginal;
      });
    } catch (const FileError&) {
      // A name that cannot be looked at is not found to be the target.
    }
    if (!found.empty()) return found;
  }
  return std::nullopt;
}

namespace {

// "kor.exe.orig.2" of "kor.exe.orig": a numbered original, in any case.
bool IsNumberedOf(std::string_view name, std::string_view backup) {
  // At least a dot and one digit must follow: "kor.exe.orig.2" has 14 characters against 12 and
  // passes, while "kor.exe.orig." stops here, before all_of could accept an empty number.
  if (name.size() < backup.size() + 2 || !SameIgnoringAsciiCase(name.substr(0, backup.size()), backup) ||
      name[backup.size()] != '.')
    return false;
  const std::string_view number = name.substr(backup.size() + 1);
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool HasOwnFileName(const GameFiles& files, const std::string& path) {
  static constexpr std::string_view kNames[] = {"kor.exe", "kor.exe.orig", "weap.db", "weap.db.orig", "readme.doc"};
  const std::string base = WindowsResolvedName(BaseName(path));
  if (std::none_of(std::begin(kNames), std::end(kNames), [&](std::string_view n) { return SameIgnoringAsciiCase(base, n); }) &&
      !IsNumberedOf(base, "kor.exe.orig") && !IsNumberedOf(base, "weap.db.orig"))
    return false;
  // Comparing identities makes any spelling of the folder count; a folder whose status cannot be
  // had gives false.
  FileStatus there{};
  FileStatus game{};
  return sys::Stat(DirName(path).c_str(), &there) == 0 && sys::Fstat(files.folder.fd(), &game, "the game folder") == 0 &&
         IdentityOf(there) == IdentityOf(game);
}

}  // namespace koredit
