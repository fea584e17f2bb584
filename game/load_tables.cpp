/*
 * Fills one GameTables from the current folder; t.image borrows the folder descriptor that t.files
 * holds, so t.files must stay open as long as t.image is used.
 */
#include "game/load_tables.h"

#include "weapondb/db_file.h"

namespace koredit {

void LoadTables(GameTables& t, GameFileAccess access, const std::function<void(LoadStep)>& afterStep) {
  const auto step = [&](LoadStep done) {
    // The default afterStep is empty, and calling an empty std::function would throw.
    if (afterStep) afterStep(done);
  };
  t.files = FindGameFiles();
  t.slots = SlotTable{};
  t.db = WeaponDb{};
  t.files.databaseFile = LoadWeaponDb(t.db, t.files.folder.fd(), t.files.database);
  step(LoadStep::kDatabaseRead);

  t.image = GameImage{};
  t.image.name = t.files.image;
  t.image.folder = t.files.folder.fd();
  OpenGameImage(t.image, access);
  if (access == GameFileAccess::kReadWriteLocked) RemoveLeftovers(t.files);
  step(LoadStep::kGameFileOpened);

  ReadSlotTable(t.image, t.slots);
  t.gameCheck = CheckGameImage(t.image);
  step(LoadStep::kSlotsRead);

  LoadDefaults(t.names, t.defaults);
}

}  // namespace koredit
