// Fuzzes the loadout text reader with arbitrary file bytes (and the slot
// settings reader with the same bytes cut into lines), and the writer with a
// table and a WEAP.DB made from them, which the readers also take their
// weapon names from. Besides the sanitizers' checks it holds them to what
// they promise:
// - every error names a line the file has, a column from 1 to just past the
//   line's end, and says something; errors come in line order, at most the
//   listed ones and the one that counts the rest;
// - a file gives slots exactly when it has no error;
// - a clean file applied to a table changes only the slots it names, and
//   only the fields its lines name, and that table written and read back is
//   the same table;
// - any table written with any weapon names, its weapons by number or by
//   name, all its slots or some, with a [Names] section of any names,
//   reads back exactly: every slot written named whole and no other, every
//   name as WEAP.DB would hold it, also with a byte-order mark and CR LF
//   line ends, and in UTF-16 LE and BE with CR LF;
// - the names of a clean file put into WEAP.DB's table change only the
//   weapons it names, to what it names them.
// A column is counted in bytes, and in a UTF-16 file (one that starts with
// its byte-order mark) in 16-bit units.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "loadout/defaults.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {
namespace {

void Check(bool ok, const char* what, int where = -1) {
  if (ok) return;
  if (where >= 0) {
    std::fprintf(stderr, "loadout_text_fuzz: %s (%d)\n", what, where);
  } else {
    std::fprintf(stderr, "loadout_text_fuzz: %s\n", what);
  }
  std::abort();
}

HelicopterNames GameNames() {
  HelicopterNames names;
  DefaultTable defaults;
  LoadDefaults(names, defaults);
  return names;
}

// The lengths in units of a UTF-16 file's lines (after its byte-order mark),
// without the line end; an odd last byte is no unit.
std::vector<std::size_t> Utf16LineLengths(std::string_view bytes, bool bigEndian) {
  std::vector<std::size_t> lengths{0};
  bool cr = false;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<std::uint8_t>(bytes[i]);
    const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
    const unsigned unit = bigEndian ? first << 8 | second : second << 8 | first;
    if (unit == '\n') {
      lengths.back() -= cr ? 1 : 0;
      lengths.push_back(0);
    } else {
      ++lengths.back();
    }
    cr = unit == '\r';
  }
  return lengths;
}

// The lengths of the file's lines as the reader counts columns: without the
// line end and, on the first line, without a byte-order mark.
std::vector<std::size_t> LineLengths(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE") return Utf16LineLengths(bytes, false);
  if (bytes.substr(0, 2) == "\xFE\xFF") return Utf16LineLengths(bytes, true);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::vector<std::size_t> lengths;
  while (true) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lengths.push_back(line.size());
    if (end == std::string_view::npos) return lengths;
    bytes.remove_prefix(end + 1);
  }
}

void CheckErrors(const LoadoutTextReading& reading, const std::vector<std::size_t>& lengths) {
  Check(reading.slots.has_value() == reading.errors.empty(), "slots given with errors, or neither");
  Check(reading.errors.size() <= static_cast<std::size_t>(kListedLoadoutTextErrors) + 1, "more errors than the cap");
  int previousLine = 1;
  for (const LoadoutTextError& e : reading.errors) {
    Check(e.line >= 1 && static_cast<std::size_t>(e.line) <= lengths.size(), "an error names a line the file lacks", e.line);
    Check(e.column >= 1 && static_cast<std::size_t>(e.column) <= lengths[static_cast<std::size_t>(e.line - 1)] + 1,
          "an error's column lies outside its line", e.column);
    Check(!e.message.empty(), "an error says nothing", e.line);
    Check(e.line >= previousLine, "errors out of line order", e.line);
    previousLine = e.line;
  }
}

// Byte i of the input, the input taken round and round; 0 for no input.
std::uint8_t ByteAt(std::string_view bytes, std::size_t i) {
  return bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[i % bytes.size()]);
}

// All forty records from the input, five bytes each, as kor.exe keeps them.
SlotTable TableFrom(std::string_view bytes) {
  SlotTable slots{};
  for (int i = 1; i <= kSlotCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1) * 5;
    LoadoutSlot& s = slots[static_cast<std::size_t>(i)];
    s.code = static_cast<std::int16_t>(ByteAt(bytes, at) | ByteAt(bytes, at + 1) << 8);
    s.rounds = static_cast<std::int16_t>(ByteAt(bytes, at + 2) | ByteAt(bytes, at + 3) << 8);
    s.shots = ByteAt(bytes, at + 4);
  }
  return slots;
}

// Weapon names of any bytes, taken from the input after the records.
WeaponDb DbFrom(std::string_view bytes) {
  WeaponDb db{};
  std::size_t at = kSlotCount * 5;
  for (WeaponDbEntry& e : db) {
    e.present = static_cast<std::int16_t>(ByteAt(bytes, at++) % 3 == 0 ? 0 : -1);
    for (char& c : e.name) c = static_cast<char>(ByteAt(bytes, at++));
  }
  return db;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Valid UTF-8 text in UTF-16 after a byte-order mark, as Windows' editors
// save it.
std::string Utf16Of(std::string_view text, bool bigEndian) {
  std::string out;
  const auto unit = [&](std::uint32_t u) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  };
  unit(0xFEFF);
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    Check(length > 0, "the writer wrote text that is not UTF-8");
    constexpr std::uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    std::uint32_t ch = static_cast<std::uint8_t>(text[0]) & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i) ch = ch << 6 | (static_cast<std::uint8_t>(text[i]) & 0x3F);
    if (ch >= 0x10000) {
      unit(0xD800 + ((ch - 0x10000) >> 10));
      unit(0xDC00 + ((ch - 0x10000) & 0x3FF));
    } else {
      unit(ch);
    }
    text.remove_prefix(length);
  }
  return out;
}

// Which slots are written, and the [Names] section's names (any bytes, none
// among them), from the input after the records and the database.
struct Parts {
  SlotSelection slots{};
  NamedWeapons names{};
};

Parts PartsFrom(std::string_view bytes) {
  Parts parts;
  std::size_t at = kSlotCount * 5 + (kWeaponCount + 1) * 31;
  for (int i = 1; i <= kSlotCount; ++i) parts.slots[static_cast<std::size_t>(i)] = ByteAt(bytes, at++) % 2 == 0;
  for (int w = 1; w <= kWeaponCount; ++w) {
    const std::uint8_t kind = ByteAt(bytes, at++);
    if (kind % 4 == 0) continue;
    std::string name;
    for (std::size_t n = kind % 36; n > 0; --n) name += static_cast<char>(ByteAt(bytes, at++));
    parts.names[static_cast<std::size_t>(w)] = name;
  }
  return parts;
}

// The name as WEAP.DB holds one given it.
std::string AsHeld(const std::string& name) {
  WeaponDbEntry entry;
  NameWeapon(entry, name);
  return NameAsSaved(entry);
}

void CheckPartsReadBack(const SlotTable& slots, const WeaponDb& db, const HelicopterNames& names, const Parts& parts) {
  const std::string text =
      WriteLoadoutText(slots, db, names, "kor.exe", "today", WeaponsBy::kNumber, LoadoutTextParts{&parts.slots, &parts.names});
  for (const std::string& file : {text, "\xEF\xBB\xBF" + WithCrLf(text), Utf16Of(WithCrLf(text), false),
                                   Utf16Of(WithCrLf(text), true)}) {
    const LoadoutTextReading reading = ReadLoadoutText(file, names, db);
    if (!reading.slots) {
      const LoadoutTextError& e = reading.errors.front();
      std::fprintf(stderr, "loadout_text_fuzz: the file of some slots and names does not read back: %d:%d: %s\n", e.line,
                   e.column, e.message.c_str());
      std::abort();
    }
    for (int i = 0; i <= kSlotCount; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const auto& named = (*reading.slots)[k];
      Check(named.has_value() == (i > 0 && parts.slots[k]), "a slot came back written, or not, other than chosen", i);
      if (named) Check(*named == AllFieldsOf(slots[k]), "a chosen slot came back changed", i);
    }
    Check(!reading.weaponNames[0], "the file names weapon 0");
    for (int w = 1; w <= kWeaponCount; ++w) {
      const auto k = static_cast<std::size_t>(w);
      Check(reading.weaponNames[k].has_value() == parts.names[k].has_value(), "a weapon came back named, or not, other than written", w);
      if (parts.names[k]) Check(*reading.weaponNames[k] == AsHeld(*parts.names[k]), "a weapon name came back changed", w);
    }
  }
}

// The names of a clean file put into the table: the weapons it names hold
// what it names them, the others what they held.
void CheckNamesApplied(const LoadoutTextReading& reading, const WeaponDb& db) {
  if (!reading.slots) return;
  WeaponDb applied = db;
  ApplyWeaponNames(applied, reading.weaponNames);
  for (int w = 0; w <= kWeaponCount; ++w) {
    const auto k = static_cast<std::size_t>(w);
    const auto& named = reading.weaponNames[k];
    if (w > 0 && named) {
      Check(NameAsSaved(applied[k]) == *named && (applied[k].present != 0) == !named->empty(), "a name applied otherwise than read", w);
      Check(named->size() <= kWeaponNameWidth && named->find('\0') == std::string::npos, "a name read that WEAP.DB cannot hold", w);
    } else {
      Check(applied[k] == db[k], "applying the names changed a weapon the file does not name", w);
    }
  }
}

// The input's lines, each a setting as --set takes it.
std::vector<std::string> SettingsFrom(std::string_view bytes) {
  std::vector<std::string> settings;
  while (true) {
    const std::size_t end = bytes.find('\n');
    settings.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) return settings;
    bytes.remove_prefix(end + 1);
  }
}

void CheckReadsBackWhole(const SlotTable& slots, const WeaponDb& db, const HelicopterNames& names, const char* what) {
  for (const WeaponsBy by : {WeaponsBy::kNumber, WeaponsBy::kName}) {
  const std::string text = WriteLoadoutText(slots, db, names, "kor.exe", "today", by);
  for (const std::string& file : {text, "\xEF\xBB\xBF" + WithCrLf(text), Utf16Of(WithCrLf(text), false),
                                   Utf16Of(WithCrLf(text), true)}) {
    const LoadoutTextReading reading = ReadLoadoutText(file, names, db);
    if (!reading.slots) {
      const LoadoutTextError& e = reading.errors.front();
      std::fprintf(stderr, "loadout_text_fuzz: %s: the written file does not read back: %d:%d: %s\n", what, e.line,
                   e.column, e.message.c_str());
      std::abort();
    }
    Check(!(*reading.slots)[0], "the written file names slot 0");
    for (int i = 1; i <= kSlotCount; ++i) {
      const auto& named = (*reading.slots)[static_cast<std::size_t>(i)];
      Check(named.has_value(), "the written file leaves a slot out", i);
      Check(*named == AllFieldsOf(slots[static_cast<std::size_t>(i)]), "a slot came back from the written file changed", i);
    }
  }
  }
}

void CheckApplied(const LoadoutTextReading& reading, const SlotTable& table, const WeaponDb& db,
                  const HelicopterNames& names) {
  if (!reading.slots) return;
  SlotTable applied = table;
  ApplySlotChanges(applied, NamedSlotChanges(applied, *reading.slots));
  for (int i = 0; i <= kSlotCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const auto& named = (*reading.slots)[k];
    Check(applied[k] == (named && i > 0 ? WithFields(table[k], *named) : table[k]),
          "applying the file changed a slot or field it does not name", i);
  }
  CheckReadsBackWhole(applied, db, names, "the file applied");
}

}  // namespace
}  // namespace koredit

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koredit;
  static const HelicopterNames names = GameNames();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const SlotTable table = TableFrom(bytes);
  const WeaponDb db = DbFrom(bytes);

  const LoadoutTextReading reading = ReadLoadoutText(bytes, names, db);
  CheckErrors(reading, LineLengths(bytes));
  CheckApplied(reading, table, db, names);
  CheckNamesApplied(reading, db);

  const std::vector<std::string> settings = SettingsFrom(bytes);
  std::vector<std::size_t> lengths;
  for (const std::string& setting : settings) lengths.push_back(setting.size());
  const LoadoutTextReading set = ReadSlotSettings(settings, names, db);
  CheckErrors(set, lengths);
  CheckApplied(set, table, db, names);

  CheckReadsBackWhole(table, db, names, "a table from the input");
  CheckPartsReadBack(table, db, names, PartsFrom(bytes));
  return 0;
}
