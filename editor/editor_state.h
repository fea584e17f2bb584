// The loadout editor's state (the helicopter shown and the cursor rows),
// what follows from it (the slots shown, the current slot), and the tables
// the editor works on, its undo history among them, with the viewer its ?
// key opens and the loadout files its W and L keys write and load.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "loadout/defaults.h"
#include "loadout/slot_history.h"
#include "loadout/slots.h"
#include "picker/picker_state.h"
#include "tui/console.h"
#include "weapondb/weapon_db.h"

namespace koredit {

struct EditorState {
  std::int16_t helicopter = 1;
  std::int16_t cursorRow = 1;          // 1-based within the helicopter
  std::int16_t previousCursorRow = 1;  // where the marker stood before the last move
};

// The shown helicopter's slots, first to last.
SlotRange ShownSlots(const EditorState& state);
// The number of slot rows of the shown helicopter: 9 or 13.
int RowCount(const EditorState& state);
// The slot table index of row 1 to RowCount of the shown helicopter.
int SlotOfRow(const EditorState& state, int row);
// The slot under the marker.
int CurrentSlot(const EditorState& state);
// Shows the helicopter of slot 1 to 40 with the marker on its row.
void ShowSlot(EditorState& state, int slot);

// What W (write the loadout to a file) or L (load a loadout file) did: the
// changes a loaded file makes (none for a write, or when nothing was
// loaded), and the lines that say how it went.
struct LoadoutFileResult {
  SlotChanges changes;
  std::vector<std::string> note;
};
// Asks for the file's name on the row given and does the job.
using LoadoutFileAction = std::function<LoadoutFileResult(Console&, int row)>;

struct EditorTables {
  SlotTable& slots;
  const DefaultTable& defaults;
  const HelicopterNames& names;
  WeaponDb& db;
  PickerState& picker;
  PickerLines& pickerLines;
  EditorState& state;
  SlotHistory& history;
  // The README viewer for the ? key, which reports its own failures; none:
  // ? only redraws.
  std::function<void(Console&)> showReadme;
  // W and L; none: the key does nothing.
  LoadoutFileAction writeLoadoutFile;
  LoadoutFileAction loadLoadoutFile;
};

}  // namespace koredit
