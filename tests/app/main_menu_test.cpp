#include "app/main_menu.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <functional>
#include <set>

#include "app/startup.h"
#include "tests/temporary_folder.h"
#include "tui/failure.h"
#include "tui/scripted_terminal.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) { return ReadFileBytes(p); }

void Write(const fs::path& p, const std::string& data) { WriteFileBytes(p, data); }

class MainMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    image_.assign(237813, '\0');
    for (std::size_t i = 0; i < image_.size(); ++i) image_[i] = static_cast<char>('a' + i % 26);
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
}

TEST_F(MainMenu, EscQuitLeavesTheGameFileAndRewritesTheDatabase) {
  terminal_.Keys({key::kEsc, 'q'});
  const ProgramExit end = Run();
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(Row(12), Padded("Q=quit, Anything else goes to main menu."));
  EXPECT_EQ(Read("kor.exe"), image_);
  EXPECT_EQ(Read("WEAP.DB"), "4972,30 mm Chain Gun (Apache)\r\n5192,HellFire\r\n");
}

TEST_F(MainMenu, ConfirmationsTakeOnlyTheirLetterAndGoBackOtherwise) {
  // Esc Esc, Q Q, Esc and an arrow key, Q and x: each goes back to the menu,
  // which is drawn again without the confirmation.
  terminal_.Keys({key::kEsc, key::kEsc, 'Q', 'Q', key::kEsc, key::kUp, 'Q', 'x', key::kF1, 'z'});
  EXPECT_THROW(Run(), ScriptExhausted);
  EXPECT_EQ(RowText(terminal_.lastShown, 12), std::string(80, ' '));
  EXPECT_EQ(Read("kor.exe"), image_);
}

TEST_F(MainMenu, RestoreThenQuitAndSaveWritesTheDefaults) {
  terminal_.Keys({'r', 'Q', 's'});
  const ProgramExit end = Run();
  EXPECT_EQ(end.status, 0);
  const std::string saved = Read("kor.exe");
  ASSERT_EQ(saved.size(), image_.size());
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
  ::close(tables_.image.fd);
  tables_.image.fd = ::open("kor.exe", O_RDONLY);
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
  ::close(tables_.image.fd);
  tables_.image.fd = ::open("kor.exe", O_RDONLY);
  tables_.image.canWrite = false;
  terminal_.Keys({'R', 'Q', 'S', ' ', key::kEnter, key::kCtrlZ, key::kEsc});
  try {
    RunMainMenu(console, tables_);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(tables_.slots, asRead);
  EXPECT_EQ(terminal_.bells, 0);

  // Redone, undone and redone again: the save writes the defaults.
  ::close(tables_.image.fd);
  tables_.image.fd = ::open("kor.exe", O_RDWR);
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

TEST_F(MainMenu, FailedSaveShowsTheFailureAndTheWayBack) {
  Console console(terminal_);
  StartUp(console, tables_);
  fs::remove("WEAP.DB");
  fs::create_directory("WEAP.DB");  // nothing can replace a folder
  terminal_.Keys({key::kEsc, 'Q'});
  try {
    RunMainMenu(console, tables_);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(RowText(console.screen, 13).substr(0, 31), "Path/File access error: WEAP.DB");
  EXPECT_EQ(RowText(console.screen, 14).substr(0, 33), "Hit any key to return to the menu");
  EXPECT_TRUE(fs::is_directory("WEAP.DB"));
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
  EXPECT_EQ(Row(12).substr(0, 7), "*Break*");
  EXPECT_EQ(Row(13).substr(0, 31), "Hit any key to return to system");
  EXPECT_EQ(Read("kor.exe"), image_);
  EXPECT_EQ(Read("WEAP.DB"), "5192,HellFire\r\n4972,30 mm Chain Gun (Apache)\r\n");
}

TEST_F(MainMenu, QuestionMarkShowsTheReadmeOfTheGameFolder) {
  Write("README.DOC", "from the game folder\r\n");
  terminal_.Keys({'?'});
  EXPECT_THROW(Run(), ScriptExhausted);  // the viewer waits for its next key
  EXPECT_EQ(RowText(terminal_.lastShown, 2).substr(0, 21), "from the game folder ");
}

TEST_F(MainMenu, AFolderFromDosIsEditedUnderItsOwnNames) {
  fs::rename("kor.exe", "KOR.EXE");
  fs::rename("WEAP.DB", "weap.db");
  Write("ReadMe.Doc", "the help of a DOS folder\r\n");
  terminal_.Keys({'?'});
  EXPECT_THROW(Run(), ScriptExhausted);
  EXPECT_EQ(RowText(terminal_.lastShown, 2).substr(0, 25), "the help of a DOS folder ");
  CloseGameImage(tables_.image);

  terminal_.Keys({'R', 'Q', 'S'});
  EXPECT_EQ(Run().status, 0);
  const std::string saved = Read("KOR.EXE");
  EXPECT_EQ(saved.substr(237610, 5), "\x6C\x13\xB0\x04\x0A");  // the defaults went into KOR.EXE
  EXPECT_EQ(Read("KOR.EXE.orig"), image_);
  EXPECT_EQ(Read("weap.db"), "4972,30 mm Chain Gun (Apache)\r\n5192,HellFire\r\n");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"KOR.EXE", "KOR.EXE.orig", "ReadMe.Doc", "weap.db"}));
}

// A file of the folder that another one took the place of while the menu
// waited: the exit that would write it fails with the reason, writes
// nothing, and keeps every edit.
TEST_F(MainMenu, AFileReplacedDuringTheSessionIsNotWritten) {
  TemporaryFolder elsewhere;
  const std::string outside = elsewhere / "outside.txt";
  struct Case {
    const char* what;
    std::function<void()> replace;
    bool saveGame;  // Q S, else Esc Q
    const char* message;
  };
  const Case cases[] = {
      {"WEAP.DB swapped for a link to a file outside the folder",
       [&] {
         fs::remove("WEAP.DB");
         fs::create_symlink(outside, "WEAP.DB");
       },
       false, "WEAP.DB changed since koredit started: it is now a link to another file"},
      {"kor.exe replaced by a copy renamed over it",
       [] {
         fs::copy_file("kor.exe", "kor.new");
         fs::rename("kor.new", "kor.exe");
       },
       true, "kor.exe changed since koredit started: another file was put in its place"},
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
    tables.db[1].name = "Renamed";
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
    EXPECT_EQ(tables.db[1].name, "Renamed");
    CloseGameImage(tables.image);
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
