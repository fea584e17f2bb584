// Fuzzes the WEAP.DB reader with arbitrary file bytes. Besides the sanitizers'
// checks it holds the reader and the writer to what they promise:
// - a file that parses sets only entries 0 to 100, each named -1 with a name
//   of exactly 30 characters and no zero characters in it;
// - the file is read over what the table already holds: entries the file
//   does not name keep their old state, and the fault (if any) is the same;
// - a fault names a line that the file has;
// - what the writer makes of the table reads back without a fault into the
//   same entries, each name trimmed of blanks (a quoted one with its quotes
//   turned into apostrophes), and a second way through the file changes
//   nothing more, not even as the save compares tables;
// - the writer writes no zero byte, whatever the names hold (a table made
//   of the input's bytes too).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.h"
#include "weapondb/db_file.h"

namespace koredit {
namespace {

void Fail(const char* what, int index) {
  if (index >= 0) {
    std::fprintf(stderr, "weapon_db_fuzz: %s (entry %d)\n", what, index);
  } else {
    std::fprintf(stderr, "weapon_db_fuzz: %s\n", what);
  }
  std::abort();
}

void Check(bool ok, const char* what, int index = -1) {
  if (!ok) Fail(what, index);
}

// A table in which every entry is set, so that an entry the file leaves
// alone is told apart from one it names.
WeaponDb PrefilledTable() {
  WeaponDb db{};
  for (std::size_t i = 0; i < db.size(); ++i) {
    db[i].present = static_cast<std::int16_t>(i % 2 == 0 ? -1 : 0);
    db[i].name = FitField("kept " + std::to_string(i), kWeaponNameWidth);
  }
  return db;
}

int LinesIn(std::string_view bytes) {
  int lines = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))) ++lines;
  }
  return lines;
}

void CheckFaultNamesALine(const std::string& fault, std::string_view bytes) {
  const std::string head = std::string(kWeaponDbName) + " line ";
  Check(fault.compare(0, head.size(), head) == 0, "fault text does not begin with the file's name and line");
  std::size_t digits = head.size();
  int line = 0;
  while (digits < fault.size() && fault[digits] >= '0' && fault[digits] <= '9' && line < 1'000'000) {
    line = line * 10 + (fault[digits] - '0');
    ++digits;
  }
  Check(digits > head.size() && fault.compare(digits, 2, ": ") == 0, "fault text has no line number");
  Check(line >= 1 && line <= LinesIn(bytes), "fault names a line past the end of the file");
}

std::string WithoutZeros(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != '\0') out += c;
  }
  return out;
}

std::string QuotesAsApostrophes(std::string text) {
  for (char& c : text) {
    if (c == '"') c = '\'';
  }
  return text;
}

void CheckParsedTable(const WeaponDb& db) {
  for (int i = 0; i <= kWeaponCount; ++i) {
    const WeaponDbEntry& e = db[static_cast<std::size_t>(i)];
    if (e.present == 0) {
      Check(e == WeaponDbEntry{}, "an entry the file did not name changed", i);
      continue;
    }
    Check(e.present == -1, "a named entry's flag is not -1", i);
    Check(e.name.size() == kWeaponNameWidth, "a name is not 30 characters long", i);
    Check(e.name.find('\0') == std::string::npos, "a name read from the file holds a zero character", i);
  }
}

void CheckReadOverOldTable(std::string_view bytes, const WeaponDb& fresh, const std::optional<std::string>& fault) {
  const WeaponDb before = PrefilledTable();
  WeaponDb db = before;
  const std::optional<std::string> again = ParseWeaponDb(bytes, db);
  Check(again == fault, "the fault depends on what the table held before");
  if (fault) return;
  for (int i = 0; i <= kWeaponCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const WeaponDbEntry& expected = fresh[k].present != 0 ? fresh[k] : before[k];
    Check(db[k] == expected, "reading over a filled table differs from reading into an empty one", i);
  }
}

void CheckRoundTrip(const WeaponDb& db) {
  const std::string written = FormatWeaponDb(db);
  Check(written.find('\0') == std::string::npos, "the written file holds a zero byte");
  WeaponDb reread{};
  const std::optional<std::string> fault = ParseWeaponDb(written, reread);
  if (fault) {
    std::fprintf(stderr, "weapon_db_fuzz: the written file does not read back: %s\n", fault->c_str());
    std::abort();
  }
  Check(reread[0] == WeaponDbEntry{}, "entry 0 was written to the file", 0);
  for (int i = 1; i <= kWeaponCount; ++i) {
    const WeaponDbEntry& before = db[static_cast<std::size_t>(i)];
    const WeaponDbEntry& after = reread[static_cast<std::size_t>(i)];
    Check((after.present != 0) == (before.present != 0), "an entry's presence changed through the file", i);
    if (before.present == 0) continue;
    const std::string trimmed = TrimBoth(WithoutZeros(before.name));
    const bool same = after.name == FitField(trimmed, kWeaponNameWidth);
    const bool quoted = after.name == FitField(QuotesAsApostrophes(trimmed), kWeaponNameWidth);
    Check(same || quoted, "a name came back from the file changed", i);
  }
  // A name changes on its first way through the file only.
  WeaponDb third{};
  Check(!ParseWeaponDb(FormatWeaponDb(reread), third) && third == reread, "a second way through the file changed the table");
  Check(SameWeaponNames(third, reread), "a table read back compares as changed");
}

// Entries of any state and names of any bytes, zero characters among them.
WeaponDb RawTable(std::string_view bytes) {
  WeaponDb db{};
  std::size_t at = 0;
  const auto next = [&] { return bytes.empty() ? '\0' : bytes[at++ % bytes.size()]; };
  for (WeaponDbEntry& e : db) {
    e.present = static_cast<std::int16_t>(next() % 2 == 0 ? 0 : -1);
    for (char& c : e.name) c = next();
  }
  return db;
}

}  // namespace
}  // namespace koredit

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koredit;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WeaponDb db{};
  const std::optional<std::string> fault = ParseWeaponDb(bytes, db);
  CheckReadOverOldTable(bytes, db, fault);
  if (fault) {
    CheckFaultNamesALine(*fault, bytes);
    return 0;
  }
  CheckParsedTable(db);
  CheckRoundTrip(db);
  Check(FormatWeaponDb(RawTable(bytes)).find('\0') == std::string::npos, "the written file holds a zero byte");
  return 0;
}
