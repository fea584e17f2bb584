// Loading a game folder into the tables, with no screen: the weapon names
// from WEAP.DB, the forty slots of kor.exe (opened for reading only, or for
// saving and locked) and the built-in defaults. The editor's start-up and
// the command-line verbs load through here, so both find the same files and
// fail with the same errors.
#pragma once

#include <functional>

#include "game/game_check.h"
#include "game/game_files.h"
#include "game/game_image.h"
#include "loadout/defaults.h"
#include "loadout/slots.h"
#include "weapondb/weapon_db.h"

namespace koredit {

struct GameTables {
  GameFiles files;
  SlotTable slots{};
  DefaultTable defaults{};
  HelicopterNames names{};
  WeaponDb db{};
  GameImage image;
  GameFileCheck gameCheck;  // whether the game file can be the game's program, as opened
};

// The steps of loading, in their order; the caller may act between them.
enum class LoadStep { kDatabaseRead, kGameFileOpened, kSlotsRead };

// Opens the current folder and finds its files, reads WEAP.DB, opens the
// game file with access (for saving: then removes koredit's own leftover
// temporary files, under the lock), reads its slots and checks it, then
// fills the defaults and names. Throws FileError or DbFormatError; WEAP.DB
// is read before the game file is opened, so a database that fails leaves
// the game file unopened (and uncreated). The game file stays open:
// CloseGameImage(tables.image).
void LoadTables(GameTables& tables, GameFileAccess access,
                const std::function<void(LoadStep)>& afterStep = {});

}  // namespace koredit
