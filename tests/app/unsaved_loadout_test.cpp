#include "app/unsaved_loadout.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <gtest/gtest.h>

#include "app/main_menu.h"
#include "fileio/replace_file.h"
#include "game/game_folder.h"
#include "loadoutfile/loadout_text.h"
#include "tests/app/save_faults.h"
#include "tests/posix_only.h"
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
      {.name = "nothing there", .before = [](ProgramTables&) {}, .keeps = true},
      {.name = "kept by an earlier run",
       .before =
           [](ProgramTables& t) {
             const SlotTable now = t.slots;
             t.slots[1] = LoadoutSlot{4576, 1, 1};
             KeepUnsavedLoadout(t, "2026-01-01");
             t.slots = now;
           },
       .keeps = true},
      {.name = "a loadout file of the user's",
       .before = [](ProgramTables& t) { WriteFileBytes(kName, WriteLoadoutText(t.slots, t.db, t.names, "kor.exe", "2026-01-01")); },
       .keeps = false},
      {.name = "other text",
       .before = [](ProgramTables&) { WriteFileBytes(kName, "# koredit loadout 1\nnotes of mine\n"); },
       .keeps = false},
#ifndef _WIN32  // symbolic links need a privilege on Windows
      {.name = "a link", .before = [](ProgramTables&) { fs::create_symlink("README.DOC", kName); }, .keeps = false},
#endif
      {.name = "a folder", .before = [](ProgramTables&) { fs::create_directory(kName); }, .keeps = false},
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

// A break on the menu keeps the changes before its screen is drawn, and the
// screen says where they went, or why they could not be kept; with nothing
// unsaved it writes nothing. Asked again (at the end of the run), the
// keeper writes nothing more.
TEST_F(UnsavedLoadout, ABreakKeepsThemAndItsScreenSaysWhere) {
  struct Case {
    const char* name;
    int changes;
    bool folderInTheWay;
    std::vector<std::string> screen;  // the break's, from row 1
  };
  const std::string hit = "Hit any key to return to system";
  const Case cases[] = {
      {"one change", 1, false,
       {"*Break*", "Your 1 slot change is kept in kor.exe.unsaved.txt.", hit}},
      {"three", 3, false,
       {"*Break*", "Your 3 slot changes are kept in kor.exe.unsaved.txt.", hit}},
      {"a folder of that name", 2, true,
       {"*Break*", "Your 2 slot changes could not be kept: kor.exe.unsaved.txt is there and is not a",
        "file koredit kept.", hit}},
      {"nothing unsaved", 0, false, {"*Break*", hit}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(kName);
    if (c.folderInTheWay) fs::create_directory(kName);
    tables_.slots = *tables_.slotsOnDisk;
    for (int i = 1; i <= c.changes; ++i) tables_.slots[static_cast<std::size_t>(i)].rounds = 7777;
    UnsavedSlotKeeper keeper(tables_, "2026-12-23");
    ScriptedTerminal terminal;
    terminal.SetBreakKeeper(&keeper);
    terminal.Push(InputEvent{InputKind::Break});
    terminal.Keys({'x'});
    Console console(terminal);
    try {
      RunMainMenu(console, tables_);
      ADD_FAILURE() << "the break did not end the run";
    } catch (const ProgramExit& end) {
      EXPECT_EQ(end.status, kExitFailure);
      EXPECT_EQ(end.message, "*Break*");
    }
    // On a screen of its own, the menu gone: "*Break*", the sentence
    // broken at a blank where the row is full, then the key.
    for (int row = 1; row <= 25; ++row) {
      const std::size_t i = static_cast<std::size_t>(row - 1);
      const std::string text = i < c.screen.size() ? c.screen[i] : "";
      EXPECT_EQ(RowText(terminal.lastShown, row), text + std::string(80 - text.size(), ' ')) << "row " << row;
      for (int col = 1; col <= 80; ++col) ASSERT_EQ(ReadCell(terminal.lastShown, row, col).attr, Attr(15, 1));
    }
    EXPECT_EQ(fs::is_regular_file(fs::symlink_status(kName)), c.changes > 0 && !c.folderInTheWay);
    if (c.changes > 0 && !c.folderInTheWay) {
      EXPECT_EQ(SlotsInFile(), tables_.slots);
      fs::remove(kName);
      EXPECT_EQ(keeper.Keep(), keeper.Said());
      EXPECT_FALSE(fs::exists(kName)) << "kept twice";
    }
    EXPECT_EQ(keeper.Said().empty(), c.changes == 0);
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

// Another user who may write the game folder swaps the kept file's name
// with a link to a file of the user's, over and over (renameat2 with
// RENAME_EXCHANGE), while the changes are kept again and again: the file the
// link leads to is never written, whatever moment the swap comes at.
TEST_F(UnsavedLoadout, ASwapOfTheNameForALinkNeverWritesThroughIt) {
  SKIP_ON_WINDOWS("symbolic links need a privilege, and no name exchange or fork");
#ifndef _WIN32
  constexpr int kRuns = 300;
  const std::string secret = "root-only bytes\n";
  fs::create_directory("elsewhere");
  WriteFileBytes("elsewhere/secret", secret);
  const std::string target = fs::absolute("elsewhere/secret").string();
  EditSlots(tables_.slots);
  ASSERT_EQ(KeepUnsavedLoadout(tables_, "2026-12-23").rfind("the unsaved slot changes are in", 0), 0u);

  // The swapper keeps a link ready beside the kept file and exchanges the
  // two names, and back, over and over; a link that a keep replaced is
  // planted again.
  const pid_t swapper = ::fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    for (;;) {
      FileStatus st{};
      if (::lstat("planted", &st) != 0 || !S_ISLNK(st.st_mode)) {
        ::unlink("planted");
        if (::symlink(target.c_str(), "planted") != 0) continue;
      }
      ::renameat2(AT_FDCWD, kName, AT_FDCWD, "planted", RENAME_EXCHANGE);
      ::renameat2(AT_FDCWD, kName, AT_FDCWD, "planted", RENAME_EXCHANGE);
    }
  }
  int kept = 0;
  for (int run = 0; run < kRuns; ++run) {
    tables_.slots[1].rounds = static_cast<std::int16_t>(run);
    kept += KeepUnsavedLoadout(tables_, "2026-12-23").rfind("the unsaved slot changes are in", 0) == 0 ? 1 : 0;
  }
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  EXPECT_EQ(ReadFileBytes("elsewhere/secret"), secret) << "written through the link";
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("elsewhere/secret")));
  EXPECT_GT(kept, 0) << "the swapper never let a keep through";
  for (const std::string& name : NamesIn()) EXPECT_FALSE(IsTemporaryFileName(name)) << name;
#endif
}

// A kill between the making of the kept file and its rename leaves its
// temporary file holding the only copy of the changes: the next start that
// holds the lock gives it its name, where that name is free or holds
// changes kept earlier, and never takes a file of the user's place.
TEST_F(UnsavedLoadout, AKeptFileLeftUnnamedIsNamedAtTheNextStart) {
  CloseGameImage(tables_.image);
  EditSlots(tables_.slots);
  KeepUnsavedLoadout(tables_, "2026-12-23");
  const std::string whole = ReadFileBytes(kName);
  struct Case {
    const char* what;
    const char* there;  // at the kept file's name: nullptr for nothing
    bool named;
  };
  const Case cases[] = {
      {"nothing at the name", nullptr, true},
      {"changes kept earlier", "kept", true},
      {"a file of the user's", "# my own notes\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(kName);
    if (c.there != nullptr) WriteFileBytes(kName, std::string(c.there) == "kept" ? whole.substr(0, whole.size() / 2) + "\n" : c.there);
    const std::string before = c.there != nullptr ? ReadFileBytes(kName) : "";
    WriteFileBytes(".koredit-tmp-Kill01", whole);
    WriteFileBytes(".koredit-tmp-Kill02", whole.substr(0, whole.size() - 3));  // cut short: not whole
    ProgramTables next;
    LoadTables(next, GameFileAccess::kReadWriteLocked);
    CloseGameImage(next.image);
    EXPECT_EQ(ReadFileBytes(kName), c.named ? whole : before);
    EXPECT_FALSE(fs::exists(".koredit-tmp-Kill01"));
    EXPECT_FALSE(fs::exists(".koredit-tmp-Kill02"));
  }
}

}  // namespace
}  // namespace koredit
