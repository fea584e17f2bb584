/*
 * Checks the verdict on whether a file can be the game's program, and the words that verdict is
 * put into. CheckGameFile takes the bytes, their size, whether the file was just created and a
 * slot table, and judges in a fixed order: length first, then the two starting letters, then how
 * many of the 40 records read as a loadout. The helpers build files that pass or fail one of these
 * steps at a time, so each table row pins down a single reason. The record rule and the digit
 * grouping that the verdict relies on are also tested by themselves.
 */
#include "game/game_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/game_image.h"
#include "game/game_layout.h"
#include "loadout/defaults.h"
#include "tests/game_file_bytes.h"

namespace koredit {
namespace {

// A generator with a fixed seed, so each run gets the same bytes. The first is 0x6C, so plain
// noise does not pass for a DOS program by its start.
std::string Noise(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 7;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return bytes;
}

// LoadDefaults fills the helicopter names as well; they are dropped here, as only the slots are
// wanted.
SlotTable DefaultSlots() {
  HelicopterNames names;
  DefaultTable defaults;
  LoadDefaults(names, defaults);
  return DefaultSlotTable(defaults);
}

// Noise that starts with start, the default loadout in its slot area when
// it is long enough to hold one.
std::string DosProgram(const char* start, std::size_t size) {
  std::string bytes = Noise(size);
  // The two letters of start take the place of two bytes, so the size stays exactly as asked.
  bytes.replace(0, 2, start);
  // At 237,812 bytes the slot area does not fit, so the bytes stay noise after the two letters.
  // That file is refused for its length before its records count.
  return size >= kGameImageLeastSize ? ImageWithSlots(bytes, DefaultSlots()) : bytes;
}

// The slot table is read from the same bytes, so the defaults that DosProgram put there are what
// the check sees. Tests that need a table unlike the file's call CheckGameFile directly.
GameFileCheck CheckBytes(const std::string& bytes, bool created = false) {
  return CheckGameFile(bytes, bytes.size(), created, SlotTableOfImage(bytes));
}

std::string Text(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "Read me first: the game runs from C:\\KOR.\r\n";
  // The last line is cut to give the exact size. At 240,000 bytes the text is long enough, which
  // leaves its start as the reason to refuse it.
  return text.substr(0, size);
}

// The limit is exact: 237,812 bytes are too short and 237,813 are enough. There is no upper limit,
// and MZ and ZM both count as a start while lower case does not. An empty file has a verdict of
// its own, which depends on whether koredit created it.
TEST(GameFileCheck, ADosProgramLongEnoughToHoldTheSlotArea) {
  struct Case {
    const char* name;
    std::string bytes;
    bool created = false;
    GameFileDoubt doubt;
    const char* why = nullptr;  // in the text after "kor.exe is not a DOS program of 237,813 bytes or more "
  };
  const Case cases[] = {
      {.name = "created empty", .bytes = "", .created = true, .doubt = GameFileDoubt::kCreatedEmpty,
          .why = "(it is empty: koredit created it, as the folder held no game file)"},
      {.name = "found empty", .bytes = "", .doubt = GameFileDoubt::kEmpty, .why = "(it is empty)"},
      {.name = "one byte", .bytes = "M", .doubt = GameFileDoubt::kTooShort, .why = "(it is 1 byte)"},
      {.name = "2 bytes MZ", .bytes = "MZ", .doubt = GameFileDoubt::kTooShort, .why = "(it is 2 bytes)"},
      {.name = "237,812 bytes with MZ", .bytes = DosProgram("MZ", 237812), .doubt = GameFileDoubt::kTooShort,
          .why = "(it is 237,812 bytes)"},
      {.name = "237,813 bytes with MZ", .bytes = DosProgram("MZ", 237813), .doubt = GameFileDoubt::kNone},
      {.name = "ZM", .bytes = DosProgram("ZM", 237813), .doubt = GameFileDoubt::kNone},
      {.name = "a megabyte with MZ", .bytes = DosProgram("MZ", 1 << 20), .doubt = GameFileDoubt::kNone},
      {.name = "mz in lower case", .bytes = DosProgram("mz", 237813), .doubt = GameFileDoubt::kNotDos,
          .why = "(it does not start as a DOS program does)"},
      {.name = "short noise", .bytes = Noise(5000), .doubt = GameFileDoubt::kTooShort, .why = "(it is 5,000 bytes)"},
      {.name = "noise", .bytes = Noise(237813), .doubt = GameFileDoubt::kNotDos,
          .why = "(it does not start as a DOS program does)"},
      {.name = "a text file", .bytes = Text(240000), .doubt = GameFileDoubt::kNotDos,
          .why = "(it does not start as a DOS program does)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GameFileCheck check = CheckBytes(c.bytes, c.created);
    EXPECT_EQ(check.doubt, c.doubt);
    EXPECT_EQ(check.size, c.bytes.size());
    // A file without doubt gives an empty text, so callers can show the text or test it for being
    // empty.
    EXPECT_EQ(GameFileDoubtText("kor.exe", check),
              c.why == nullptr ? std::string() : std::string("kor.exe is not a DOS program of 237,813 bytes or more ") + c.why);
  }
  // The name as found in the folder.
  EXPECT_EQ(GameFileDoubtText("KOR.EXE", CheckBytes("MZ")),
            "KOR.EXE is not a DOS program of 237,813 bytes or more (it is 2 bytes)");
}

// The defaults with the first n of their weapons' codes moved off the
// table's grid, as a player's raw codes are.
SlotTable DefaultsWithRawCodes(int n) {
  SlotTable slots = DefaultSlots();
  for (int i = 1; i <= kSlotCount && n > 0; ++i) {
    LoadoutSlot& slot = slots[static_cast<std::size_t>(i)];
    if (slot.code == 0) continue;
    // Codes of the table lie 44 apart, so one more than a valid code is never valid. Empty slots
    // are passed over and do not use up n.
    slot.code = static_cast<std::int16_t>(slot.code + 1);
    --n;
  }
  return slots;
}

// Records count from 1, so entry 0 stays zero and takes no part.
SlotTable AllRecords(const LoadoutSlot& record) {
  SlotTable slots{};
  for (int i = 1; i <= kSlotCount; ++i) slots[static_cast<std::size_t>(i)] = record;
  return slots;
}

TEST(GameFileCheck, TheSlotAreaOfADosProgramMustReadAsALoadout) {
  SlotTable negativeRounds = DefaultSlots();
  // The extra -1 makes zero rounds negative too: 0 becomes -1 and 8 becomes -9. The 11 records
  // still counted below are the empty ones.
  for (LoadoutSlot& slot : negativeRounds)
    if (slot.code != 0) slot.rounds = static_cast<std::int16_t>(-slot.rounds - 1);
  struct Case {
    const char* name;
    SlotTable slots;
    int loadoutRecords;
  };
  const Case cases[] = {
      {"the defaults", DefaultSlots(), 40},
      {"the defaults with 10 raw codes", DefaultsWithRawCodes(10), 30},
      {"the defaults with 11 raw codes", DefaultsWithRawCodes(11), 29},
      {"random bytes", SlotTableOfImage(Noise(kGameImageLeastSize)), 0},
      {"all zero", SlotTable{}, 40},
      {"all 0xFF", AllRecords(LoadoutSlot{-1, -1, 255}), 0},
      {"the defaults with negative rounds", negativeRounds, 11},
  };
  // The file itself is good and stays the same for all cases. Only the table handed in beside it
  // varies, so the verdict rests on the records alone.
  const std::string image = DosProgram("MZ", kGameImageLeastSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GameFileCheck check = CheckGameFile(image, image.size(), false, c.slots);
    EXPECT_EQ(check.loadoutRecords, c.loadoutRecords);
    // 30 of 40 records are enough and 29 are not, which leaves room for a player's own raw codes
    // in up to ten slots.
    EXPECT_EQ(check.doubt, c.loadoutRecords >= 30 ? GameFileDoubt::kNone : GameFileDoubt::kNotALoadout);
  }

  // A file that fails on its length or its start says that first.
  EXPECT_EQ(CheckGameFile("MZ", 2, false, AllRecords(LoadoutSlot{-1, -1, 255})).doubt, GameFileDoubt::kTooShort);
  // An all-zero table would count 40 good records, so the start alone decides here.
  EXPECT_EQ(CheckGameFile(Noise(kGameImageLeastSize), kGameImageLeastSize, false, SlotTable{}).doubt,
            GameFileDoubt::kNotDos);
}

// A weapon's code is 4532 + 44 times its number, for numbers 1 to 100. With a weapon, rounds may
// be 0 to 32767 and shots any byte; without one, rounds and shots must both be zero.
TEST(GameFileCheck, ARecordReadsAsALoadoutsWhenEmptyOrAWeaponOfTheTableWithRoundsFromZero) {
  const struct {
    LoadoutSlot record;
    bool expected;
  } cases[] = {
      {{0, 0, 0}, true},
      {{4576, 0, 0}, true},        // weapon 1
      {{8932, 32767, 255}, true},  // weapon 100, any shots
      {{4532, 10, 1}, false},      // weapon 0, which no slot holds
      {{8976, 10, 1}, false},      // past weapon 100
      {{4577, 10, 1}, false},      // between two weapons
      {{4576, -1, 1}, false},
      {{0, 5, 0}, false},          // no weapon, yet rounds
      {{0, 0, 1}, false},
      {{-4576, 10, 1}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadsAsLoadoutRecord(c.record), c.expected) << c.record.code << " " << c.record.rounds << " "
                                                          << int{c.record.shots};
}

// The count changes the grammar: "only 12 ... hold", "only 1 ... holds" and "none of the 40". The
// reason starts with "its", while the full text puts the file's name there, so that it stands
// alone.
TEST(GameFileCheck, AnAreaThatDoesNotReadAsALoadoutIsSaidWithTheCountAndWhatItMayBe) {
  const std::string image = DosProgram("MZ", kGameImageLeastSize);
  const std::string build =
      " (this may be another build of the game; koredit knows the loadout area of one build only)";
  SlotTable twelve = AllRecords(LoadoutSlot{-1, -1, 255});
  for (int i = 1; i <= 12; ++i) twelve[static_cast<std::size_t>(i)] = LoadoutSlot{};
  SlotTable one = AllRecords(LoadoutSlot{-1, -1, 255});
  one[40] = LoadoutSlot{4576, 5, 1};
  const std::pair<SlotTable, std::string> cases[] = {
      {twelve, "only 12 of 40 records hold a weapon of the table or are empty"},
      {one, "only 1 of 40 records holds a weapon of the table or is empty"},
      {AllRecords(LoadoutSlot{-1, -1, 255}), "none of the 40 records holds a weapon of the table or is empty"},
  };
  for (const auto& [slots, found] : cases) {
    const GameFileCheck check = CheckGameFile(image, image.size(), false, slots);
    EXPECT_EQ(GameFileDoubtReason(check), "its loadout area does not read as a loadout: " + found + build);
    EXPECT_EQ(GameFileDoubtText("KOR.EXE", check), "KOR.EXE's loadout area does not read as a loadout: " + found + build);
  }
}

// The first group may have one to three digits, and a comma appears from 1,000 on.
TEST(GameFileCheck, SizesAreWrittenInGroupsOfThreeDigits) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {237813, "237,813"}, {1234567, "1,234,567"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(GroupedDigits(n), text);
}

}  // namespace
}  // namespace koredit
