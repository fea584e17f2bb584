// The loadout text file that players share: the reader, which turns a file's
// bytes into the slots it names (and the weapon names of its [Names]
// section) or into its errors, and the writer, which turns the slot table,
// or some of its slots, and weapon names into such a file; and the slot
// settings of the command line ("Apache 3 rounds 16"), read by the same
// slot-line reader. The reader takes UTF-8 (with a byte-order mark or
// without) and UTF-16 LE or BE with a byte-order mark, as Windows' editors
// save it; the writer writes UTF-8 with LF line ends on every system. All
// work on bytes and tables only; opening files is the caller's business.
#pragma once

#include <array>
#include <cstdint>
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
  // From 1, in the file's own units from the start of the line: bytes in a
  // UTF-8 file, 16-bit units in a UTF-16 one (one a character, two for a
  // character past U+FFFF), as the editors that save each count them. A
  // byte-order mark does not count.
  int column = 0;
  std::string message;
  bool operator==(const LoadoutTextError&) const = default;
};

// What a slot line gives its slot: the fields it names. A full line names
// all three; a partial one ("4 rounds 12") leaves the others as they are.
struct SlotLineFields {
  std::optional<std::int16_t> code;
  std::optional<std::int16_t> rounds;
  std::optional<std::uint8_t> shots;
  bool operator==(const SlotLineFields&) const = default;
};

// slot with the fields the line names put in.
LoadoutSlot WithFields(LoadoutSlot slot, const SlotLineFields& fields);
// The fields of a full line that gives a slot this record.
SlotLineFields AllFieldsOf(const LoadoutSlot& record);

// The slots a file names, indexed like SlotTable; an entry without a value is
// a slot the file leaves as it is.
using NamedSlots = std::array<std::optional<SlotLineFields>, kSlotCount + 1>;

// The names a file's [Names] section gives weapons of WEAP.DB, indexed by
// weapon number (1 to 100): code page 437, without blanks at the ends, at
// most 30 characters; empty for "none", the weapon left without a name. An
// entry without a value is a weapon the file leaves as it is.
using NamedWeapons = std::array<std::optional<std::string>, kWeaponCount + 1>;

struct LoadoutTextReading {
  std::optional<NamedSlots> slots;  // only when errors is empty
  NamedWeapons weaponNames{};       // with slots: the names its [Names] section gives
  std::vector<LoadoutTextError> errors;
};

// A weapon may be named by its WEAP.DB name (weapon "Stinger"), which db
// gives; a name that is no weapon's, or more than one's, is an error. Text
// outside the comments that is not UTF-8 (a file saved in a code page, such
// as Windows' "ANSI") is an error of its line; a comment may hold any bytes.
LoadoutTextReading ReadLoadoutText(std::string_view bytes, const HelicopterNames& names, const WeaponDb& db);

// Settings of slots, each a helicopter's name and a slot line as the file
// has it under that helicopter's heading ("Apache 3 weapon 15 rounds 16",
// "black hawk 2 empty"), read together as one file's lines are: an error's
// line is the number of its setting, from 1, and its column counts from the
// setting's first byte.
LoadoutTextReading ReadSlotSettings(const std::vector<std::string>& settings, const HelicopterNames& names,
                                    const WeaponDb& db);
// Whether the bytes begin as a loadout file does, with "# koredit loadout "
// (of any version), in UTF-8 after an optional byte-order mark, or in UTF-16
// after one.
bool BeginsAsLoadoutText(std::string_view bytes);

// The changes that give the slots a file names their records; the others
// stay as they are.
SlotChanges NamedSlotChanges(const SlotTable& slots, const NamedSlots& named);

// The weapons db names changed in after from before (as WEAP.DB would hold
// them: NameAsSaved), as a [Names] section gives them.
NamedWeapons ChangedWeaponNamesOf(const WeaponDb& before, const WeaponDb& after);
// The names a file gives put into db, each through NameWeapon; the weapons
// whose name changes by it, in their order.
std::vector<int> ApplyWeaponNames(WeaponDb& db, const NamedWeapons& named);
// How many weapons named has a name or "none" for.
int NamedWeaponCount(const NamedWeapons& named);

// Whether every edit a clean file names is what slots and db hold already
// (a file with errors names none that can be told): applying it would
// change nothing.
bool EditsStandIn(const LoadoutTextReading& reading, const SlotTable& slots, const WeaponDb& db);

// How the writer names a table weapon: by its number (weapon 15), its name
// from db a comment, so that the file means the same whatever the names; or
// by its name (weapon "HellFire") where no other weapon of db has it, for a
// file shared between installations with the same WEAP.DB.
enum class WeaponsBy { kNumber, kName };

// Which slots (indexed like SlotTable) a file written holds.
using SlotSelection = std::array<bool, kSlotCount + 1>;

// What the writer puts in beside the version and source lines.
struct LoadoutTextParts {
  // The slots written, each whole; nullptr: all forty. A helicopter none of
  // whose slots is written has no section.
  const SlotSelection* slots = nullptr;
  // The weapon names of a [Names] section after the helicopters' (one
  // line a weapon it names: weapon N "NAME", or weapon N none); no section
  // when it is nullptr or names none.
  const NamedWeapons* weaponNames = nullptr;
};

// The file: the version line, "# from SOURCE, DATE", then one section per
// helicopter with every slot (or those parts.slots selects), then the
// [Names] section parts.weaponNames gives. Line ends are LF. The file reads
// back into the same slots and names.
std::string WriteLoadoutText(const SlotTable& slots, const WeaponDb& db, const HelicopterNames& names,
                             std::string_view sourceName, std::string_view date, WeaponsBy by = WeaponsBy::kNumber,
                             const LoadoutTextParts& parts = {});

// "FILE:LINE:COLUMN: message".
std::string LoadoutErrorLine(std::string_view fileName, const LoadoutTextError& error);

}  // namespace koredit
