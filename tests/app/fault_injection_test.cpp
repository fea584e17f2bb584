// Each file call of start-up and of the viewer made to fail in turn: the
// failure is named on the screen, the program takes the right next step,
// and no file is written. (The saves' calls are failed with every other
// write path's, in tests/writepaths/.)
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/startup.h"
#include "tests/app/save_faults.h"
#include "tests/file_faults.h"
#include "tests/scripted_terminal.h"
#include "tui/failure.h"

namespace koredit {
namespace {

enum class StageKind { kStartUp, kViewer };

struct Stage {
  const char* name;
  StageKind kind;
};

struct RunResult {
  std::vector<LoggedCall> calls;
  std::optional<ProgramExit> end;  // none: the run was back at the menu
  std::vector<Screen> waits;
  SlotTable slots{};
  WeaponDb db{};
  std::string image;     // kor.exe after the run
  std::string database;  // WEAP.DB after the run
  std::set<std::string> names;
  int descriptorsLeft = 0;
};

// One run in a fresh game folder: start-up hooked (the start-up stage) or
// unhooked, then the viewer opened and closed from the menu.
RunResult RunStage(const Stage& stage, FaultPlan& plan, const std::string& image) {
  RunResult r;
  const int descriptorsBefore = OpenDescriptors();
  {
    TemporaryFolder folder(TemporaryFolder::Enter::kYes);
    WriteGameFolder(folder.path(), image);
    ProgramTables t;
    WatchedTerminal terminal;
    Console console(terminal);
    if (stage.kind == StageKind::kStartUp) {
      terminal.Keys({' '});  // acknowledges a failure; at the menu it only redraws
    } else {
      StartUp(console, t);
      terminal.Keys({'?', key::kEsc});
    }
    {
      ScopedFileCallHook hooked(plan.hook);
      try {
        if (stage.kind == StageKind::kStartUp) StartUp(console, t);
        RunMainMenu(console, t);
      } catch (const ProgramExit& e) {
        r.end = e;
      } catch (const ScriptExhausted&) {
      }
    }
    r.calls = plan.calls;
    r.waits = terminal.waits;
    r.slots = t.slots;
    r.db = t.db;
    r.image = ReadFileBytes("kor.exe");
    r.database = ReadFileBytes("WEAP.DB");
    r.names = NamesIn(folder.path());
    CloseGameImage(t.image);
  }
  r.descriptorsLeft = OpenDescriptors() - descriptorsBefore;
  return r;
}

bool AtMenu(const RunResult& r) { return !r.end && WaitedAtMenu(r.waits); }

class FaultTable : public ::testing::TestWithParam<Stage> {};

TEST_P(FaultTable, EveryCallFailingInTurn) {
  const Stage& stage = GetParam();
  const std::string image = TestImage();
  FaultPlan counting;
  const RunResult reference = RunStage(stage, counting, image);
  ASSERT_FALSE(reference.calls.empty());
  ASSERT_EQ(reference.descriptorsLeft, 0);
  ASSERT_TRUE(AtMenu(reference));

  for (std::size_t i = 0; i < reference.calls.size(); ++i) {
    const LoggedCall& call = reference.calls[i];
    for (const Fault& fault : kFaults) {
      if (!Applies(fault, call)) continue;
      SCOPED_TRACE("call " + std::to_string(i) + " " + Describe(call) + " fails: " + fault.name);
      FaultPlan plan;
      plan.failAt = static_cast<int>(i);
      plan.fault = &fault;
      const RunResult r = RunStage(stage, plan, image);
      EXPECT_EQ(r.descriptorsLeft, 0) << "a file descriptor leaked";
      EXPECT_EQ(r.names, GameFolderNames()) << "a file left beside the game's";
      EXPECT_EQ(r.image, image) << "kor.exe written";
      EXPECT_EQ(r.database, kTestDatabase) << "WEAP.DB written";

      const std::string file = KnownFile(call);
      const bool failed = stage.kind == StageKind::kStartUp ? r.end.has_value()
                                                            : ShowedPrompt(r.waits, "Hit any key to return to the menu");
      // A short write alone is made good by the next write.
      if (fault.text == nullptr || file.empty()) {
        EXPECT_FALSE(failed) << "a call the run can do without was reported";
      }
      if (MustBeReported(call, fault, false)) {
        EXPECT_TRUE(failed) << "the failure went unreported";
      }

      if (!failed) {
        // The run did all its work.
        EXPECT_TRUE(AtMenu(r)) << "not at the menu";
        EXPECT_EQ(r.slots, reference.slots);
        EXPECT_EQ(r.db, reference.db);
        if (stage.kind == StageKind::kViewer) {
          bool shown = false;
          for (const Screen& s : r.waits) shown = shown || RowText(s, 2).rfind("The first line of the help", 0) == 0;
          EXPECT_TRUE(shown) << "the viewer did not show the file";
        }
        continue;
      }

      ASSERT_NE(fault.text, nullptr);
      std::string message = std::string(fault.text) + ": " + file + fault.cause;
      // A game file whose opening for reading and writing is refused is
      // opened write-only; the read that then cannot be made ends the run.
      // (The look at the name itself, opened only to name it, is no such
      // opening.)
      if (stage.kind == StageKind::kStartUp && call.kind == FileCallKind::kOpen && (call.flags & O_PATH) == 0 &&
          file == "kor.exe" && fault.error == EROFS)
        message = "Path/File access error: kor.exe (Permission denied)";
      if (stage.kind == StageKind::kStartUp) {
        ASSERT_TRUE(r.end.has_value());
        EXPECT_EQ(r.end->status, kExitFailure);
        EXPECT_EQ(r.end->message, message);
        EXPECT_TRUE(Showed(r.waits, message, "Hit any key to return to system")) << "no '" << message << "'";
        continue;
      }
      EXPECT_TRUE(Showed(r.waits, message, "Hit any key to return to the menu")) << "no '" << message << "'";
      EXPECT_TRUE(AtMenu(r)) << "not back at the menu";
      EXPECT_EQ(r.slots, reference.slots);
      EXPECT_EQ(r.db, reference.db);
    }
  }
}

const Stage kStages[] = {
    {.name = "StartUp", .kind = StageKind::kStartUp},
    {.name = "Viewer", .kind = StageKind::kViewer},
};

INSTANTIATE_TEST_SUITE_P(Stages, FaultTable, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<Stage>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace koredit
