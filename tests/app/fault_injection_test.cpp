// Each file call of start-up, of the viewer and of both exits made to fail in
// turn: the failure is named on the screen, the program takes the right next
// step, no edit is lost, and the files are left whole.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_menu.h"
#include "app/startup.h"
#include "tests/app/save_faults.h"
#include "tests/scripted_terminal.h"
#include "tui/failure.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

struct LoggedCall {
  FileCallKind kind;
  std::string file;
  std::size_t size;
};

std::string Describe(const LoggedCall& c) { return std::string(FileCallName(c.kind)) + "(" + c.file + ")"; }

struct Fault {
  const char* name;
  int error;           // the call fails with this errno ...
  bool shortWrite;     // ... or, a write, stores half of its bytes
  int thenError;       // and the next write fails with this errno (0: it works)
  const char* text;    // the failure the screen names; nullptr: the run succeeds
  const char* cause;   // what the system said, after the file's name
};

// A write past the file-size limit (EFBIG, SIGXFSZ being ignored) goes the
// way of a full disk.
const Fault kFaults[] = {
    {"ENOENT", ENOENT, false, 0, "File not found", ""},
    {"EACCES", EACCES, false, 0, "Path/File access error", " (Permission denied)"},
    {"EROFS", EROFS, false, 0, "Path/File access error", " (Read-only file system)"},
    {"ENOSPC", ENOSPC, false, 0, "Disk full", ""},
    {"EFBIG", EFBIG, false, 0, "Disk full", " (File too large)"},
    {"EIO", EIO, false, 0, "Input/output error", ""},
    {"short write, then a full disk", 0, true, ENOSPC, "Disk full", ""},
    {"short write, then the file-size limit", 0, true, EFBIG, "Disk full", " (File too large)"},
    {"short write", 0, true, 0, nullptr, ""},
};

// Counts the calls and fails the one numbered failAt (from 0) as fault says.
// refuseNewFiles makes every mkstemp fail, as in a folder the user may not
// create files in (these refusals are not counted).
struct FaultPlan {
  int failAt = -1;
  const Fault* fault = nullptr;
  bool refuseNewFiles = false;

  std::vector<LoggedCall> calls;
  int nextWriteError = 0;
  FileCallHook hook{[this](const FileCall& c) { return Decide(c); }, {}};

  FileCallFault Decide(const FileCall& c) {
    if (refuseNewFiles && c.kind == FileCallKind::kMkstemp) return {EACCES};
    const int index = static_cast<int>(calls.size());
    calls.push_back({c.kind, std::string(c.kind == FileCallKind::kMkstemp && !c.from.empty() ? c.from : c.file), c.size});
    if (nextWriteError != 0 && StoresBytes(c.kind)) return {std::exchange(nextWriteError, 0)};
    if (index != failAt) return {};
    if (!fault->shortWrite) return {fault->error};
    nextWriteError = fault->thenError;
    return {0, c.size / 2};
  }
};

// The name the user knows the file of a call by (the backup's temporary
// file goes by the backup's), "" for a folder synced after a rename.
std::string KnownFile(const LoggedCall& c) {
  if (c.kind == FileCallKind::kOpendir || c.kind == FileCallKind::kReaddir) return "the game folder";
  if (c.kind == FileCallKind::kOpen && c.file == ".") return "the game folder";  // opened once, at start-up
  const std::string base = fs::path(c.file).filename().string();
  if (base.rfind(kTestBackupName, 0) == 0) return kTestBackupName;
  for (const std::string& name : GameFolderNames()) {
    if (base.compare(0, name.size(), name) == 0) return name;
  }
  return {};
}

// Keeps the screen as it stood at every key the program waited for.
struct WatchedTerminal : ScriptedTerminal {
  InputEvent NextInput() override {
    waits.push_back(lastShown);
    return ScriptedTerminal::NextInput();
  }
  std::vector<Screen> waits;
};

enum class StageKind { kStartUp, kViewer, kQuitAndSave, kQuitAndAbort };

struct Stage {
  const char* name;
  StageKind kind;
  bool refuseNewFiles;
  void (*edit)(ProgramTables&);  // before an exit
  bool backupThere = false;      // a kor.exe.orig from an earlier save, which stays as it is
};

// A backup an earlier run kept: a DOS program as long as the game file.
const std::string& EarlierBackup() {
  static const std::string kBackup = [] {
    std::string b = "MZ an earlier backup";
    b.resize(237813, '.');
    return b;
  }();
  return kBackup;
}

bool IsExit(StageKind k) { return k == StageKind::kQuitAndSave || k == StageKind::kQuitAndAbort; }

struct RunResult {
  std::vector<LoggedCall> calls;
  std::optional<ProgramExit> end;  // none: the run was back at the menu
  std::vector<Screen> waits;
  SlotTable slots{};
  WeaponDb db{};
  std::string image;     // kor.exe after the run
  std::string database;  // WEAP.DB after the run
  std::optional<std::string> backup;  // kor.exe.orig after the run, if there
  std::set<std::string> names;
  std::optional<ProgramExit> retryEnd;  // the same exit tried again, unhooked
  std::string retryImage;
  std::string retryDatabase;
  std::set<std::string> retryNames;
  int descriptorsLeft = 0;
};

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

void Push(WatchedTerminal& t, StageKind kind, bool retry) {
  switch (kind) {
    case StageKind::kStartUp:
      t.Keys({' '});  // acknowledges a failure; at the menu it only redraws
      break;
    case StageKind::kViewer:
      t.Keys({'?', key::kEsc});
      break;
    case StageKind::kQuitAndSave:
      t.Keys({'Q', 'S'});
      if (!retry) t.Keys({' '});
      break;
    case StageKind::kQuitAndAbort:
      t.Keys({key::kEsc, 'Q'});
      if (!retry) t.Keys({' '});
      break;
  }
}

// One run in a fresh game folder: start-up unhooked (but for the start-up
// stage), the edits before an exit, then the stage under plan.
RunResult RunStage(const Stage& stage, FaultPlan& plan, const std::string& image) {
  RunResult r;
  const int descriptorsBefore = OpenDescriptors();
  {
    TemporaryFolder folder(TemporaryFolder::Enter::kYes);
    WriteGameFolder(folder.path(), image);
    if (stage.backupThere) WriteFileBytes(folder.path() / kTestBackupName, EarlierBackup());
    ProgramTables t;
    WatchedTerminal terminal;
    Console console(terminal);
    plan.refuseNewFiles = stage.refuseNewFiles;
    if (stage.kind != StageKind::kStartUp) StartUp(console, t);
    if (stage.edit != nullptr) stage.edit(t);
    Push(terminal, stage.kind, false);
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
    if (fs::exists(kTestBackupName)) r.backup = ReadFileBytes(kTestBackupName);
    r.names = NamesIn(folder.path());
    if (IsExit(stage.kind) && !r.end) {
      Push(terminal, stage.kind, true);
      try {
        RunMainMenu(console, t);
      } catch (const ProgramExit& e) {
        r.retryEnd = e;
      } catch (const ScriptExhausted&) {
      }
      r.retryImage = ReadFileBytes("kor.exe");
      r.retryDatabase = ReadFileBytes("WEAP.DB");
      r.retryNames = NamesIn(folder.path());
    }
    CloseGameImage(t.image);
  }
  r.descriptorsLeft = OpenDescriptors() - descriptorsBefore;
  return r;
}

// Whether a screen the program waited on shows message with prompt on the
// row below it.
bool Showed(const std::vector<Screen>& waits, const std::string& message, const std::string& prompt) {
  for (const Screen& s : waits) {
    for (int row = 1; row < 25; ++row) {
      if (RowText(s, row).compare(0, message.size() + 1, message + " ") == 0 &&
          RowText(s, row + 1).compare(0, prompt.size(), prompt) == 0)
        return true;
    }
  }
  return false;
}

bool ShowedPrompt(const std::vector<Screen>& waits, const std::string& prompt) {
  for (const Screen& s : waits) {
    for (int row = 1; row <= 25; ++row) {
      if (RowText(s, row).compare(0, prompt.size(), prompt) == 0) return true;
    }
  }
  return false;
}

bool AtMenu(const RunResult& r) {
  return !r.end && !r.waits.empty() && RowText(r.waits.back(), 10).rfind("Enter Choice: [Esc/Q/R/Enter]", 0) == 0;
}

// A fault the program may pass over (the run then does all its work): a
// check in front of a step, the folder synced after the rename, a system
// that cannot sync. A fault in storing or replacing a file, in syncing it,
// or in closing the saved file must be reported.
bool MustBeReported(const LoggedCall& c, const Fault& f, StageKind stage) {
  const std::string file = KnownFile(c);
  // A folder that may not be read keeps the exact names, and is opened
  // only to name its files in.
  if (c.kind == FileCallKind::kOpendir) return f.error != EACCES;
  if (c.kind == FileCallKind::kOpen && file == "the game folder") return f.error != EACCES;
  if (c.kind == FileCallKind::kReaddir) return true;
  if (!IsExit(stage) || file.empty()) return false;
  if (f.shortWrite) return f.thenError != 0;
  // The lock of a temporary file only keeps a clean-up off it.
  if (c.kind == FileCallKind::kFlock) return false;
  if (file == kTestBackupName) {
    // Every step of making the backup counts, but for finding no backup
    // there and closing the copy read back.
    switch (c.kind) {
      // Found not there, or there and not readable (no backup then): the
      // save goes on.
      case FileCallKind::kOpen: return f.error != ENOENT && f.error != EACCES;
      case FileCallKind::kLstat: return f.error != ENOENT;
      case FileCallKind::kFsync: return f.error != EROFS;
      case FileCallKind::kClose:
      case FileCallKind::kUnlink: return false;
      default: return true;
    }
  }
  switch (c.kind) {
    case FileCallKind::kWrite:
    case FileCallKind::kPwrite:
    case FileCallKind::kFtruncate:
    case FileCallKind::kRename:
      return true;
    case FileCallKind::kFsync:
      return f.error != EROFS;
    case FileCallKind::kClose:
      return file == "WEAP.DB";
    default:
      return false;
  }
}

class FaultTable : public ::testing::TestWithParam<Stage> {
 protected:
  void SetUp() override {
    image_ = TestImage();
    ASSERT_FALSE(ParseWeaponDb(kTestDatabase, edited_.db).has_value());
    if (GetParam().edit != nullptr) GetParam().edit(edited_);
    newImage_ = ImageWithSlots(image_, edited_.slots);
    outside_ = OutsideSlots(image_);
    for (int i = 1; i <= kSlotCount; ++i) ASSERT_NE(RecordIn(image_, i), RecordIn(newImage_, i)) << i;
  }

  void CheckFiles(const RunResult& r, const Stage& stage, const std::string& newDatabase) const {
    const StageKind kind = stage.kind;
    EXPECT_TRUE(r.names == GameFolderNames() || (r.backup && r.names == GameFolderNamesWithBackup()))
        << "a file left beside the game's";
    // A backup is the whole original, and no record is written before it;
    // one there already stays as it was.
    if (stage.backupThere) {
      EXPECT_TRUE(r.backup == EarlierBackup()) << "the earlier backup changed";
    } else if (r.backup) {
      EXPECT_EQ(*r.backup, image_) << "kor.exe.orig is not the original";
    }
    EXPECT_EQ(OutsideSlots(r.image), outside_) << "kor.exe changed outside its slot records";
    for (int i = 1; i <= kSlotCount; ++i) {
      const RecordState state = StateOfRecord(r.image, image_, newImage_, i);
      EXPECT_NE(state, RecordState::kTorn) << "slot " << i;
      if (state == RecordState::kNew) {
        EXPECT_TRUE(r.backup.has_value()) << "slot " << i << " written before the backup was made";
      }
    }
    // A save that fails puts back what it wrote.
    EXPECT_TRUE(r.image == image_ || r.image == newImage_) << "kor.exe holds old and new records";
    if (kind != StageKind::kQuitAndSave) {
      EXPECT_EQ(r.image, image_) << "kor.exe written";
      EXPECT_EQ(r.backup.has_value(), stage.backupThere) << "a backup made without a save";
    }
    EXPECT_TRUE(r.database == kTestDatabase || r.database == newDatabase) << "WEAP.DB is neither file:\n" << r.database;
    if (!IsExit(kind)) {
      EXPECT_EQ(r.database, kTestDatabase);
    }
  }

  std::string image_;
  std::string newImage_;
  std::string outside_;
  ProgramTables edited_;  // the tables as loaded, then edited
};

TEST_P(FaultTable, EveryCallFailingInTurn) {
  const Stage& stage = GetParam();
  FaultPlan counting;
  const RunResult reference = RunStage(stage, counting, image_);
  ASSERT_FALSE(reference.calls.empty());
  ASSERT_EQ(reference.descriptorsLeft, 0);
  const ProgramTables& edited = edited_;
  const std::string newDatabase = FormatWeaponDb(edited.db);
  const std::string newImage = stage.kind == StageKind::kQuitAndSave ? newImage_ : image_;
  const bool backupCalls = std::any_of(reference.calls.begin(), reference.calls.end(),
                                       [](const LoggedCall& c) { return KnownFile(c) == kTestBackupName; });
  ASSERT_EQ(backupCalls, stage.kind == StageKind::kQuitAndSave) << "the first save in a folder makes the backup";
  if (IsExit(stage.kind)) {
    ASSERT_TRUE(reference.end.has_value());
    ASSERT_EQ(reference.end->status, 0);
    ASSERT_EQ(reference.image, newImage);
    ASSERT_EQ(reference.database, newDatabase);
  } else {
    ASSERT_TRUE(AtMenu(reference));
  }

  for (std::size_t i = 0; i < reference.calls.size(); ++i) {
    const LoggedCall& call = reference.calls[i];
    for (const Fault& fault : kFaults) {
      if (fault.shortWrite && (!StoresBytes(call.kind) || call.size < 2)) continue;
      SCOPED_TRACE("call " + std::to_string(i) + " " + Describe(call) + " fails: " + fault.name);
      FaultPlan plan;
      plan.failAt = static_cast<int>(i);
      plan.fault = &fault;
      const RunResult r = RunStage(stage, plan, image_);
      EXPECT_EQ(r.descriptorsLeft, 0) << "a file descriptor leaked";
      CheckFiles(r, stage, newDatabase);

      const std::string file = KnownFile(call);
      bool failed = false;
      switch (stage.kind) {
        case StageKind::kStartUp: failed = r.end.has_value(); break;
        case StageKind::kViewer: failed = ShowedPrompt(r.waits, "Hit any key to return to the menu"); break;
        default: failed = !r.end.has_value(); break;
      }
      // A short write alone is made good by the next write; a call on the
      // folder comes after the new file is in place.
      if (fault.text == nullptr || file.empty()) {
        EXPECT_FALSE(failed) << "a call the run can do without was reported";
      }
      if (MustBeReported(call, fault, stage.kind)) {
        EXPECT_TRUE(failed) << "the failure went unreported";
      }

      if (!failed) {
        // The run did all its work.
        if (IsExit(stage.kind)) {
          ASSERT_TRUE(r.end.has_value());
          EXPECT_EQ(r.end->status, 0);
          EXPECT_EQ(r.image, newImage);
          EXPECT_EQ(r.database, newDatabase);
          if (stage.kind == StageKind::kQuitAndSave) {
            EXPECT_TRUE(r.backup.has_value()) << "saved without a backup";
          }
        } else {
          EXPECT_TRUE(AtMenu(r)) << "not at the menu";
          EXPECT_EQ(r.slots, reference.slots);
          EXPECT_EQ(r.db, reference.db);
          if (stage.kind == StageKind::kViewer) {
            bool shown = false;
            for (const Screen& s : r.waits) shown = shown || RowText(s, 2).rfind("The first line of the help", 0) == 0;
            EXPECT_TRUE(shown) << "the viewer did not show the file";
          }
        }
        continue;
      }

      ASSERT_NE(fault.text, nullptr);
      std::string message = std::string(fault.text) + ": " + file + fault.cause;
      const char* const prompt = stage.kind == StageKind::kStartUp ? "Hit any key to return to system"
                                 : stage.kind == StageKind::kViewer
                                     ? "Hit any key to return to the menu"
                                     : "Q=quit without saving, Anything else goes to main menu.";
      // A database seen as gone is made anew, which the file really there
      // refuses.
      if (IsExit(stage.kind) && (call.kind == FileCallKind::kLstat || call.kind == FileCallKind::kOpen) && file == "WEAP.DB" &&
          fault.error == ENOENT)
        message = "WEAP.DB changed since koredit started: another file was put in its place";
      // With the folder refusing new files, the refusal may be what ends
      // the save (a file seen as missing cannot be written in place).
      if (stage.refuseNewFiles && !Showed(r.waits, message, prompt))
        message = "Path/File access error: " + file + " (Permission denied)";
      // A game file whose opening for reading and writing is refused is
      // opened write-only; the read that then cannot be made ends the run.
      if (stage.kind == StageKind::kStartUp && call.kind == FileCallKind::kOpen && file == "kor.exe" && fault.error == EROFS)
        message = "Path/File access error: kor.exe (Permission denied)";
      if (stage.kind == StageKind::kStartUp) {
        ASSERT_TRUE(r.end.has_value());
        EXPECT_EQ(r.end->status, kExitFailure);
        EXPECT_EQ(r.end->message, message);
        EXPECT_TRUE(Showed(r.waits, message, prompt)) << "no '" << message << "'";
        continue;
      }
      EXPECT_TRUE(Showed(r.waits, message, prompt)) << "no '" << message << "'";
      EXPECT_TRUE(AtMenu(r)) << "not back at the menu";
      if (stage.kind == StageKind::kViewer) {
        EXPECT_EQ(r.slots, reference.slots);
        EXPECT_EQ(r.db, reference.db);
        continue;
      }
      EXPECT_EQ(r.slots, edited.slots) << "a slot edit was lost";
      EXPECT_EQ(r.db, edited.db) << "a database edit was lost";
      if (file == "kor.exe") {
        EXPECT_EQ(r.database, kTestDatabase) << "WEAP.DB saved after kor.exe failed";
      }
      // Tried again without the fault, the exit does all its work.
      ASSERT_TRUE(r.retryEnd.has_value());
      EXPECT_EQ(r.retryEnd->status, 0);
      EXPECT_EQ(r.retryImage, newImage);
      EXPECT_EQ(r.retryDatabase, newDatabase);
      const bool backupAfter = stage.backupThere || stage.kind == StageKind::kQuitAndSave;
      EXPECT_EQ(r.retryNames, backupAfter ? GameFolderNamesWithBackup() : GameFolderNames());
    }
  }
}

const Stage kStages[] = {
    {"StartUp", StageKind::kStartUp, false, nullptr},
    {"Viewer", StageKind::kViewer, false, nullptr},
    {"QuitAndSave", StageKind::kQuitAndSave, false, EditAndLengthen},
    {"QuitAndAbort", StageKind::kQuitAndAbort, false, EditAndShorten},
    // No new file can be made beside WEAP.DB, so it is written over in place
    // (a save that needs a backup fails there; kept earlier, none is needed).
    {"QuitAndSaveInPlace", StageKind::kQuitAndSave, true, EditAndLengthen, true},
    {"QuitAndAbortInPlace", StageKind::kQuitAndAbort, true, EditAndShorten},
    // A backup from an earlier save: this one makes none.
    {"QuitAndSaveAfterABackup", StageKind::kQuitAndSave, false, EditAndLengthen, true},
};

INSTANTIATE_TEST_SUITE_P(Stages, FaultTable, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<Stage>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace koredit
