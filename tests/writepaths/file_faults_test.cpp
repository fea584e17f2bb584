// Every write path with each of its file calls failing in turn, in each way
// a call may fail: every file is left old or new and nothing beside them;
// the failure is said (by an exit on the screen, with the choice between
// leaving and the menu, and then no edit is lost and the exit tried again
// does all its work; by a verb in one line on standard error, with status 1;
// by W in its note at the menu; at a hang-up in the line it says); and a
// run that says it is done did all its work.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/app/save_faults.h"
#include "tests/file_faults.h"
#include "tests/writepaths/write_paths.h"

namespace koredit {
namespace {

struct FaultRun {
  FolderFiles before;  // the folder as set up
  PathResult result;
  FolderFiles files;  // the folder after the run
  std::vector<LoggedCall> calls;
  std::vector<Screen> waits;  // an exit's screens, at each key it waited for
  SlotTable slots{};          // an exit's tables after the run
  WeaponDb db{};
  std::optional<PathResult> retry;  // a failed exit taken again, with no fault
  FolderFiles retryFiles;
  int descriptorsLeft = 0;
};

// One run of path in a fresh folder under plan.
FaultRun RunUnder(const WritePath& path, FaultPlan& plan) {
  FaultRun r;
  const int descriptorsBefore = OpenPathDescriptors();
  {
    PathFolder folder;
    SetUpFolder(path);
    r.before = ReadFolderFiles();
    RunningProgram program;
    r.result = RunWritePath(path, plan.hook, &program);
    r.calls = plan.calls;
    r.files = ReadFolderFiles();
    r.waits = program.terminal.waits;
    r.slots = program.tables.slots;
    r.db = program.tables.db;
    if (IsExit(path.kind) && !r.result.ended) {
      r.retry = TakeExit(path, program, nullptr);
      r.retryFiles = ReadFolderFiles();
    }
  }
  r.descriptorsLeft = OpenPathDescriptors() - descriptorsBefore;
  return r;
}

class FileFaults : public ::testing::TestWithParam<std::tuple<WritePath, Fault>> {
 protected:
  void SetUp() override {
    const WritePath& path = std::get<0>(GetParam());
    if (!CanPlant(path)) GTEST_SKIP() << "no symbolic link can be made here";
    if (RefusedByForeignLink(path)) {
      FaultPlan counting;
      reference_ = RunUnder(path, counting);
      ASSERT_FALSE(reference_.calls.empty());
      ASSERT_EQ(reference_.descriptorsLeft, 0);
      ASSERT_TRUE(Refused(reference_.result)) << "written through another user's link";
      const std::vector<std::string> faults = FaultsOfDoneRun(path, reference_.before, reference_.files);
      ASSERT_TRUE(faults.empty()) << faults.front();
      return;
    }
    FaultPlan counting;
    reference_ = RunUnder(path, counting);
    ASSERT_FALSE(reference_.calls.empty());
    ASSERT_EQ(reference_.descriptorsLeft, 0);
    ASSERT_TRUE(reference_.result.ended);
    ASSERT_EQ(reference_.result.status, 0) << reference_.result.err;
    const std::vector<std::string> faults = FaultsOfDoneRun(path, reference_.before, reference_.files);
    ASSERT_TRUE(faults.empty()) << faults.front();
    if (IsExit(path.kind)) {
      const bool backupCalls = std::any_of(reference_.calls.begin(), reference_.calls.end(),
                                           [](const LoggedCall& c) { return KnownFile(c) == kTestBackupName; });
      ASSERT_EQ(backupCalls, path.kind == PathKind::kQuitAndSave) << "only a save looks for the backup";
    }
  }

  // An exit: the failure on the screen and the way back to the menu.
  void CheckExit(const WritePath& path, const Fault& fault, const LoggedCall& call, const FaultRun& r) const {
    const std::string file = KnownFile(call);
    const bool failed = !r.result.ended;
    // A short write alone is made good by the next write; a call on the
    // folder comes after the new file is in place.
    if (fault.text == nullptr || file.empty()) {
      EXPECT_FALSE(failed) << "a call the run can do without was reported";
    }
    const std::vector<LoggedCall>& calls = reference_.calls;
    const auto at = std::find_if(calls.begin(), calls.end(), [&](const LoggedCall& c) { return &c == &call; });
    const bool writtenBefore =
        std::any_of(calls.begin(), at, [&](const LoggedCall& c) { return StoresBytes(c.kind) && KnownFile(c) == file; });
    if (MustBeReported(call, fault, true, writtenBefore, path.databaseBackupThere)) {
      EXPECT_TRUE(failed) << "the failure went unreported";
    }
    // A backup there that may not be read is no original: the original is
    // kept under the next name, which a folder refusing new files refuses.
    const bool backupUnread = call.kind == FileCallKind::kOpen && fault.error == EACCES &&
                              ((file == kKnownBackupName && path.backupThere) ||
                               (file == kKnownDatabaseBackupName && path.databaseBackupThere));
    if (!failed) {
      EXPECT_EQ(r.result.status, 0);
      FolderFiles done = reference_.files;
      if (backupUnread) done[file + ".1"] = reference_.before.at(file == kKnownBackupName ? "kor.exe" : "WEAP.DB");
      // A database that cannot be opened for writing cannot be written over
      // in place: it is replaced, and its other name keeps the old bytes.
      if (path.linkedDatabase && call.kind == FileCallKind::kOpen && file == "WEAP.DB" && fault.error == EROFS)
        done[kDatabaseLink] = reference_.before.at(kDatabaseLink);
      EXPECT_TRUE(r.files == done) << "the run did not do all its work: " << Differences(done, r.files);
      return;
    }

    ASSERT_NE(fault.text, nullptr);
    std::string message = std::string(fault.text) + ": " + file + fault.cause;
    // The edits are all unsaved: Q would keep them.
    const char* const prompt = "Q=quit, your edits are kept in kor.exe.unsaved.txt";
    // A database seen as gone is made anew, which the file really there
    // refuses.
    if ((call.kind == FileCallKind::kLstat || call.kind == FileCallKind::kOpen) && file == "WEAP.DB" && fault.error == ENOENT)
      message = "WEAP.DB changed since koredit started: another file was put in its place";
    // With the folder refusing new files, the refusal may be what ends the
    // save (a file seen as missing cannot be written in place).
    if (path.refuseNewFiles && !Showed(r.waits, message, prompt))
      message = "Path/File access error: " + file + (backupUnread ? ".1" : "") + " (Permission denied)";
    EXPECT_TRUE(Showed(r.waits, message, prompt)) << "no '" << message << "'";
    EXPECT_TRUE(WaitedAtMenu(r.waits)) << "not back at the menu";
    const ProgramTables edited = EditedTables(path);
    EXPECT_EQ(r.slots, edited.slots) << "a slot edit was lost";
    EXPECT_EQ(r.db, edited.db) << "a database edit was lost";
    if (file == "kor.exe") {
      EXPECT_EQ(r.files.at("WEAP.DB"), reference_.before.at("WEAP.DB")) << "WEAP.DB saved after kor.exe failed";
    }
    // Tried again without the fault, the exit does all its work.
    ASSERT_TRUE(r.retry.has_value());
    EXPECT_TRUE(r.retry->ended);
    EXPECT_EQ(r.retry->status, 0);
    EXPECT_TRUE(r.retryFiles == reference_.files) << Differences(reference_.files, r.retryFiles);
  }

  // A verb or a hang-up: the failure in one line, or all the work done.
  void CheckVerb(const WritePath& path, const Fault& fault, const LoggedCall& call, const FaultRun& r) const {
    // A backup seen as not there is no backup to put back: the restore
    // leaves its file as it was and does the rest (the game file's, where
    // the database has one).
    const auto unseen = [&](const char* backup) {
      return path.kind == PathKind::kRestore && KnownFile(call) == backup &&
             (call.kind == FileCallKind::kLstat || call.kind == FileCallKind::kOpen) && r.result.status == 0;
    };
    for (const auto& [backup, file] : {std::pair{kKnownDatabaseBackupName, "WEAP.DB"}, std::pair{kKnownBackupName, "kor.exe"}}) {
      if (!unseen(backup) || (file == std::string("kor.exe") && !path.databaseBackupThere)) continue;
      FolderFiles expected = reference_.files;
      expected[file] = reference_.before.at(file);
      EXPECT_TRUE(r.files == expected) << Differences(expected, r.files);
      return;
    }
    if (r.result.status == 0) {
      // WEAP.DB's original there, but not to be read, is no original: the
      // import keeps WEAP.DB's under the next name. One seen gone is made
      // again, which the file there refuses: the import says it made none.
      const bool databaseBackupMissed = path.kind == PathKind::kImport && KnownFile(call) == kKnownDatabaseBackupName;
      const bool databaseBackupUnread = databaseBackupMissed && call.kind == FileCallKind::kOpen && fault.error == EACCES;
      FolderFiles done = reference_.files;
      if (databaseBackupUnread) done[std::string(kKnownDatabaseBackupName) + ".1"] = reference_.before.at("WEAP.DB");
      EXPECT_TRUE(r.files == done) << "a run that failed said it was done: " << Differences(done, r.files);
      // A restore names the weapons of its lines from WEAP.DB: one that
      // cannot be read leaves them unknown, and the restore goes on.
      const bool namesUnread = path.kind == PathKind::kRestore && KnownFile(call) == "WEAP.DB";
      std::string out = reference_.result.out;
      const std::string found = "no backup made: WEAP.DB.orig is there already\n";
      std::string said = r.result.out;
      if (databaseBackupMissed && out.find(found) != std::string::npos && said != out) {
        out.replace(out.find(found), found.size(),
                    databaseBackupUnread ? "kept the original as WEAP.DB.orig.1\n" : "no backup made of WEAP.DB\n");
        // The line says why the file there is no backup, in words that
        // depend on the call that failed: only that a reason is given is
        // held here.
        const std::string why = " (WEAP.DB.orig is not a backup: ";
        const std::size_t at = said.find(why);
        EXPECT_NE(at, std::string::npos) << said;
        if (at != std::string::npos) said.erase(at, said.find(")\n", at) + 1 - at);
      }
      if (!namesUnread) {
        EXPECT_EQ(said, out);
      }
      EXPECT_EQ(r.result.err, reference_.result.err);
      return;
    }
    EXPECT_EQ(r.result.status, 1);
    const bool saidInALine = path.kind == PathKind::kKeepUnsaved || path.kind == PathKind::kWriteKey;
    EXPECT_EQ(std::count(r.result.err.begin(), r.result.err.end(), '\n'), saidInALine ? 0 : 1) << r.result.err;
    if (path.kind == PathKind::kKeepUnsaved) {
      EXPECT_EQ(r.result.err.rfind("the unsaved ", 0), 0u) << r.result.err;
      EXPECT_NE(r.result.err.find(" were not kept: "), std::string::npos) << r.result.err;
      return;
    }
    if (path.kind == PathKind::kWriteKey) {
      EXPECT_EQ(r.result.err.rfind("Nothing written: ", 0), 0u) << "W failed unsaid: " << r.result.err;
      return;
    }
    EXPECT_EQ(r.result.err.rfind("koredit: ", 0), 0u) << r.result.err;
    // Nothing, or what is said before any write: the doubt about the game
    // file.
    const std::string& said = reference_.result.out;
    const std::string doubt = path.noGameFile ? said.substr(0, said.find('\n') + 1) : "";
    EXPECT_TRUE(r.result.out.empty() || r.result.out == doubt) << "changes said for a run that failed: " << r.result.out;
    if (path.kind == PathKind::kRestore) {
      // Of a restore of both files, the game file goes back first: a failure
      // in putting WEAP.DB back leaves the game file restored.
      FolderFiles expected = reference_.before;
      if (path.databaseBackupThere && KnownFile(call) == "WEAP.DB" && r.files.at("kor.exe") == reference_.files.at("kor.exe"))
        expected["kor.exe"] = reference_.files.at("kor.exe");
      EXPECT_TRUE(r.files == expected) << "a restore that failed wrote: " << Differences(expected, r.files);
    }
  }

  // Runs path once for each call of the reference run that fault applies
  // to, failing that call, and hands each run to check.
  template <typename Check>
  void EachCallFailing(const WritePath& path, const Fault& fault, Check check) const {
    for (std::size_t i = 0; i < reference_.calls.size(); ++i) {
      const LoggedCall& call = reference_.calls[i];
      if (!Applies(fault, call)) continue;
      SCOPED_TRACE("call " + std::to_string(i) + " " + Describe(call) + " fails");
      FaultPlan plan;
      plan.failAt = static_cast<int>(i);
      plan.fault = &fault;
      const FaultRun r = RunUnder(path, plan);
      EXPECT_EQ(r.descriptorsLeft, 0) << "a file descriptor leaked";
      check(call, r);
    }
  }

  FaultRun reference_;
};

TEST_P(FileFaults, EveryCallFailingInTurn) {
  const auto& [path, fault] = GetParam();
  if (RefusedByForeignLink(path)) {
    // Refused whatever fails on the way, and nothing written.
    EachCallFailing(path, fault, [&](const LoggedCall& call, const FaultRun& r) {
      // Never a byte through the link; refused, nothing at all. (A run
      // that finds the database's backup gone puts back the game file
      // alone, and never reaches the link at WEAP.DB.)
      const std::string name = ForeignLinkName(path);
      EXPECT_EQ(r.files.at(kLinkedFile), r.before.at(kLinkedFile)) << "written through another user's link";
      EXPECT_EQ(r.files.at(name), r.before.at(name)) << "the link itself was replaced";
      if (Refused(r.result)) {
        for (const std::string& f : FaultsOfDoneRun(path, r.before, r.files)) ADD_FAILURE() << f;
      } else {
        EXPECT_TRUE(path.kind == PathKind::kRestore && KnownFile(call) == kKnownDatabaseBackupName)
            << "said done through another user's link";
      }
    });
    return;
  }
  const OldOrNew check(path, reference_.before, reference_.files);
  EachCallFailing(path, fault, [&](const LoggedCall& call, const FaultRun& r) {
    // The original kept under the next name when a backup there may not
    // be read: a new file, checked with the rest of the run's work.
    FolderFiles files = r.files;
    if (fault.error == EACCES && call.kind == FileCallKind::kOpen) files.erase(KnownFile(call) + ".1");
    for (const std::string& f : check.Faults(files)) ADD_FAILURE() << f;
    if (IsExit(path.kind)) {
      CheckExit(path, fault, call, r);
    } else {
      CheckVerb(path, fault, call, r);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(WritePaths, FileFaults, ::testing::Combine(::testing::ValuesIn(WritePaths()), ::testing::ValuesIn(kFaults)),
                         [](const ::testing::TestParamInfo<std::tuple<WritePath, Fault>>& p) {
                           return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

}  // namespace
}  // namespace koredit
