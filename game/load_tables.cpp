#include "game/load_tables.h"

#include "weapondb/db_file.h"

namespace koredit {

void LoadTables(GameTables& t, GameFileAccess access, const std::function<void(LoadStep)>& afterStep) {
  const auto step = [&](LoadStep done) {
    if (afterStep) afterStep(done);
  };
  t.files = FindGameFiles();
  t.slots = SlotTable{};
  t.db = WeaponDb{};
  LoadWeaponDb(t.db, t.files.database);
  step(LoadStep::kDatabaseRead);

  t.image = GameImage{};
  t.image.name = t.files.image;
  OpenGameImage(t.image, access);
  step(LoadStep::kGameFileOpened);

  ReadSlotTable(t.image, t.slots);
  t.gameCheck = CheckGameImage(t.image);
  step(LoadStep::kSlotsRead);

  LoadDefaults(t.names, t.defaults);
}

}  // namespace koredit
