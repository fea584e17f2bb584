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
// what it kept.
TEST(RunEnd, KeepsUnsavedChangesOnlyAfterAHangUpSigtermOrABreak) {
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

}  // namespace
}  // namespace koredit
