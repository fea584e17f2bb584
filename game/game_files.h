// The game folder's three files: the names koredit opens them by, found
// once, before any of them is opened, and used everywhere after that (the
// opens, the saves and every message).
#pragma once

#include <string>

#include "loadout/game_image.h"
#include "weapondb/weapon_db.h"

namespace koredit {

inline constexpr char kReadmeFileName[] = "README.DOC";

struct GameFiles {
  std::string image = kGameImageName;
  std::string database = kWeaponDbName;
  std::string readme = kReadmeFileName;
};

// The files of the current folder.
GameFiles FindGameFiles();

}  // namespace koredit
