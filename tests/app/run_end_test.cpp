#include "app/run_end.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/app/save_faults.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

// What each way a run ends keeps, says and raises.
// A break keeps them itself, before its screen is drawn; the end then says
// what it kept. The terminal closed with no signal to say so is a hang-up
// with status 1.
TEST(RunEnd, KeepsUnsavedChangesOnlyAfterAHangUpSigtermTheTerminalClosingOrABreak) {
  const std::string kept =
      "the unsaved slot changes are in kor.exe.unsaved.txt; apply them with: koredit --import kor.exe.unsaved.txt";
  // An earlier save of the run wrote one slot; only a normal end says so.
  SaveReport earlier;
  earlier.slots = SlotsSaved::kWritten;
  earlier.written = {SlotChange{3, LoadoutSlot{}, LoadoutSlot{5192, 8, 1}}};
  earlier.backup = BackupKept::kMade;
  earlier.backupName = "kor.exe.orig";
  const std::string written = "kor.exe: 1 slot written (backup: kor.exe.orig); WEAP.DB left as it was";
  const std::string notSaved = "WEAP.DB was not saved: Permission denied";
  const std::string closed = "the terminal was closed";
  struct Case {
    const char* name;
    ProgramExit end;
    bool slotsChanged;
    std::vector<std::string> errorLines;
    std::string reportLine;
    bool breakKept = false;  // a break's screen asked the keeper first
  };
  const Case cases[] = {
      {.name = "a normal end", .end = {0, ""}, .slotsChanged = false, .errorLines = {}, .reportLine = written},
      {.name = "a failure end", .end = {kExitFailure, notSaved}, .slotsChanged = true, .errorLines = {notSaved}, .reportLine = ""},
      {.name = "a hang-up with unsaved changes", .end = {128 + kHangUpSignal, "", kHangUpSignal}, .slotsChanged = true,
       .errorLines = {kept}, .reportLine = ""},
      {.name = "a hang-up with none", .end = {128 + kHangUpSignal, "", kHangUpSignal}, .slotsChanged = false, .errorLines = {}, .reportLine = ""},
      {.name = "SIGTERM with unsaved changes", .end = {128 + SIGTERM, "", SIGTERM}, .slotsChanged = true,
       .errorLines = {kept}, .reportLine = ""},
      {.name = "SIGINT with unsaved changes", .end = {128 + SIGINT, "", SIGINT}, .slotsChanged = true, .errorLines = {},
       .reportLine = ""},
      {.name = "a signal end with a message", .end = {128 + SIGTERM, "*Break*", SIGTERM}, .slotsChanged = true,
       .errorLines = {"*Break*", kept}, .reportLine = ""},
      {.name = "a break that kept them", .end = {kExitFailure, "*Break*"}, .slotsChanged = true,
       .errorLines = {"*Break*", kept}, .reportLine = "", .breakKept = true},
      {.name = "a break with none to keep", .end = {kExitFailure, "*Break*"}, .slotsChanged = false,
       .errorLines = {"*Break*"}, .reportLine = "", .breakKept = true},
      {.name = "the terminal closed with unsaved changes", .end = {kExitFailure, closed, 0, true}, .slotsChanged = true,
       .errorLines = {closed, kept}, .reportLine = ""},
      {.name = "the terminal closed with none", .end = {kExitFailure, closed, 0, true}, .slotsChanged = false,
       .errorLines = {closed}, .reportLine = ""},
      {.name = "the terminal closed at the break's screen", .end = {kExitFailure, closed, 0, true}, .slotsChanged = true,
       .errorLines = {closed, kept}, .reportLine = "", .breakKept = true},
      {.name = "a failure end that is no close", .end = {kExitFailure, closed}, .slotsChanged = true, .errorLines = {closed},
       .reportLine = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder(TemporaryFolder::Enter::kYes);
    WriteGameFolder(folder.path(), TestImage());
    ScriptedTerminal terminal;
    Console console(terminal);
    ProgramTables tables;
    StartUp(console, tables);
    if (c.slotsChanged) EditSlots(tables.slots);
    tables.saves.push_back(earlier);
    UnsavedSlotKeeper keeper(tables, "2026-12-23");
    if (c.breakKept) keeper.KeepForBreak();

    const RunEnd finish = FinishRun(c.end, tables, keeper);
    EXPECT_EQ(finish.errorLines, c.errorLines);
    EXPECT_EQ(finish.reportLine, c.reportLine);
    EXPECT_EQ(finish.signal, c.end.signal);
    EXPECT_EQ(finish.status, c.end.status);
    EXPECT_FALSE(tables.image.file.IsOpen()) << "the game file left open";
    const bool keeps = std::find(c.errorLines.begin(), c.errorLines.end(), kept) != c.errorLines.end();
    EXPECT_EQ(fs::exists(fs::symlink_status("kor.exe.unsaved.txt")), keeps);
    EXPECT_EQ(ReadFileBytes("kor.exe"), TestImage()) << "the game file written";
  }
}

// A folder that held no game file: the run's open made kor.exe empty, and
// every end that saved none says it stays so, a normal end on its line.
TEST(RunEnd, AGameFileTheRunCreatedIsSaidToStayEmptyAtEveryEndWithoutASave) {
  const std::string stays = "kor.exe was not there; koredit created it empty and it stays empty";
  struct Case {
    const char* name;
    ProgramExit end;
    std::vector<std::string> errorLines;
    std::string reportLine;
  };
  const Case cases[] = {
      {"a normal end", {0, ""}, {}, stays + "; WEAP.DB left as it was"},
      {"a break", {kExitFailure, "*Break*"}, {"*Break*", stays}, ""},
      {"a hang-up", {128 + kHangUpSignal, "", kHangUpSignal}, {stays}, ""},
      {"the terminal closed", {kExitFailure, "the terminal was closed", 0, true}, {"the terminal was closed", stays}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder(TemporaryFolder::Enter::kYes);
    WriteGameFolder(folder.path(), TestImage());
    fs::remove("kor.exe");
    ScriptedTerminal terminal;
    Console console(terminal);
    ProgramTables tables;
    StartUp(console, tables);
    ASSERT_TRUE(tables.image.created);
    UnsavedSlotKeeper keeper(tables, "2026-12-23");
    const RunEnd finish = FinishRun(c.end, tables, keeper);
    EXPECT_EQ(finish.errorLines, c.errorLines);
    EXPECT_EQ(finish.reportLine, c.reportLine);
    EXPECT_EQ(fs::file_size("kor.exe"), 0u);
  }
}

// A terminal whose window closes once its script has run out: every read
// after it ends the run as the backend does when its input has gone, or
// when the hang-up signal (or SIGTERM) came first.
class ClosingTerminal final : public ScriptedTerminal {
 public:
  explicit ClosingTerminal(ProgramExit closing) : closing_(std::move(closing)) {}
  InputEvent NextInput() override {
    if (events.empty()) throw closing_;
    return ScriptedTerminal::NextInput();
  }

 private:
  ProgramExit closing_;
};

// The window closed while "Hit any key to return to system" waits, at a
// break's screen and after a failure at start, seen as the input closed or
// as the signal: the run ends there as a hang-up, which keeps what a
// hang-up keeps, and still says why it failed.
TEST(RunEnd, TheTerminalClosedAtTheWaitForAnyKeyEndsTheRunAsAHangUp) {
  const std::string kept =
      "the unsaved slot changes are in kor.exe.unsaved.txt; apply them with: koredit --import kor.exe.unsaved.txt";
  const ProgramExit closings[] = {
      {kExitFailure, "the terminal was closed", 0, true},
      {128 + kHangUpSignal, "", kHangUpSignal},
      {128 + SIGTERM, "", SIGTERM},
  };
  for (const ProgramExit& closing : closings) {
    for (const bool failure : {false, true}) {
      SCOPED_TRACE(std::string(failure ? "a failure at start" : "a break") + ", ended by signal " +
                   std::to_string(closing.signal));
      TemporaryFolder folder(TemporaryFolder::Enter::kYes);
      WriteGameFolder(folder.path(), TestImage());
      if (failure) fs::remove("WEAP.DB");
      ClosingTerminal terminal(closing);
      Console console(terminal);
      ProgramTables tables;
      UnsavedSlotKeeper keeper(tables, "2026-12-23");
      terminal.SetBreakKeeper(&keeper);
      ProgramExit end;
      try {
        StartUp(console, tables);
        EditSlots(tables.slots);
        terminal.Push(InputEvent{InputKind::Break});
        RunMainMenu(console, tables);
      } catch (const ProgramExit& e) {
        end = e;
      }
      EXPECT_EQ(end.terminalClosed, closing.terminalClosed);
      EXPECT_EQ(end.status, closing.status);
      EXPECT_EQ(end.signal, closing.signal);
      const RunEnd finish = FinishRun(end, tables, keeper);
      const std::vector<std::string> said =
          failure ? std::vector<std::string>{"File not found: WEAP.DB"} : std::vector<std::string>{"*Break*", kept};
      EXPECT_EQ(finish.errorLines, said);
      EXPECT_EQ(finish.status, closing.status);
      EXPECT_EQ(fs::exists("kor.exe.unsaved.txt"), !failure);
    }
  }
}

}  // namespace
}  // namespace koredit
