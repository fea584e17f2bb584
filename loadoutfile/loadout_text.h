// The loadout text file that players share: the reader, which turns a file's
// bytes into the slots it names or into its errors, and the writer, which
// turns the whole slot table into such a file. Both work on bytes and tables
// only; opening files is the caller's business.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loadout/slot_edits.h"
#include "loadout/slots.h"
#include "weapondb/weapon_db.h"

namespace koredit {

// The version the writer puts in the first line ("# koredit loadout 1"), and
// the newest the reader takes.
constexpr int kLoadoutFormatVersion = 1;
// The reader lists this many errors, then one that counts the rest.
constexpr int kListedLoadoutTextErrors = 20;

struct LoadoutTextError {
  int line = 0;    // from 1
  int column = 0;  // from 1, in bytes from the start of the line; a byte-order mark does not count
  std::string message;
  bool operator==(const LoadoutTextError&) const = default;
};

// The slots a file names, indexed like SlotTable; an entry without a value is
// a slot the file leaves as it is.
using NamedSlots = std::array<std::optional<LoadoutSlot>, kSlotCount + 1>;

struct LoadoutTextReading {
  std::optional<NamedSlots> slots;  // only when errors is empty
  std::vector<LoadoutTextError> errors;
};

LoadoutTextReading ReadLoadoutText(std::string_view bytes, const HelicopterNames& names);
// Whether the bytes begin as a loadout file does, with "# koredit loadout "
// (of any version), after an optional byte-order mark.
bool BeginsAsLoadoutText(std::string_view bytes);

// The changes that give the slots a file names their records; the others
// stay as they are.
SlotChanges NamedSlotChanges(const SlotTable& slots, const NamedSlots& named);

// The whole file for slots 1 to 40: the version line, "# from SOURCE, DATE",
// then one section per helicopter with every slot, each weapon's name from
// db as a comment. Line ends are LF.
std::string WriteLoadoutText(const SlotTable& slots, const WeaponDb& db, const HelicopterNames& names,
                             std::string_view sourceName, std::string_view date);

// "FILE:LINE:COLUMN: message".
std::string LoadoutErrorLine(std::string_view fileName, const LoadoutTextError& error);

}  // namespace koredit
