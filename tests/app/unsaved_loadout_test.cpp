#include "app/unsaved_loadout.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <set>
#include <string>
#include <vector>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/main_menu.h"
#include "fileio/replace_file.h"
#include "game/game_folder.h"
#include "loadoutfile/loadout_text.h"
#include "tests/app/save_faults.h"
#include "tests/posix_only.h"
#include "tests/scripted_terminal.h"
#include "tests/state_folder.h"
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

  // The slots as the run read them, with the file applied.
  SlotTable SlotsInFile(const std::string& name = kName) const {
    const LoadoutTextReading reading = ReadLoadoutText(ReadFileBytes(name), tables_.names, tables_.db);
    EXPECT_TRUE(reading.errors.empty());
    SlotTable slots = *tables_.slotsAsRead;
    if (reading.slots) ApplySlotChanges(slots, NamedSlotChanges(slots, *reading.slots));
    return slots;
  }

  // Edits kept there never reach the state folder of whoever runs the tests.
  TemporaryFolder stateHome_;
  ScopedStateFolder state_{stateHome_ / "state"};
  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  ProgramTables tables_;
};

// Slot changes and renames are the edits not on disk: a rename back to the
// name on disk, or a name typed with blanks around it, is none.
TEST_F(UnsavedLoadout, OnlyEditsNotOnDiskAreUnsaved) {
  EXPECT_FALSE(HasUnsavedEdits(tables_));
  tables_.slots[7].rounds = static_cast<std::int16_t>(tables_.slots[7].rounds + 1);
  EXPECT_EQ(UnsavedSlotCount(tables_), 1);
  EXPECT_TRUE(HasUnsavedEdits(tables_));
  tables_.slotsOnDisk = tables_.slots;  // as a save leaves them
  EXPECT_FALSE(HasUnsavedEdits(tables_));

  NameWeapon(tables_.db[15], "Hellfire");
  NameWeapon(tables_.db[3], "{GUN - Not Sure}");
  NameWeapon(tables_.db[1], "  Gun");  // WEAP.DB names it Gun already
  EXPECT_EQ(UnsavedRenameCount(tables_), 2);
  EXPECT_EQ(UnsavedSlotCount(tables_), 0);
  EXPECT_TRUE(HasUnsavedEdits(tables_));
  NameWeapon(tables_.db[15], "HellFire");
  NameWeapon(tables_.db[3], "");
  EXPECT_FALSE(HasUnsavedEdits(tables_));

  const struct {
    int slots, renames;
    const char* words;
  } words[] = {{1, 0, "1 slot change"}, {3, 0, "3 slot changes"}, {0, 1, "1 rename"}, {0, 2, "2 renames"},
               {3, 1, "3 slot changes and 1 rename"}, {1, 2, "1 slot change and 2 renames"}};
  for (const auto& w : words) EXPECT_EQ(EditsWords(w.slots, w.renames), w.words);
}

// What a keep writes: the slots and names the run changed, each whole, and
// nothing else, so that files kept by different runs apply alone or
// together.
TEST_F(UnsavedLoadout, TheKeptFileHoldsOnlyWhatTheRunChanged) {
  tables_.slots[3] = LoadoutSlot{5192, 16, 1};
  tables_.slots[32] = LoadoutSlot{};
  NameWeapon(tables_.db[15], "Hellfire II");
  NameWeapon(tables_.db[1], "");
  NameWeapon(tables_.db[32], "Hydra 70");
  const std::string expected = R"(# koredit loadout 1
# from kor.exe, 2026-12-23

[Apache]
3   weapon 15    rounds 16      shots 1    # Hellfire II

[Osprey]
1   empty

[Names]
weapon 1     none
weapon 15    "Hellfire II"
weapon 32    "Hydra 70"
)";
  EXPECT_EQ(KeptEditsText(tables_, "2026-12-23"), expected);

  // Saved, then changed back to what the run read: kept, for what is on
  // disk is not what is in memory; what the save wrote and still stands is
  // not.
  const WeaponDb read = tables_.databaseOnDisk;
  tables_.slotsOnDisk = tables_.slots;
  tables_.databaseOnDisk = tables_.db;
  tables_.slots[3] = (*tables_.slotsAsRead)[3];
  tables_.db[15] = read[15];
  SlotSelection slot3{};
  slot3[3] = true;
  NamedWeapons name15{};
  name15[15] = "HellFire";
  EXPECT_EQ(KeptEditsText(tables_, "d"),
            WriteLoadoutText(tables_.slots, tables_.db, tables_.names, "kor.exe", "d", WeaponsBy::kNumber, {&slot3, &name15}));
}

// Kept as a new file under the first free name: whatever is there already
// stays as it is, an earlier run's kept edits among them.
TEST_F(UnsavedLoadout, IsKeptBesideTheGameFileWithoutTakingAnotherFilesPlace) {
  struct Case {
    const char* name;
    void (*before)(ProgramTables&);
    const char* keptIn;
  };
  const Case cases[] = {
      {.name = "nothing there", .before = [](ProgramTables&) {}, .keptIn = kName},
      {.name = "kept by an earlier run",
       .before =
           [](ProgramTables& t) {
             const SlotTable now = t.slots;
             t.slots[1] = LoadoutSlot{4576, 1, 1};
             KeepUnsavedLoadout(t, "2026-01-01");
             t.slots = now;
           },
       .keptIn = "kor.exe.unsaved-1.txt"},
      {.name = "a loadout file of the user's",
       .before = [](ProgramTables& t) { WriteFileBytes(kName, WriteLoadoutText(t.slots, t.db, t.names, "kor.exe", "2026-01-01")); },
       .keptIn = "kor.exe.unsaved-1.txt"},
      {.name = "other text",
       .before = [](ProgramTables&) { WriteFileBytes(kName, "# koredit loadout 1\nnotes of mine\n"); },
       .keptIn = "kor.exe.unsaved-1.txt"},
#ifndef _WIN32  // symbolic links need a privilege on Windows
      {.name = "a link", .before = [](ProgramTables&) { fs::create_symlink("README.DOC", kName); },
       .keptIn = "kor.exe.unsaved-1.txt"},
#endif
      {.name = "a folder", .before = [](ProgramTables&) { fs::create_directory(kName); }, .keptIn = "kor.exe.unsaved-1.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : NamesIn())
      if (GameFolderNames().count(name) == 0) fs::remove_all(name);
    tables_.slots = *tables_.slotsOnDisk;
    c.before(tables_);
    EditSlots(tables_.slots);
    const std::string readme = ReadFileBytes("README.DOC");
    const bool wasThere = fs::exists(fs::symlink_status(kName));
    const std::string before = fs::is_regular_file(fs::symlink_status(kName)) ? ReadFileBytes(kName) : "";
    EXPECT_EQ(KeepUnsavedLoadout(tables_, "2026-12-23"), "the unsaved slot changes are in " + std::string(c.keptIn) +
                                                            "; apply them with: koredit --import " + c.keptIn);
    std::set<std::string> names = GameFolderNames();
    names.insert(c.keptIn);
    if (wasThere) names.insert(kName);
    EXPECT_EQ(NamesIn(), names) << "a temporary file left";
    EXPECT_EQ(ReadFileBytes("README.DOC"), readme);
    EXPECT_EQ(SlotsInFile(c.keptIn), tables_.slots);
    if (!before.empty()) {
      EXPECT_EQ(ReadFileBytes(kName), before);
    }
  }
}

// Two runs each keep their own edits: the second file never takes the
// first one's place, and each applies alone or both together.
TEST_F(UnsavedLoadout, ASecondKeepLosesNothingOfTheFirst) {
  const SlotTable read = tables_.slots;
  const WeaponDb dbRead = tables_.db;
  tables_.slots[1] = LoadoutSlot{4576, 11, 1};  // the first run changes Apache 1
  KeepUnsavedLoadout(tables_, "2026-12-23");
  tables_.slots = read;
  tables_.slots[3] = LoadoutSlot{4576, 33, 3};  // the second, Apache 3 and a name
  NameWeapon(tables_.db[15], "Hellfire II");
  EXPECT_EQ(KeepUnsavedLoadout(tables_, "2026-12-23"),
            "the unsaved slot changes and renames are in kor.exe.unsaved-1.txt; apply them with: koredit --import "
            "kor.exe.unsaved-1.txt");
  const auto applied = [&](const std::vector<std::string>& files) {
    SlotTable slots = read;
    WeaponDb db = dbRead;
    for (const std::string& file : files) {
      const LoadoutTextReading reading = ReadLoadoutText(ReadFileBytes(file), tables_.names, db);
      EXPECT_TRUE(reading.slots) << file;
      if (!reading.slots) continue;
      ApplySlotChanges(slots, NamedSlotChanges(slots, *reading.slots));
      ApplyWeaponNames(db, reading.weaponNames);
    }
    return std::pair{slots, db};
  };
  SlotTable first = read;
  first[1] = LoadoutSlot{4576, 11, 1};
  SlotTable second = read;
  second[3] = LoadoutSlot{4576, 33, 3};
  SlotTable both = first;
  both[3] = second[3];
  EXPECT_EQ(applied({kName}).first, first);
  EXPECT_TRUE(SameWeaponNames(applied({kName}).second, dbRead));
  EXPECT_EQ(applied({"kor.exe.unsaved-1.txt"}).first, second);
  EXPECT_TRUE(SameWeaponNames(applied({"kor.exe.unsaved-1.txt"}).second, tables_.db));
  EXPECT_EQ(applied({kName, "kor.exe.unsaved-1.txt"}).first, both);
  EXPECT_EQ(applied({"kor.exe.unsaved-1.txt", kName}).first, both);
}

// The command names the file and the folder as the user gave the folder,
// quoted where a shell would read them otherwise; a file of the state
// folder by its full path.
TEST_F(UnsavedLoadout, TheCommandWorksFromWhereTheUserStands) {
  const KeptEdits here{"KOR.EXE.unsaved.txt", "KOR.EXE.unsaved.txt", false, {}, 0};
  const KeptEdits state{"x.unsaved.txt", "/home/u/.local/state/koredit/x.unsaved.txt", true, {}, 0};
  const struct {
    const char* folder;
    const KeptEdits* kept;
    const char* command;
  } cases[] = {
      {"", &here, "koredit --import KOR.EXE.unsaved.txt"},
#ifdef _WIN32
      // Windows joins with its own separator, and cmd.exe quotes with ".
      {"game/cwd", &here, "koredit --import game/cwd\\KOR.EXE.unsaved.txt game/cwd"},
      {"C:\\Games\\KOR\\", &here, "koredit --import C:\\Games\\KOR\\KOR.EXE.unsaved.txt C:\\Games\\KOR\\"},
      {"my game", &here, "koredit --import \"my game\\KOR.EXE.unsaved.txt\" \"my game\""},
#else
      {"game/cwd", &here, "koredit --import game/cwd/KOR.EXE.unsaved.txt game/cwd"},
      {"game/cwd/", &here, "koredit --import game/cwd/KOR.EXE.unsaved.txt game/cwd/"},
      {"/abs/kor", &here, "koredit --import /abs/kor/KOR.EXE.unsaved.txt /abs/kor"},
      {"my game", &here, "koredit --import 'my game/KOR.EXE.unsaved.txt' 'my game'"},
      {"it's", &here, "koredit --import 'it'\\''s/KOR.EXE.unsaved.txt' 'it'\\''s'"},
#endif
      {"", &state, "koredit --import /home/u/.local/state/koredit/x.unsaved.txt"},
      {"game/cwd", &state, "koredit --import /home/u/.local/state/koredit/x.unsaved.txt game/cwd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    tables_.folderAsGiven = c.folder;
    EXPECT_EQ(ImportCommand(tables_, *c.kept), c.command);
  }
}

// A break on the menu keeps the edits before its screen is drawn, and the
// screen says where they went and how to apply them, or why they could not
// be kept; with nothing unsaved it writes nothing. Asked again (at the end
// of the run), the keeper writes nothing more.
TEST_F(UnsavedLoadout, ABreakKeepsThemAndItsScreenSaysWhere) {
  struct Case {
    const char* name;
    int changes;
    int renames;
    bool refused;  // neither the game folder nor the state folder takes them
    const char* file;
    // The break's screen from row 1; where they could not be kept, its first
    // row and the start of the sentence up to the state folder's failure.
    std::vector<std::string> screen;
    const char* notKept;
  };
  const std::string hit = "Hit any key to return to system";
  const Case cases[] = {
      {"one change", 1, 0, false, kName,
       {"*Break*", "Your 1 slot change is kept in kor.exe.unsaved.txt; apply it with: koredit",
        "--import kor.exe.unsaved.txt", hit},
       nullptr},
      {"three", 3, 0, false, kName,
       {"*Break*", "Your 3 slot changes are kept in kor.exe.unsaved.txt; apply them with: koredit",
        "--import kor.exe.unsaved.txt", hit},
       nullptr},
      {"a rename alone", 0, 1, false, kName,
       {"*Break*", "Your 1 rename is kept in kor.exe.unsaved.txt; apply it with: koredit --import",
        "kor.exe.unsaved.txt", hit},
       nullptr},
      {"both", 2, 1, false, kName,
       {"*Break*", "Your 2 slot changes and 1 rename are kept in kor.exe.unsaved.txt; apply them",
        "with: koredit --import kor.exe.unsaved.txt", hit},
       nullptr},
      {"nowhere to keep them", 2, 0, true, nullptr, {"*Break*"},
       "Your 2 slot changes could not be kept: Path/File access error: kor.exe.unsaved.txt (Permission denied), nor in "
       "the state folder: "},
      {"nothing unsaved", 0, 0, false, nullptr, {"*Break*", hit}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(kName);
    tables_.slots = *tables_.slotsOnDisk;
    tables_.db = tables_.databaseOnDisk;
    for (int i = 1; i <= c.changes; ++i) tables_.slots[static_cast<std::size_t>(i)].rounds = 7777;
    for (int i = 1; i <= c.renames; ++i) NameWeapon(tables_.db[static_cast<std::size_t>(i + 20)], "Renamed");
    UnsavedSlotKeeper keeper(tables_, "2026-12-23");
    ScriptedTerminal terminal;
    terminal.SetBreakKeeper(&keeper);
    terminal.Push(InputEvent{InputKind::Break});
    terminal.Keys({'x'});
    Console console(terminal);
    // Neither folder takes a file: the game folder makes none, and the
    // state folder is under a file.
    const TemporaryFolder noState;
    WriteFileBytes(noState / "file", "");
    std::optional<ScopedStateFolder> under;
    if (c.refused) under.emplace(noState / "file");
    const int gameFolder = tables_.files.folder.fd();
    FileCallHook refuse{[&](const FileCall& call) {
                          return FileCallFault{c.refused && call.kind == FileCallKind::kMkstemp && call.folder == gameFolder ? EACCES : 0};
                        },
                        {}};
    FileCallHook* previous = SetFileCallHook(&refuse);
    try {
      RunMainMenu(console, tables_);
      ADD_FAILURE() << "the break did not end the run";
    } catch (const ProgramExit& end) {
      EXPECT_EQ(end.status, kExitFailure);
      EXPECT_EQ(end.message, "*Break*");
    }
    SetFileCallHook(previous);
    // On a screen of its own, the menu gone: "*Break*", the sentence
    // broken at a blank where the row is full, then the key.
    std::vector<std::string> screen = c.screen;
    if (c.notKept != nullptr) {
      // The state folder's failure names a folder of this run: its rows are
      // taken as shown, their words held to the start of the sentence.
      std::string said;
      for (int row = 2; row < 25 && RowText(terminal.lastShown, row).rfind(hit, 0) != 0; ++row) {
        std::string text = RowText(terminal.lastShown, row);
        text.erase(text.find_last_not_of(' ') + 1);
        said += (said.empty() ? "" : " ") + text;
        screen.push_back(text);
      }
      EXPECT_EQ(said.rfind(c.notKept, 0), 0u) << said;
      screen.push_back(hit);
    }
    for (int row = 1; row <= 25; ++row) {
      const std::size_t i = static_cast<std::size_t>(row - 1);
      const std::string text = i < screen.size() ? screen[i] : "";
      EXPECT_EQ(RowText(terminal.lastShown, row), text + std::string(80 - text.size(), ' ')) << "row " << row;
      for (int col = 1; col <= 80; ++col) ASSERT_EQ(ReadCell(terminal.lastShown, row, col).attr, Attr(15, 1));
    }
    EXPECT_EQ(fs::is_regular_file(fs::symlink_status(kName)), c.file != nullptr);
    if (c.file != nullptr) {
      EXPECT_EQ(SlotsInFile(), tables_.slots);
      fs::remove(kName);
      EXPECT_EQ(keeper.Keep(), keeper.Said());
      EXPECT_FALSE(fs::exists(kName)) << "kept twice";
    }
    EXPECT_EQ(keeper.Said().empty(), c.changes + c.renames == 0);
  }
}

// Where the game folder refuses the file, the edits go to the state folder
// of the user, and the line says where and why.
TEST_F(UnsavedLoadout, AGameFolderThatRefusesThemSendsThemToTheStateFolder) {
  EditSlots(tables_.slots);
  const int gameFolder = tables_.files.folder.fd();
  FileCallHook refuse{[&](const FileCall& call) {
                        return FileCallFault{call.kind == FileCallKind::kMkstemp && call.folder == gameFolder ? EROFS : 0};
                      },
                      {}};
  FileCallHook* previous = SetFileCallHook(&refuse);
  tables_.folderAsGiven = "game";
  const std::string said = KeepUnsavedLoadout(tables_, "2026-12-23");
  SetFileCallHook(previous);
  const std::string path =
      (stateHome_.path() / "state" / "koredit" / (StateFolderStem(tables_.files.folderPath, "kor.exe") + ".unsaved.txt")).string();
  EXPECT_EQ(said, "the unsaved slot changes are in " + PrintableName(path) +
                      " (the game folder refused them: Path/File access error: kor.exe.unsaved.txt (Read-only file system)); apply "
                      "them with: "
                      "koredit --import " +
                      PrintableName(path) + " game");
  EXPECT_EQ(SlotsInFile(path), tables_.slots);
  EXPECT_EQ(NamesIn(), GameFolderNames());
}

TEST_F(UnsavedLoadout, TheNextStartTellsOfThemUntilTheFirstKey) {
  CloseGameImage(tables_.image);
  EditSlots(tables_.slots);
  KeepUnsavedLoadout(tables_, "2026-12-23");
  const struct {
    const char* what;
    bool second;
    bool afterAKey;
    std::string note;
  } cases[] = {
      {"the first menu", false, false, "Unsaved edits are in kor.exe.unsaved.txt: L loads them, or: koredit --import kor.exe.unsaved.txt"},
      {"after a key", false, true, ""},
      {"two files", true, false,
       "Unsaved edits are in kor.exe.unsaved.txt and kor.exe.unsaved-1.txt (the newest last): L loads the newest, or: "
       "koredit --import kor.exe.unsaved-1.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.second) {
      fs::last_write_time(kName, fs::file_time_type::clock::now() - std::chrono::hours(1));
      KeepUnsavedLoadout(tables_, "2026-12-23");
    }
    ScriptedTerminal terminal;
    if (c.afterAKey) terminal.Keys({'x'});
    Console console(terminal);
    ProgramTables next;
    StartUp(console, next);
    EXPECT_THROW(RunMainMenu(console, next), ScriptExhausted);
    CloseGameImage(next.image);
    EXPECT_EQ(RowText(terminal.lastShown, 10).substr(0, 13), "Enter Choice:");
    // From row 12, broken between words.
    std::string note;
    for (int r = 12; r <= 14; ++r) {
      std::string row = RowText(terminal.lastShown, r);
      row.erase(row.find_last_not_of(' ') + 1);
      if (!row.empty()) note += (note.empty() ? "" : " ") + row;
    }
    EXPECT_EQ(note, c.note);
  }
}

// A save that puts every edit of a kept file on disk removes that file, and
// the file of edits it does not hold stays.
TEST_F(UnsavedLoadout, AKeptFileGoesOnceItsEditsAreSaved) {
  const SlotTable read = tables_.slots;
  tables_.slots[1] = LoadoutSlot{4576, 11, 1};
  KeepUnsavedLoadout(tables_, "2026-12-23");
  tables_.slots = read;
  tables_.slots[3] = LoadoutSlot{4576, 33, 3};
  NameWeapon(tables_.db[15], "Hellfire II");
  KeepUnsavedLoadout(tables_, "2026-12-23");
  tables_.slots = read;
  tables_.db = tables_.databaseOnDisk;
  tables_.keptEdits = KeptEditsFiles(tables_.files);
  ASSERT_EQ(tables_.keptEdits.size(), 2u);

  // The second file's slot saved, its name not yet: both stay.
  SlotTable saved = read;
  saved[3] = LoadoutSlot{4576, 33, 3};
  tables_.slotsOnDisk = saved;
  RemoveKeptEditsSaved(tables_);
  EXPECT_TRUE(tables_.keptEditsRemoved.empty());
  // Its name too: it goes, the first stays.
  NameWeapon(tables_.databaseOnDisk[15], "Hellfire II");
  RemoveKeptEditsSaved(tables_);
  EXPECT_EQ(tables_.keptEditsRemoved, std::vector<std::string>{"kor.exe.unsaved-1.txt"});
  EXPECT_TRUE(fs::exists(kName));
  EXPECT_FALSE(fs::exists("kor.exe.unsaved-1.txt"));
  ASSERT_EQ(tables_.keptEdits.size(), 1u);
  EXPECT_EQ(tables_.keptEdits[0].name, kName);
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
// temporary file holding the only copy of the edits: the next start that
// holds the lock gives it the first free name, never a name that is taken.
TEST_F(UnsavedLoadout, AKeptFileLeftUnnamedIsNamedAtTheNextStart) {
  CloseGameImage(tables_.image);
  EditSlots(tables_.slots);
  KeepUnsavedLoadout(tables_, "2026-12-23");
  const std::string whole = ReadFileBytes(kName);
  struct Case {
    const char* what;
    const char* there;  // at the kept file's name: nullptr for nothing
    const char* named;  // where the leftover goes
  };
  const Case cases[] = {
      {"nothing at the name", nullptr, kName},
      {"edits kept earlier", "kept", "kor.exe.unsaved-1.txt"},
      {"a file of the user's", "# my own notes\n", "kor.exe.unsaved-1.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(kName);
    fs::remove("kor.exe.unsaved-1.txt");
    if (c.there != nullptr) WriteFileBytes(kName, std::string(c.there) == "kept" ? whole.substr(0, whole.size() / 2) + "\n" : c.there);
    const std::string before = c.there != nullptr ? ReadFileBytes(kName) : "";
    WriteFileBytes(".koredit-tmp-Kill01", whole);
    WriteFileBytes(".koredit-tmp-Kill02", whole.substr(0, whole.size() - 3));  // cut short: not whole
    ProgramTables next;
    LoadTables(next, GameFileAccess::kReadWriteLocked);
    CloseGameImage(next.image);
    EXPECT_EQ(ReadFileBytes(c.named), whole);
    if (c.there != nullptr) {
      EXPECT_EQ(ReadFileBytes(kName), before);
    }
    EXPECT_FALSE(fs::exists(".koredit-tmp-Kill01"));
    EXPECT_FALSE(fs::exists(".koredit-tmp-Kill02"));
  }
}

}  // namespace
}  // namespace koredit
