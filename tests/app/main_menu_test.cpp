#include "app/main_menu.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/run_end.h"
#include "app/startup.h"
#include "app/unsaved_loadout.h"
#include "base/text.h"
#include "fileio/native_calls.h"
#include "loadout/defaults.h"
#include "loadout/slot_edits.h"
#include "tests/game_file_bytes.h"
#include "tests/posix_only.h"
#include "tests/scripted_terminal.h"
#include "tests/temporary_folder.h"
#include "tui/failure.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) { return ReadFileBytes(p); }

void Write(const fs::path& p, const std::string& data) { WriteFileBytes(p, data); }

// Keeps the screen as it stood at every key the program waited for.
struct WaitingScreens : ScriptedTerminal {
  InputEvent NextInput() override {
    waits.push_back(lastShown);
    return ScriptedTerminal::NextInput();
  }
  std::vector<Screen> waits;
};

// Runs the menu until the program ends (its end) or the keys run out
// (nothing), then closes the game file.
std::optional<ProgramExit> RunToTheEnd(Console& console, ProgramTables& t) {
  std::optional<ProgramExit> end;
  try {
    RunMainMenu(console, t);
  } catch (const ProgramExit& e) {
    end = e;
  } catch (const ScriptExhausted&) {
  }
  CloseGameImage(t.image);
  return end;
}

// What main prints on standard output once the run has ended so: after a
// way out of the menu, the line of what its saves wrote.
std::string EndLineOf(const ProgramExit& end, ProgramTables& t) {
  UnsavedSlotKeeper keeper(t, "2026-12-23");
  return FinishRun(end, t, keeper).reportLine;
}

class MainMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    image_.assign(237813, '\0');
    for (std::size_t i = 0; i < image_.size(); ++i) image_[i] = static_cast<char>('a' + i % 26);
    image_ = ImageWithSlots(image_.replace(0, 2, "MZ"), DistinctLoadout());
    Write("kor.exe", image_);
    Write("WEAP.DB", "5192,HellFire\r\n4972,30 mm Chain Gun (Apache)\r\n");
  }
  void TearDown() override { CloseGameImage(tables_.image); }
  // Runs start-up and the menu until the program ends; returns how it ended.
  ProgramExit Run() {
    Console console(terminal_);
    try {
      StartUp(console, tables_);
      RunMainMenu(console, tables_);
    } catch (const ProgramExit& e) {
      screen_ = console.screen;
      CloseGameImage(tables_.image);
      return e;
    }
  }
  std::string Row(int row) const { return RowText(screen_, row); }
  static std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  std::string image_;
  ScriptedTerminal terminal_;
  ProgramTables tables_;
  Screen screen_;
};

TEST_F(MainMenu, DrawsElevenRowsAndAsksOnRow12) {
  Screen s;
  SetColours(s, 15, 1);
  DrawMainMenu(s);
  const std::string rule(50, '\xC4');
  const std::pair<int, std::string> rows[] = {
      {3, rule},
      {4, "[ESC]   = Quit and Abort"},
      {5, "[Q]     = Quit and Save"},
      {6, "[R]     = Restore ALL Defaults"},
      {7, "[?]     = View README.DOC"},
      {8, "[Enter] = Edit Helicopters"},
      {9, rule},
      {10, "Enter Choice: [Esc/Q/R/Enter]"},
      {11, rule},
  };
  EXPECT_EQ(RowText(s, 1).substr(0, 15), "KOR EDITOR 2.0 ");
  for (const auto& [row, text] : rows) EXPECT_EQ(RowText(s, row), Padded(text)) << row;
  EXPECT_EQ(RowText(s, 12), std::string(80, ' '));
  EXPECT_EQ(s.row, 12);
  EXPECT_EQ(s.col, 1);
  EXPECT_EQ(ReadCell(s, 25, 80).attr, Attr(15, 1));
  EXPECT_FALSE(s.cursorVisible);

  // At 80 x 24 on the same rows, cell for cell.
  Screen shorter;
  SetColours(shorter, 15, 1);
  SetScreenRows(shorter, 24);
  DrawMainMenu(shorter);
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(ReadCell(shorter, row, col), ReadCell(s, row, col)) << row << "," << col;
  EXPECT_EQ(shorter.row, 12);
}

// Esc Q writes no slot; WEAP.DB, whose lines stand in another order than
// koredit writes them, is written only when a name changed.
TEST_F(MainMenu, EscQuitLeavesTheGameFileAndWritesTheDatabaseOnlyForARename) {
  terminal_.Keys({key::kEsc, 'q'});
  const ProgramExit end = Run();
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(Row(12), Padded("Q=quit, Anything else goes to main menu."));
  EXPECT_EQ(Read("kor.exe"), image_);
  EXPECT_EQ(Read("WEAP.DB"), "5192,HellFire\r\n4972,30 mm Chain Gun (Apache)\r\n");
  EXPECT_FALSE(fs::exists("WEAP.DB.orig"));

  // A weapon renamed in the list, then Esc Q: the names written, in
  // koredit's order, the original kept.
  CloseGameImage(tables_.image);
  tables_ = ProgramTables{};
  terminal_.Keys({key::kEnter, key::kEnter, key::kCtrlEnter, 'G', 'u', 'n', key::kEnter, key::kEsc, key::kEsc});
  terminal_.Keys({key::kEsc, 'q'});
  EXPECT_EQ(Run().status, 0);
  EXPECT_EQ(Read("kor.exe"), image_);
  EXPECT_EQ(Read("WEAP.DB"), "4576,Gun\r\n4972,30 mm Chain Gun (Apache)\r\n5192,HellFire\r\n");
  EXPECT_EQ(Read("WEAP.DB.orig"), "5192,HellFire\r\n4972,30 mm Chain Gun (Apache)\r\n");
}

TEST_F(MainMenu, ConfirmationsTakeOnlyTheirLetterAndGoBackOtherwise) {
  // Esc Esc, Q Q, Esc and an arrow key, Q and x: each goes back to the menu,
  // which is drawn again without the confirmation.
  terminal_.Keys({key::kEsc, key::kEsc, 'Q', 'Q', key::kEsc, key::kUp, 'Q', 'x', key::kF1, 'z'});
  EXPECT_THROW(Run(), ScriptExhausted);
  EXPECT_EQ(RowText(terminal_.lastShown, 12), std::string(80, ' '));
  EXPECT_EQ(Read("kor.exe"), image_);
}

// While slots hold changes not saved, row 23 counts them; the Esc
// confirmation says what Q there gives up; R says what it did and how to
// take it back, until the next key.
TEST_F(MainMenu, ShowsWhatIsUnsavedAndWhatRDid) {
  WaitingScreens terminal;
  Console console(terminal);
  StartUp(console, tables_);
  const int restored = static_cast<int>(DiffSlotTables(tables_.slots, DefaultSlotTable(tables_.defaults)).size());
  ASSERT_GT(restored, 1);
  const std::string n = std::to_string(restored);
  terminal.Keys({'x', 'R', 'x', key::kEsc, 'x', 'R'});
  EXPECT_FALSE(RunToTheEnd(console, tables_).has_value());
  const std::vector<Screen>& w = terminal.waits;
  ASSERT_EQ(w.size(), 7u);
  const std::string blank(80, ' ');
  EXPECT_EQ(RowText(w[1], 23), blank) << "nothing unsaved yet";
  const std::string did = "R set all forty slots to the built-in defaults (" + n + " changed); Ctrl+Z in the editor takes it back.";
  EXPECT_EQ(RowText(w[2], 12) + RowText(w[2], 13), Padded(did.substr(0, did.rfind(' ', 80))) +
                                                       Padded(did.substr(did.rfind(' ', 80) + 1)));
  EXPECT_EQ(RowText(w[2], 23), Padded(n + " slots changed; Q S saves them, Esc Q drops them"));
  EXPECT_EQ(w[2].row, 12) << "the output position stays under the menu";
  EXPECT_EQ(RowText(w[3], 12), blank) << "the note stays until the next key only";
  EXPECT_EQ(RowText(w[3], 23), Padded(n + " slots changed; Q S saves them, Esc Q drops them"));
  EXPECT_EQ(RowText(w[4], 12), Padded("Q=quit, Anything else goes to main menu."));
  EXPECT_EQ(RowText(w[4], 13), Padded("The " + n + " slots changed will be lost; kor.exe stays as it is."));
  EXPECT_EQ(RowText(w[6], 12), Padded("R: every slot holds its built-in default already; nothing changed."));

  // One slot, and none: the Esc confirmation alone, row 23 blank.
  tables_.slots = *tables_.slotsOnDisk;
  tables_.slots[2].rounds = 99;
  WaitingScreens again;
  again.Keys({key::kEsc, 'x'});
  Console second(again);
  try {
    RunMainMenu(second, tables_);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(RowText(again.waits[0], 23), Padded("1 slot changed; Q S saves it, Esc Q drops it"));
  EXPECT_EQ(RowText(again.waits[1], 13), Padded("The 1 slot changed will be lost; kor.exe stays as it is."));
  tables_.slots = *tables_.slotsOnDisk;
  WaitingScreens none;
  none.Keys({key::kEsc, 'x'});
  Console third(none);
  try {
    RunMainMenu(third, tables_);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(RowText(none.waits[0], 23), blank);
  EXPECT_EQ(RowText(none.waits[1], 13), blank);
}

// The notes of start-up stand one under the other from row 12, each from
// the start of a row, until the first key.
TEST_F(MainMenu, StartNotesStandOneUnderTheOtherUntilTheFirstKey) {
  Write("kor.exe", image_.substr(0, 5000));
  Write("kor.exe.unsaved.txt", "# koredit loadout 1\n" + std::string(kUnsavedLoadoutMark) + "kor.exe.unsaved.txt\n");
  WaitingScreens terminal;
  Console console(terminal);
  StartUp(console, tables_);
  terminal.Keys({'x', 'x'});
  RunToTheEnd(console, tables_);
  ASSERT_GE(terminal.waits.size(), 2u);
  const Screen& first = terminal.waits[0];
  EXPECT_EQ(RowText(first, 12), Padded("kor.exe is not a DOS program of 237,813 bytes or more (it is 5,000 bytes): Q S"));
  EXPECT_EQ(RowText(first, 13), Padded("asks before it writes into it."));
  EXPECT_EQ(RowText(first, 14), Padded("Unsaved edits are in kor.exe.unsaved.txt: L loads them, or: koredit --import"));
  EXPECT_EQ(RowText(first, 15), Padded("kor.exe.unsaved.txt"));
  EXPECT_EQ(first.row, 12);
  for (int row = 12; row <= 15; ++row) EXPECT_EQ(RowText(terminal.waits[1], row), std::string(80, ' ')) << row;
}

TEST_F(MainMenu, RestoreThenQuitAndSaveWritesTheDefaults) {
  // A weapon in slot 40, whose default is empty: R must reach the last slot too.
  unsigned char hellfire[kSlotRecordSize];
  EncodeSlot(LoadoutSlot{5192, 8, 1}, hellfire);
  image_.replace(static_cast<std::size_t>(SlotPosition(kSlotCount)), kSlotRecordSize,
                 reinterpret_cast<const char*>(hellfire), kSlotRecordSize);
  Write("kor.exe", image_);
  terminal_.Keys({'r', 'Q', 's'});
  const ProgramExit end = Run();
  EXPECT_EQ(end.status, 0);
  const std::string saved = Read("kor.exe");
  ASSERT_EQ(saved.size(), image_.size());
  const SlotTable written = SlotTableOfImage(saved);
  for (int slot = 1; slot <= kSlotCount; ++slot)
    EXPECT_EQ(written[static_cast<std::size_t>(slot)], DefaultSlot(tables_.defaults, slot)) << "slot " << slot;
  EXPECT_EQ(written[kSlotCount], LoadoutSlot{});
  EXPECT_EQ(saved.substr(237610, 5), "\x6C\x13\xB0\x04\x0A");  // 4972, 1200 rounds, 10 shots
  EXPECT_EQ(saved.substr(237615, 5), std::string(5, '\0'));    // slot 2 is empty
  EXPECT_EQ(saved.substr(0, 237610), image_.substr(0, 237610));
  EXPECT_EQ(saved[237655], image_[237655]);  // the unused byte between two helicopters
}

TEST_F(MainMenu, RestoreThenEscQuitWritesNothing) {
  terminal_.Keys({'R', key::kEsc, 'Q'});
  EXPECT_EQ(Run().status, 0);
  EXPECT_EQ(Read("kor.exe"), image_);
}

TEST_F(MainMenu, FailedGameSaveReturnsToTheMenuWithTheEditsKept) {
  Console console(terminal_);
  StartUp(console, tables_);
  // The game file as a read-only file would be opened.
  tables_.image.file = File(native::Open("kor.exe", O_RDONLY, 0), "kor.exe");
  tables_.image.canWrite = false;
  terminal_.Keys({'R', 'Q', 'S', ' ', key::kEsc});
  try {
    RunMainMenu(console, tables_);
  } catch (const ScriptExhausted&) {
  }
  // The failure was shown and acknowledged, then the menu came back.
  bool sawMessage = false;
  for (int r = 1; r <= 25; ++r)
    if (RowText(console.screen, r).find("Path/File access error: kor.exe") != std::string::npos) sawMessage = true;
  EXPECT_FALSE(sawMessage) << "the menu should have been drawn again";
  EXPECT_EQ(RowText(console.screen, 12), Padded("Q=quit, Anything else goes to main menu."));
  EXPECT_EQ(tables_.slots[1].code, 4972);  // the restore is still in memory
  EXPECT_EQ(Read("kor.exe"), image_);
  EXPECT_EQ(Read("WEAP.DB"), "5192,HellFire\r\n4972,30 mm Chain Gun (Apache)\r\n");  // not saved either
}

// R is one step of the history, undone from the editor the next time it is
// entered; a failed save leaves the history as it was.
TEST_F(MainMenu, RestoreIsUndoneFromTheEditorAfterAFailedSave) {
  Console console(terminal_);
  StartUp(console, tables_);
  const SlotTable asRead = tables_.slots;
  tables_.image.file = File(native::Open("kor.exe", O_RDONLY, 0), "kor.exe");
  tables_.image.canWrite = false;
  terminal_.Keys({'R', 'Q', 'S', ' ', key::kEnter, key::kCtrlZ, key::kEsc});
  try {
    RunMainMenu(console, tables_);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(tables_.slots, asRead);
  EXPECT_EQ(terminal_.bells, 0);

  // Redone, undone and redone again: the save writes the defaults.
  tables_.image.file = File(native::Open("kor.exe", O_RDWR, 0), "kor.exe");
  tables_.image.canWrite = true;
  terminal_.Keys({key::kEnter, key::kCtrlY, key::kCtrlZ, key::kCtrlY, key::kEsc, 'Q', 'S'});
  int status = -1;
  try {
    RunMainMenu(console, tables_);
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 0);
  const std::string saved = Read("kor.exe");
  ASSERT_EQ(saved.size(), image_.size());
  EXPECT_EQ(saved.substr(237610, 5), "\x6C\x13\xB0\x04\x0A");  // 4972, 1200 rounds, 10 shots
  EXPECT_EQ(saved.substr(0, 237610), image_.substr(0, 237610));
}

// After a failed save the message, then the choice: Q leaves at once with
// the reason for standard error and nothing more written but the edits
// kept (as a break keeps them); W writes them to a loadout file first and
// asks again; any other key goes back to the menu with the edits kept in
// memory.
TEST_F(MainMenu, AFailedSaveOffersTheWayOutOrTheMenu) {
  enum class Failing { kDatabase, kGameFile };
  struct Case {
    const char* name;
    KeyCode first, second;  // Esc Q or Q S
    Failing failing;
    std::vector<KeyCode> answer;
    const char* message;  // on the screen
    const char* reason;   // the end's, for standard error; empty: back at the menu
    const char* kept;     // what the kept file holds, past its first three lines: nullptr for none
    bool written = false;  // the loadout file W offers is written
  };
  const char* const slotsKept = "\n[Apache]\n";
  const char* const renameKept = "\n[Names]\nweapon 15    \"OOPS\"\n";
  const Case cases[] = {
      {"Esc Q, then q", key::kEsc, 'Q', Failing::kDatabase, {'q'}, "Path/File access error: WEAP.DB (Is a directory)",
       "WEAP.DB was not saved: Path/File access error (Is a directory)", slotsKept},
      {"Esc Q, then x", key::kEsc, 'Q', Failing::kDatabase, {'x'}, "Path/File access error: WEAP.DB (Is a directory)", "",
       nullptr},
      {"Q S, then Q", 'Q', 'S', Failing::kGameFile, {'Q'}, "Path/File access error: kor.exe (Permission denied)",
       "kor.exe was not saved: Path/File access error (Permission denied)", slotsKept},
      {"Q S, then Esc", 'Q', 'S', Failing::kGameFile, {key::kEsc}, "Path/File access error: kor.exe (Permission denied)",
       "", nullptr},
      // The slots went to disk before the database failed: the rename alone
      // is kept.
      {"Q S on the database, then Q", 'Q', 'S', Failing::kDatabase, {'Q'},
       "Path/File access error: WEAP.DB (Is a directory)", "WEAP.DB was not saved: Path/File access error (Is a directory)",
       renameKept},
      {"Q S, then W, its name taken, then Q", 'Q', 'S', Failing::kGameFile, {'W', key::kEnter, 'Q'},
       "Path/File access error: kor.exe (Permission denied)",
       "kor.exe was not saved: Path/File access error (Permission denied)", slotsKept, true},
      {"Q S, then W given up, then x", 'Q', 'S', Failing::kGameFile, {'W', key::kEsc, 'x'},
       "Path/File access error: kor.exe (Permission denied)", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder(TemporaryFolder::Enter::kYes);
    Write("kor.exe", image_);
    Write("WEAP.DB", "5192,HellFire\r\n");
    ScriptedTerminal terminal;
    Console console(terminal);
    ProgramTables t;
    UnsavedSlotKeeper keeper(t, "2026-12-23");
    terminal.SetBreakKeeper(&keeper);
    StartUp(console, t);
    NameWeapon(t.db[15], "OOPS");
    if (c.failing == Failing::kGameFile) {
      t.image.file = File(native::Open("kor.exe", O_RDONLY, 0), "kor.exe");
      t.image.canWrite = false;
    } else {
      fs::remove("WEAP.DB");
      fs::create_directory("WEAP.DB");  // nothing can replace a folder
    }
    const std::set<std::string> names = NamesIn();
    terminal.Keys({'R', c.first, c.second});
    for (const KeyCode k : c.answer) terminal.Keys({k});
    const std::optional<ProgramExit> end = RunToTheEnd(console, t);
    // Only a Q S that failed on the database has written the game file (and
    // its backup) before.
    const bool gameFileSaved = c.second == 'S' && c.failing == Failing::kDatabase;
    EXPECT_EQ(Read("kor.exe") == image_, !gameFileSaved);
    std::set<std::string> expectedNames = names;
    if (gameFileSaved) expectedNames.insert("kor.exe.orig");
    if (c.kept != nullptr) expectedNames.insert("kor.exe.unsaved.txt");
    if (c.written) expectedNames.insert("kor.exe.loadout.txt");
    EXPECT_EQ(NamesIn(), expectedNames);
    EXPECT_EQ(t.slots[1].code, 4972);  // the restore is still in memory
    if (c.kept != nullptr) {
      const std::string kept = Read("kor.exe.unsaved.txt");
      const std::size_t body = kept.find("\n\n");
      ASSERT_NE(body, std::string::npos);
      EXPECT_EQ(kept.compare(body + 1, std::strlen(c.kept), c.kept), 0) << kept;
      if (c.kept == renameKept) {
        EXPECT_EQ(kept.find("[Apache]"), std::string::npos) << "slots on disk kept";
      }
    }
    if (c.written) {
      EXPECT_NE(Read("kor.exe.loadout.txt").find("\n[Names]\nweapon 15    \"OOPS\"\n"), std::string::npos);
    }
    if (*c.reason != 0) {
      ASSERT_TRUE(end.has_value());
      EXPECT_EQ(end->status, kExitFailure);
      EXPECT_EQ(end->message, c.reason);
      EXPECT_EQ(EndLineOf(*end, t), "");
      // Under the confirmation, and after Esc under the line saying what
      // Esc Q gives up.
      const int row = c.first == key::kEsc ? 14 : 13;
      EXPECT_EQ(RowText(console.screen, row), Padded(c.message));
      EXPECT_EQ(RowText(console.screen, row + 1), Padded("Q=quit, your edits are kept in kor.exe.unsaved.txt"));
      EXPECT_EQ(RowText(console.screen, row + 2),
                Padded("W=write them to a loadout file first, Anything else goes to main menu."));
      if (c.written) {
        EXPECT_EQ(RowText(console.screen, 21).substr(0, 33), "The loadout is in kor.exe.loadout");
      }
    } else {
      EXPECT_FALSE(end.has_value());
      bool asked = false;
      for (int r = 1; r <= 25; ++r) asked = asked || RowText(terminal.lastShown, r) == Padded(c.message);
      EXPECT_FALSE(asked) << "the menu should have been drawn again";
      EXPECT_EQ(RowText(terminal.lastShown, 10).substr(0, 13), "Enter Choice:");
    }
  }

  // With nothing unsaved there is nothing to keep: the choice says so.
  TemporaryFolder folder(TemporaryFolder::Enter::kYes);
  Write("kor.exe", "");
  Write("WEAP.DB", "5192,HellFire\r\n");
  ScriptedTerminal terminal;
  Console console(terminal);
  ProgramTables t;
  StartUp(console, t);
  t.image.file = File(native::Open("kor.exe", O_RDONLY, 0), "kor.exe");
  t.image.canWrite = false;
  terminal.Keys({'Q', 'S', 'S', 'Q'});  // the empty file agreed to, then Q
  const std::optional<ProgramExit> end = RunToTheEnd(console, t);
  ASSERT_TRUE(end.has_value());
  bool said = false;
  for (int r = 1; r <= 25; ++r) said = said || RowText(console.screen, r) == Padded("Q=quit without saving, Anything else goes to main menu.");
  EXPECT_TRUE(said);
  EXPECT_FALSE(fs::exists("kor.exe.unsaved.txt"));
}

// The line a normal end leaves on standard output says what was written.
TEST_F(MainMenu, ANormalEndSaysWhatItWrote) {
  struct Case {
    const char* name;
    std::initializer_list<KeyCode> keys;
    KeepOriginal keep;
    const char* backupThere = nullptr;  // what is at the backup's name: nullptr for nothing
    const char* report;
    bool emptyGameFile = false;
    bool renamed = false;  // a weapon renamed before the keys
  };
  const Case cases[] = {
      {.name = "Esc Q", .keys = {'R', key::kEsc, 'Q'}, .keep = KeepOriginal::kYes,
       .report = "kor.exe left as it was; WEAP.DB left as it was"},
      {.name = "Q S unchanged", .keys = {'Q', 'S'}, .keep = KeepOriginal::kYes,
       .report = "kor.exe left as it was; WEAP.DB left as it was"},
      {.name = "R Q S", .keys = {'R', 'Q', 'S'}, .keep = KeepOriginal::kYes,
       .report = "kor.exe: 40 slots written (backup: kor.exe.orig); WEAP.DB left as it was"},
      {.name = "one slot, no backup", .keys = {key::kEnter, key::kDelete, key::kEsc, 'Q', 'S'},
       .keep = KeepOriginal::kNo, .report = "kor.exe: 1 slot written (no backup); WEAP.DB left as it was"},
      {.name = "no backup made, one there", .keys = {'R', 'Q', 'S'}, .keep = KeepOriginal::kNo,
       .backupThere = "original", .report = "kor.exe: 40 slots written (backup: kor.exe.orig); WEAP.DB left as it was"},
      // Only what the save did is told: a link is no backup, and none is made.
#ifndef _WIN32  // symbolic links need a privilege on Windows
      {.name = "a dangling link at the backup's name", .keys = {'R', 'Q', 'S'}, .keep = KeepOriginal::kYes,
       .backupThere = "link",
       .report = "kor.exe: 40 slots written (backup: kor.exe.orig.1; kor.exe.orig is not a backup: it is a symbolic link); "
                 "WEAP.DB left as it was"},
#endif
      {.name = "a text file at the backup's name", .keys = {'R', 'Q', 'S'}, .keep = KeepOriginal::kYes,
       .backupThere = "text",
       .report = "kor.exe: 40 slots written (backup: kor.exe.orig.1; kor.exe.orig is not a backup: it is not a DOS program "
                 "of 237,813 bytes or more (it is 17 bytes)); WEAP.DB left as it was"},
      // An empty game file agreed to: every record written, the file grown.
      {.name = "an empty game file", .keys = {'Q', 'S', 'S'}, .keep = KeepOriginal::kYes,
       .report = "kor.exe: no slot changed, the file lengthened from 0 to 237,813 bytes (no backup); WEAP.DB left as it was",
       .emptyGameFile = true},
      {.name = "a rename, Esc Q", .keys = {key::kEsc, 'Q'}, .keep = KeepOriginal::kYes,
       .report = "kor.exe left as it was; WEAP.DB saved (backup: WEAP.DB.orig)", .renamed = true},
      {.name = "a rename and R, Q S", .keys = {'R', 'Q', 'S'}, .keep = KeepOriginal::kYes,
       .report = "kor.exe: 40 slots written (backup: kor.exe.orig); WEAP.DB saved (backup: WEAP.DB.orig)", .renamed = true},
      {.name = "a rename, no backup", .keys = {key::kEsc, 'Q'}, .keep = KeepOriginal::kNo,
       .report = "kor.exe left as it was; WEAP.DB saved (no backup)", .renamed = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder(TemporaryFolder::Enter::kYes);
    Write("kor.exe", c.emptyGameFile ? std::string() : image_);
    Write("WEAP.DB", "5192,HellFire\r\n");
    const std::string there = c.backupThere ? c.backupThere : "";
    if (there == "original") Write("kor.exe.orig", image_);
    if (there == "text") Write("kor.exe.orig", "an earlier backup");
    if (there == "link") fs::create_symlink("nowhere", "kor.exe.orig");
    ScriptedTerminal terminal;
    terminal.Keys(c.keys);
    Console console(terminal);
    ProgramTables t;
    t.keepOriginal = c.keep;
    ProgramExit end;
    try {
      StartUp(console, t);
      if (c.renamed) t.db[15].name.replace(0, 8, "OOPSFire");
      RunMainMenu(console, t);
    } catch (const ProgramExit& e) {
      end = e;
    }
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.message, "");
    EXPECT_EQ(EndLineOf(end, t), c.report);
    // The original of a database written is kept, and only then.
    const bool kept = c.renamed && c.keep == KeepOriginal::kYes;
    EXPECT_EQ(fs::exists("WEAP.DB.orig"), kept);
    if (kept) {
      EXPECT_EQ(Read("WEAP.DB.orig"), "5192,HellFire\r\n");
    }
    EXPECT_EQ(Read("WEAP.DB") == "5192,HellFire\r\n", !c.renamed) << "WEAP.DB written with no name changed";
  }
}

// kor.exe saved but WEAP.DB not: the run still wrote the slots, and a later
// Esc Q says so.
TEST_F(MainMenu, SlotsSavedBeforeAFailedDatabaseSaveAreToldAtTheEnd) {
  Console console(terminal_);
  StartUp(console, tables_);
  NameWeapon(tables_.db[1], "Gun");
  fs::remove("WEAP.DB");
  fs::create_directory("WEAP.DB");
  terminal_.Keys({'R', 'Q', 'S', ' '});
  EXPECT_THROW(RunMainMenu(console, tables_), ScriptExhausted);
  fs::remove("WEAP.DB");
  terminal_.Keys({key::kEsc, 'Q'});
  std::string report;
  try {
    RunMainMenu(console, tables_);
  } catch (const ProgramExit& e) {
    report = EndLineOf(e, tables_);
  }
  // The database was gone: written anew, with no original to keep.
  EXPECT_EQ(report, "kor.exe: 40 slots written (backup: kor.exe.orig); WEAP.DB saved (no backup)");
}

// The same save seen from the menu it goes back to: the records it wrote
// are the game file's now, so none is counted as unsaved, Esc Q gives none
// up, and a hang-up keeps none: only the rename WEAP.DB did not take is
// counted, told and kept.
TEST_F(MainMenu, SlotsSavedBeforeAFailedDatabaseSaveAreNoLongerUnsaved) {
  WaitingScreens terminal;
  Console console(terminal);
  StartUp(console, tables_);
  NameWeapon(tables_.db[1], "Gun");
  fs::remove("WEAP.DB");
  fs::create_directory("WEAP.DB");
  terminal.Keys({'R', 'Q', 'S', ' ', key::kEsc, 'x'});
  EXPECT_FALSE(RunToTheEnd(console, tables_).has_value());
  ASSERT_NE(Read("kor.exe"), image_) << "the slots were not written";
  const std::vector<Screen>& w = terminal.waits;
  ASSERT_EQ(w.size(), 7u);
  // Before the save, R's changes and the rename are counted ...
  EXPECT_EQ(RowText(w[1], 23), Padded("40 slots and 1 rename changed; Q S saves them, Esc Q only the rename"));
  // ... after it, at the menu and under Esc's question, the rename alone is.
  EXPECT_EQ(RowText(w[4], 10).substr(0, 13), "Enter Choice:");
  EXPECT_EQ(RowText(w[4], 23), Padded("1 rename changed; Q S or Esc Q writes it to WEAP.DB"));
  EXPECT_EQ(RowText(w[5], 12), Padded("Q=quit, Anything else goes to main menu."));
  EXPECT_EQ(RowText(w[5], 13), Padded("The 1 rename is written to WEAP.DB; kor.exe stays as it is."));

  UnsavedSlotKeeper keeper(tables_, "2026-12-23");
  const RunEnd hungUp = FinishRun(ProgramExit{128 + kHangUpSignal, "", kHangUpSignal}, tables_, keeper);
  EXPECT_EQ(hungUp.errorLines,
            std::vector<std::string>{"the unsaved renames are in kor.exe.unsaved.txt; apply them with: koredit --import "
                                     "kor.exe.unsaved.txt"});
  const std::string kept = Read("kor.exe.unsaved.txt");
  EXPECT_EQ(kept.substr(kept.find("\n\n")), "\n\n[Names]\nweapon 1     \"Gun\"\n") << "a hang-up kept slots that are on disk";
}

TEST_F(MainMenu, MissingDatabaseEndsBeforeTheGameFileIsOpened) {
  fs::remove("WEAP.DB");
  fs::remove("kor.exe");
  terminal_.Keys({' '});
  const ProgramExit end = Run();
  EXPECT_NE(end.status, 0);
  EXPECT_EQ(end.message, "File not found: WEAP.DB");
  EXPECT_EQ(Row(1), Padded("File not found: WEAP.DB"));
  EXPECT_EQ(Row(2), Padded("Hit any key to return to system"));
  EXPECT_FALSE(fs::exists("kor.exe"));
}

TEST_F(MainMenu, BreakEndsTheProgramWithoutSaving) {
  terminal_.Keys({'R'});
  terminal_.Push(InputEvent{InputKind::Break});
  terminal_.Keys({' '});
  const ProgramExit end = Run();
  EXPECT_NE(end.status, 0);
  EXPECT_EQ(end.message, "*Break*");
  // On a screen of its own: the menu is gone.
  EXPECT_EQ(Row(1), Padded("*Break*"));
  EXPECT_EQ(Row(2), Padded("Hit any key to return to system"));
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(Row(row), Padded("")) << row;
  EXPECT_EQ(Read("kor.exe"), image_);
  EXPECT_EQ(Read("WEAP.DB"), "5192,HellFire\r\n4972,30 mm Chain Gun (Apache)\r\n");
}

TEST_F(MainMenu, QuestionMarkShowsTheReadmeOfTheGameFolder) {
  Write("README.DOC", "from the game folder\r\n");
  terminal_.Keys({'?'});
  EXPECT_THROW(Run(), ScriptExhausted);  // the viewer waits for its next key
  EXPECT_EQ(RowText(terminal_.lastShown, 2).substr(0, 21), "from the game folder ");
}

// Esc and a key that arrive in one read are two keys at the menu and in
// the viewer: Esc leaves it, and the key acts on the screen Esc leads to.
// In the editor they are the Alt key, which it passes over.
TEST_F(MainMenu, EscAndTheKeyAfterItInOneReadAreBothTakenAtTheMenuAndInTheViewer) {
  terminal_.Bytes("\x1bq");
  EXPECT_EQ(Run().status, 0);
  EXPECT_EQ(Read("kor.exe"), image_);
  EXPECT_EQ(Read("WEAP.DB"), "5192,HellFire\r\n4972,30 mm Chain Gun (Apache)\r\n");
  CloseGameImage(tables_.image);

  // In the editor Alt+Q and Alt+R leave nothing and restore nothing.
  terminal_.Keys({key::kEnter});
  terminal_.Bytes("\x1bq\x1br");
  EXPECT_THROW(Run(), ScriptExhausted);
  EXPECT_EQ(RowText(terminal_.lastShown, 1).substr(0, 21), "Helicopter:[1] Apache");
  EXPECT_EQ(tables_.slots, *tables_.slotsOnDisk);
  CloseGameImage(tables_.image);

  // From a later page of the viewer to the menu, whose ? opens it anew.
  std::string readme;
  for (int i = 1; i <= 60; ++i) readme += "line " + std::to_string(i) + "\r\n";
  Write("README.DOC", readme);
  terminal_.Keys({'?', key::kPgDn});
  terminal_.Bytes("\x1b?");
  EXPECT_THROW(Run(), ScriptExhausted);
  EXPECT_EQ(RowText(terminal_.lastShown, 2).substr(0, 7), "line 1 ");
}

// A paste at the menu is no command: "RQs" pasted neither restores the
// defaults nor saves them.
TEST_F(MainMenu, APasteAtTheMenuIsDroppedWithTheTone) {
  terminal_.Bytes("\x1b[200~RQs\x1b[201~");
  terminal_.Keys({'Q', 'S'});
  EXPECT_EQ(Run().status, 0);
  EXPECT_EQ(terminal_.bells, 1);
  EXPECT_EQ(Read("kor.exe"), image_);
}

TEST_F(MainMenu, AFolderFromDosIsEditedUnderItsOwnNames) {
  // Made anew under the DOS names: not every system carries out a rename
  // that changes the case alone.
  for (const auto& [name, dosName] : {std::pair{"kor.exe", "KOR.EXE"}, std::pair{"WEAP.DB", "weap.db"}}) {
    const std::string bytes = Read(name);
    fs::remove(name);
    Write(dosName, bytes);
  }
  Write("ReadMe.Doc", "the help of a DOS folder\r\n");
  terminal_.Keys({'?'});
  EXPECT_THROW(Run(), ScriptExhausted);
  EXPECT_EQ(RowText(terminal_.lastShown, 2).substr(0, 25), "the help of a DOS folder ");
  CloseGameImage(tables_.image);

  // R, and weapon 1 named in the list, then Q S.
  tables_ = ProgramTables{};
  terminal_.Keys({'R', key::kEnter, key::kEnter, key::kCtrlEnter, 'G', 'u', 'n', key::kEnter, key::kEsc, key::kEsc});
  terminal_.Keys({'Q', 'S'});
  const ProgramExit end = Run();
  EXPECT_EQ(end.status, 0);
  // The database is written, so its original is kept too, under its own name.
  EXPECT_EQ(EndLineOf(end, tables_), "KOR.EXE: 40 slots written (backup: KOR.EXE.orig); weap.db saved (backup: weap.db.orig)");
  const std::string saved = Read("KOR.EXE");
  EXPECT_EQ(saved.substr(237610, 5), "\x6C\x13\xB0\x04\x0A");  // the defaults went into KOR.EXE
  EXPECT_EQ(Read("KOR.EXE.orig"), image_);
  EXPECT_EQ(Read("weap.db"), "4576,Gun\r\n4972,30 mm Chain Gun (Apache)\r\n5192,HellFire\r\n");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"KOR.EXE", "KOR.EXE.orig", "ReadMe.Doc", "weap.db", "weap.db.orig"}));
  EXPECT_EQ(Read("weap.db.orig"), "5192,HellFire\r\n4972,30 mm Chain Gun (Apache)\r\n");
}

// A file of the folder that another one took the place of while the menu
// waited: the exit that would write it fails with the reason, writes
// nothing, and keeps every edit.
TEST_F(MainMenu, AFileReplacedWhileTheMenuWaitsIsNotWritten) {
  SKIP_ON_WINDOWS(kNoRenameOverAnOpenFile);
  TemporaryFolder elsewhere;
  const std::string outside = elsewhere / "outside.txt";
  struct Case {
    const char* what;
    std::function<void()> replace;
    bool saveGame;  // Q S, else Esc Q
    const char* message;
  };
  const Case cases[] = {
      {.what = "WEAP.DB swapped for a link to a file outside the folder",
       .replace =
           [&] {
             fs::remove("WEAP.DB");
             fs::create_symlink(outside, "WEAP.DB");
           },
       .saveGame = false,
       .message = "WEAP.DB changed since koredit started: it is now a link to another file"},
      {.what = "kor.exe replaced by a copy renamed over it",
       .replace =
           [] {
             fs::copy_file("kor.exe", "kor.new");
             fs::rename("kor.new", "kor.exe");
           },
       .saveGame = true,
       .message = "kor.exe changed since koredit started: another file was put in its place"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("WEAP.DB");
    SetUp();
    Write(outside, "not to be touched");
    ProgramTables tables;
    ScriptedTerminal terminal;
    Console console(terminal);
    StartUp(console, tables);
    tables.slots[1] = LoadoutSlot{5192, 8, 1};
    NameWeapon(tables.db[1], "Renamed");
    c.replace();
    const std::string imageNow = Read("kor.exe");
    if (c.saveGame) {
      terminal.Keys({'Q', 'S'});
    } else {
      terminal.Keys({key::kEsc, 'Q'});
    }
    EXPECT_THROW(RunMainMenu(console, tables), ScriptExhausted) << "the program ended";
    bool shown = false;
    for (int r = 1; r <= 25; ++r) shown = shown || RowText(console.screen, r).rfind(c.message, 0) == 0;
    EXPECT_TRUE(shown) << "no '" << c.message << "'";
    EXPECT_EQ(Read(outside), "not to be touched");
    EXPECT_EQ(Read("kor.exe"), imageNow);
    EXPECT_FALSE(fs::exists("kor.exe.orig"));
    EXPECT_EQ(tables.slots[1], (LoadoutSlot{5192, 8, 1}));
    EXPECT_EQ(tables.db[1].name, FitField("Renamed", kWeaponNameWidth));
    CloseGameImage(tables.image);
  }
}


// A game file that cannot be the game's program: Q S asks, on the rows under
// its confirmation, before it writes into it; S saves as a passing file is
// saved, any other key goes back to the menu having written nothing.
TEST_F(MainMenu, QuitAndSaveAsksBeforeWritingIntoAFileThatIsNoGameProgram) {
  struct Case {
    const char* name;
    std::optional<std::string> image;  // none: the folder holds no game file
    std::vector<std::string> rows;     // rows 13 on
  };
  std::string notDos = image_;
  notDos.replace(0, 2, "AB");
  const Case cases[] = {
      {"no game file", std::nullopt,
       {"kor.exe is not a DOS program of 237,813 bytes or more (it is empty: koredit",
        "created it, as the folder held no game file):", "S=Save anyway, Anything else goes to main menu."}},
      {"5,000 bytes", image_.substr(0, 5000),
       {"kor.exe is not a DOS program of 237,813 bytes or more (it is 5,000 bytes):",
        "S=Save anyway, Anything else goes to main menu."}},
      {"no DOS program", notDos,
       {"kor.exe is not a DOS program of 237,813 bytes or more (it does not start as a", "DOS program does):",
        "S=Save anyway, Anything else goes to main menu."}},
      {"another build", ImageWithSlots(image_, AnotherBuildsRecords()),
       {"kor.exe's loadout area does not read as a loadout: only 12 of 40 records hold a",
        "weapon of the table or are empty (this may be another build of the game; koredit",
        "knows the loadout area of one build only):", "S=Save anyway, Anything else goes to main menu."}},
  };
  const std::string database = Read("WEAP.DB");
  for (const Case& c : cases) {
    for (const KeyCode answer : {KeyCode{'x'}, key::kEsc, KeyCode{'s'}}) {
      SCOPED_TRACE(std::string(c.name) + ", answered " + std::to_string(answer));
      fs::remove("kor.exe.orig");
      Write("WEAP.DB", database);
      if (c.image) {
        Write("kor.exe", *c.image);
      } else {
        fs::remove("kor.exe");
      }
      ProgramTables t;
      WaitingScreens terminal;
      Console console(terminal);
      StartUp(console, t);
      terminal.Keys({'R', 'Q', 'S', answer});
      const std::optional<ProgramExit> end = RunToTheEnd(console, t);
      // The screen the answer was read on: the question under the confirmation.
      ASSERT_GE(terminal.waits.size(), 4u);
      const Screen& asked = terminal.waits[3];
      EXPECT_EQ(RowText(asked, 12), Padded("S=Quit and Save, Anything else goes to main menu."));
      for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(RowText(asked, 13 + static_cast<int>(i)), Padded(c.rows[i]));
      EXPECT_EQ(RowText(asked, 13 + static_cast<int>(c.rows.size())), std::string(80, ' '));
      const std::string now = Read("kor.exe");
      if (answer != 's') {
        EXPECT_FALSE(end.has_value()) << "the program ended";
        EXPECT_EQ(RowText(console.screen, 12), std::string(80, ' ')) << "not back at the menu";
        EXPECT_EQ(now, c.image.value_or("")) << "kor.exe written";
        EXPECT_FALSE(fs::exists("kor.exe.orig"));
        EXPECT_EQ(Read("WEAP.DB"), database) << "WEAP.DB written";
        EXPECT_EQ(t.slots[1].code, 4972) << "the edit is lost";
        continue;
      }
      ASSERT_TRUE(end.has_value());
      EXPECT_EQ(end->status, 0);
      ASSERT_EQ(now.size(), std::max<std::size_t>(c.image.value_or("").size(), 237813));
      EXPECT_EQ(now.substr(237610, 5), "\x6C\x13\xB0\x04\x0A");  // the defaults went in
      EXPECT_EQ(fs::exists("kor.exe.orig"), c.image.has_value()) << "a backup of a file that was not empty";
      if (c.image) {
        EXPECT_EQ(Read("kor.exe.orig"), *c.image);
      }
    }
  }
}

// The question comes before the first write of the run: S once, and a save
// that failed is tried again without it; another key, and the next Q S asks
// again. A Q S that would write nothing into the file asks nothing.
TEST_F(MainMenu, TheQuestionIsAskedUntilItIsAnsweredS) {
  std::string notDos = image_;
  notDos.replace(0, 2, "ZZ");
  Write("kor.exe", notDos);
  Console console(terminal_);
  const auto asking = [](const Screen& s) { return RowText(s, 15).rfind("S=Save anyway", 0) == 0; };

  // The slots as they stand on disk: Q S writes nothing and ends.
  {
    ProgramTables unchanged;
    StartUp(console, unchanged);
    terminal_.Keys({'Q', 'S'});
    try {
      RunMainMenu(console, unchanged);
      ADD_FAILURE() << "Q S did not end the run";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.status, 0);
    }
    CloseGameImage(unchanged.image);
    EXPECT_EQ(Read("kor.exe"), notDos);
  }

  StartUp(console, tables_);
  terminal_.Keys({'R', 'Q', 'S', 'n', 'Q', 'S'});
  EXPECT_THROW(RunMainMenu(console, tables_), ScriptExhausted);
  EXPECT_TRUE(asking(terminal_.lastShown)) << "not asked again after a no";

  // S, and the save fails (the file opened as a read-only one is); the
  // second try writes at once.
  tables_.image.file = File(native::Open("kor.exe", O_RDONLY, 0), "kor.exe");
  tables_.image.canWrite = false;
  terminal_.Keys({'Q', 'S', 'S', ' '});
  EXPECT_THROW(RunMainMenu(console, tables_), ScriptExhausted);
  EXPECT_EQ(Read("kor.exe"), notDos);
  tables_.image.file = File(native::Open("kor.exe", O_RDWR, 0), "kor.exe");
  tables_.image.canWrite = true;
  terminal_.Keys({'Q', 'S'});
  try {
    RunMainMenu(console, tables_);
    ADD_FAILURE() << "asked a second time";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(Read("kor.exe").substr(237610, 5), "\x6C\x13\xB0\x04\x0A");
}

// At 80 x 24 the menu stands on the rows it has at 80 x 25. A change of
// size at the menu, in a confirmation, at the question before writing into
// a file that is no game program and at the choice after a failed save
// shows what the same keys at the new size from the start show there, and
// the keys after it are answered as without the change.
TEST_F(MainMenu, AChangeOfSizeAtTheMenuAndItsQuestionsShowsTheSameScreenInTheOtherSize) {
  std::string notDos = image_;
  notDos.replace(0, 2, "ZZ");
  struct Case {
    const char* where;
    std::vector<KeyCode> before;
    bool readOnly;  // the save fails
    const char* rowAsked;  // a row of the screen at the change
    KeyCode back = 'x';    // the key that goes back to the menu after it
  };
  const Case cases[] = {
      {"the menu", {}, false, "Enter Choice: [Esc/Q/R/Enter]"},
      {"Esc's confirmation", {key::kEsc}, false, "Q=quit, Anything else goes to main menu."},
      {"Q's confirmation", {'Q'}, false, "S=Quit and Save, Anything else goes to main menu."},
      {"the question", {'R', 'Q', 'S'}, false, "S=Save anyway, Anything else goes to main menu."},
      {"the failed save", {'R', 'Q', 'S', 'S'}, true, "Q=quit, your edits are kept in kor.exe.unsaved.txt"},
      {"W's file name", {'W', key::kBackspace, 'X'}, false, "Write the loadout to: kor.exe.loadout.txX", key::kEsc},
  };
  // Start-up at rows, then the case's keys queued.
  const auto startAt = [&](int rows, const Case& c, ProgramTables& t, ScriptedTerminal& terminal, Console& console) {
    Write("kor.exe", notDos);
    SetScreenRows(console.screen, rows);
    StartUp(console, t);
    if (c.readOnly) {
      t.image.file = File(native::Open("kor.exe", O_RDONLY, 0), "kor.exe");
      t.image.canWrite = false;
    }
    for (KeyCode k : c.before) terminal.Keys({k});
  };
  const auto shownAt = [&](int rows, const Case& c, bool resize) {
    ProgramTables t;
    ScriptedTerminal terminal;
    Console console(terminal);
    startAt(rows, c, t, terminal, console);
    if (resize) terminal.Resize(rows == 25 ? 24 : 25);
    terminal.Keys({c.back});
    const std::optional<ProgramExit> end = RunToTheEnd(console, t);
    EXPECT_FALSE(end.has_value());
    EXPECT_EQ(RowText(console.screen, 12), std::string(80, ' ')) << "back at the menu";
    EXPECT_EQ(Read("kor.exe"), notDos);
    return resize ? terminal.afterResize.at(0) : Screen{};
  };
  for (const Case& c : cases) {
    for (const auto& [from, to] : {std::pair{25, 24}, std::pair{24, 25}}) {
      SCOPED_TRACE(std::string(c.where) + " from " + std::to_string(from));
      ProgramTables t;
      ScriptedTerminal terminal;
      Console console(terminal);
      startAt(to, c, t, terminal, console);
      EXPECT_FALSE(RunToTheEnd(console, t).has_value());
      const Screen reference = terminal.lastShown;
      bool asked = false;
      for (int row = 1; row <= to; ++row) asked = asked || RowText(reference, row) == Padded(c.rowAsked);
      EXPECT_TRUE(asked) << "not at the place meant";

      const Screen shown = shownAt(from, c, true);
      EXPECT_TRUE(SameScreen(shown, reference));
      for (int row = 1; row <= to; ++row) EXPECT_EQ(RowText(shown, row), RowText(reference, row)) << row;
    }
  }
}

TEST_F(MainMenu, GameFileThatIsAFolderEndsAtStartUp) {
  fs::remove("kor.exe");
  fs::create_directory("kor.exe");
  terminal_.Keys({' '});
  const ProgramExit end = Run();
  EXPECT_EQ(end.message, "Path/File access error: kor.exe (Is a directory)");
}

}  // namespace
}  // namespace koredit
