#include "app/unsaved_loadout.h"

#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>

#include "app/main_menu.h"
#include "loadoutfile/loadout_text.h"
#include "tests/app/save_faults.h"
#include "tests/scripted_terminal.h"
#include "tests/temporary_folder.h"
#include "tui/failure.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

constexpr char kName[] = "kor.exe.unsaved.txt";

class UnsavedLoadout : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteGameFolder(folder_.path(), TestImage());
    StartUp(console_, tables_);
  }
  void TearDown() override { CloseGameImage(tables_.image); }

  // The slots the file names, all forty of them.
  SlotTable SlotsInFile() const {
    const LoadoutTextReading reading = ReadLoadoutText(ReadFileBytes(kName), tables_.names, tables_.db);
    EXPECT_TRUE(reading.errors.empty());
    SlotTable slots{};
    for (int i = 1; i <= kSlotCount; ++i) {
      const auto& named = (*reading.slots)[static_cast<std::size_t>(i)];
      EXPECT_TRUE(named.has_value()) << i;
      if (named) slots[static_cast<std::size_t>(i)] = WithFields(LoadoutSlot{}, *named);
    }
    return slots;
  }

  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  ProgramTables tables_;
};

TEST_F(UnsavedLoadout, OnlyChangedSlotsAreUnsaved) {
  EXPECT_FALSE(HasUnsavedSlotChanges(tables_));
  tables_.slots[7].rounds = static_cast<std::int16_t>(tables_.slots[7].rounds + 1);
  EXPECT_TRUE(HasUnsavedSlotChanges(tables_));
  tables_.slotsOnDisk = tables_.slots;  // as a save leaves them
  EXPECT_FALSE(HasUnsavedSlotChanges(tables_));
}

// Kept as a new file, or in place of one kept earlier; anything else of the
// name stays as it is.
TEST_F(UnsavedLoadout, IsKeptBesideTheGameFileWithoutTakingAnotherFilesPlace) {
  const std::string kept = "the unsaved slot changes are in kor.exe.unsaved.txt; apply them with: koredit --import kor.exe.unsaved.txt";
  const std::string refused = "the unsaved slot changes were not kept: kor.exe.unsaved.txt is there and is not a file koredit kept";
  struct Case {
    const char* name;
    void (*before)(ProgramTables&);
    bool keeps;
  };
  const Case cases[] = {
      {"nothing there", [](ProgramTables&) {}, true},
      {"kept by an earlier run",
       [](ProgramTables& t) {
         const SlotTable now = t.slots;
         t.slots[1] = LoadoutSlot{4576, 1, 1};
         KeepUnsavedLoadout(t, "2026-01-01");
         t.slots = now;
       },
       true},
      {"a loadout file of the user's",
       [](ProgramTables& t) { WriteFileBytes(kName, WriteLoadoutText(t.slots, t.db, t.names, "kor.exe", "2026-01-01")); },
       false},
      {"other text", [](ProgramTables&) { WriteFileBytes(kName, "# koredit loadout 1\nnotes of mine\n"); }, false},
      {"a link", [](ProgramTables&) { fs::create_symlink("README.DOC", kName); }, false},
      {"a folder", [](ProgramTables&) { fs::create_directory(kName); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(kName);
    EditSlots(tables_.slots);
    c.before(tables_);
    const std::string readme = ReadFileBytes("README.DOC");
    const bool wasThere = fs::exists(fs::symlink_status(kName));
    const std::string before = fs::is_regular_file(fs::symlink_status(kName)) ? ReadFileBytes(kName) : "";
    EXPECT_EQ(KeepUnsavedLoadout(tables_, "2026-12-23"), c.keeps ? kept : refused);
    std::set<std::string> names = GameFolderNames();
    names.insert(kName);
    EXPECT_EQ(NamesIn(), names) << "a temporary file left";
    EXPECT_EQ(ReadFileBytes("README.DOC"), readme);
    if (c.keeps) {
      EXPECT_EQ(SlotsInFile(), tables_.slots);
    } else {
      EXPECT_TRUE(wasThere);
      if (!before.empty()) {
        EXPECT_EQ(ReadFileBytes(kName), before);
      }
    }
  }
}

TEST_F(UnsavedLoadout, TheNextStartTellsOfItUntilTheFirstKey) {
  CloseGameImage(tables_.image);
  EditSlots(tables_.slots);
  KeepUnsavedLoadout(tables_, "2026-12-23");
  const std::string note = "Unsaved edits are in kor.exe.unsaved.txt: koredit --import kor.exe.unsaved.txt";
  for (const bool afterAKey : {false, true}) {
    SCOPED_TRACE(afterAKey ? "after a key" : "the first menu");
    ScriptedTerminal terminal;
    if (afterAKey) terminal.Keys({'x'});
    Console console(terminal);
    ProgramTables next;
    StartUp(console, next);
    EXPECT_THROW(RunMainMenu(console, next), ScriptExhausted);
    CloseGameImage(next.image);
    EXPECT_EQ(RowText(terminal.lastShown, 10).substr(0, 13), "Enter Choice:");
    EXPECT_EQ(RowText(terminal.lastShown, 12), afterAKey ? std::string(80, ' ') : note + std::string(80 - note.size(), ' '));
  }
}

}  // namespace
}  // namespace koredit
