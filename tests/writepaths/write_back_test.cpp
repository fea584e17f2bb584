// Every write path over the memory file system of the browser build, whose
// page writes each change the program makes back to the player's folder as
// it completes. A page that is closed, or a machine that loses its power,
// keeps only the changes written back so far: after any number of them, the
// player's folder holds every file old or new (no temporary file among
// them), and the program started on it reads what it holds. A change the
// browser refuses (a permission lost, a write that failed) is a failure the
// run says as on Linux: an exit on its screen with the way back to the menu
// and no edit lost, then does all its work when taken again; a verb in one
// line with status 1; and a run that says it is done did all its work.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/app/save_faults.h"
#include "tests/file_faults.h"
#include "tests/writepaths/memory_path_folder.h"
#include "tests/writepaths/write_paths.h"

namespace koredit {
namespace {

struct Reference {
  FolderFiles before;
  FolderFiles after;
  std::vector<RealChange> changes;  // those the path made, in order
};

Reference RunReference(const WritePath& path) {
  Reference r;
  PathFolder folder;
  SetUpFolder(path);
  r.before = ReadFolderFiles();
  const std::size_t start = RealChanges().size();
  FileCallHook none;
  const PathResult done = RunWritePath(path, none);
  if (RefusedByForeignLink(path)) {
    EXPECT_TRUE(Refused(done)) << "written through another user's link";
  } else {
    EXPECT_TRUE(done.ended);
    EXPECT_EQ(done.status, 0) << done.err;
  }
  r.after = ReadFolderFiles();
  r.changes.assign(RealChanges().begin() + static_cast<std::ptrdiff_t>(start), RealChanges().end());
  return r;
}

// The program started on files.
std::vector<std::string> StartFaults(const WritePath& path, const Reference& ref, const FolderFiles& files) {
  PathFolder folder;
  for (const auto& [name, bytes] : files) PutPathFile(name, bytes);
  return FaultsOfNextStart(path, ref.before, ref.after, files);
}

std::string Described(const RealChange& c) {
  return (c.kind == memory::ChangeKind::kPut ? "put " : "remove ") + c.name;
}

class WriteBack : public ::testing::TestWithParam<WritePath> {};

TEST_P(WriteBack, EachChangeWrittenBackLeavesAFolderTheProgramReadsRight) {
  const WritePath& path = GetParam();
  if (!CanPlant(path)) GTEST_SKIP() << "no symbolic link can be made here";
  const Reference ref = RunReference(path);
  const std::vector<std::string> done = FaultsOfDoneRun(path, ref.before, ref.after);
  ASSERT_TRUE(done.empty()) << done.front();
  if (RefusedByForeignLink(path)) {
    // Refused: nothing for the page to write back.
    EXPECT_TRUE(ref.changes.empty()) << "a refused path changed the player's folder: " << Described(ref.changes.front());
    return;
  }
  ASSERT_FALSE(ref.changes.empty());
  const OldOrNew check(path, ref.before, ref.after);
  FolderFiles files = ref.before;
  for (std::size_t k = 0; k <= ref.changes.size(); ++k) {
    if (k > 0) ApplyRealChange(ref.changes[k - 1], files);
    SCOPED_TRACE(k == 0 ? std::string("before the first change") : "after " + Described(ref.changes[k - 1]));
    for (const std::string& f : check.Faults(files, {.databaseCut = true})) ADD_FAILURE() << f;
    for (const std::string& f : StartFaults(path, ref, files)) ADD_FAILURE() << f;
  }
  EXPECT_TRUE(files == ref.after) << Differences(ref.after, files);
}

TEST_P(WriteBack, AChangeTheBrowserRefusesIsAFailureSaid) {
  const WritePath& path = GetParam();
  if (!CanPlant(path)) GTEST_SKIP() << "no symbolic link can be made here";
  // A refused path makes no change to refuse.
  if (RefusedByForeignLink(path)) GTEST_SKIP() << "refused: no change to write back";
  const Reference ref = RunReference(path);
  const OldOrNew check(path, ref.before, ref.after);
  const ProgramTables edited = EditedTables(path);
  for (std::size_t k = 0; k < ref.changes.size(); ++k) {
    for (const int err : {EACCES, EIO}) {
      const std::string words = err == EACCES ? "Path/File access error" : "Input/output error";
      SCOPED_TRACE(Described(ref.changes[k]) + " refused: " + words);
      PathFolder folder;
      SetUpFolder(path);
      RefuseRealChange(RealChanges().size() + k, err);
      RunningProgram program;
      FileCallHook none;
      const PathResult r = RunWritePath(path, none, &program);
      const FolderFiles files = ReadFolderFiles();
      for (const std::string& f : check.Faults(files, {.databaseCut = true})) ADD_FAILURE() << f;
      if (r.ended && r.status == 0) {
        EXPECT_TRUE(files == ref.after) << "a run that failed said it was done: " << Differences(ref.after, files);
        continue;
      }
      if (IsExit(path.kind)) {
        ASSERT_FALSE(r.ended);
        EXPECT_TRUE(ShowedPrompt(program.terminal.waits, words)) << "no '" << words << "'";
        EXPECT_TRUE(WaitedAtMenu(program.terminal.waits)) << "not back at the menu";
        EXPECT_EQ(program.tables.slots, edited.slots) << "a slot edit was lost";
        EXPECT_EQ(program.tables.db, edited.db) << "a database edit was lost";
        const PathResult again = TakeExit(path, program, nullptr);
        EXPECT_TRUE(again.ended);
        EXPECT_EQ(again.status, 0) << again.err;
        const FolderFiles saved = ReadFolderFiles();
        EXPECT_TRUE(saved == ref.after) << Differences(ref.after, saved);
        continue;
      }
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find(words), std::string::npos) << r.err;
      if (path.kind == PathKind::kWriteKey) {
        // W says it on the editor's screen, and the edits stay to be saved.
        EXPECT_EQ(r.err.rfind("Nothing written: ", 0), 0u) << r.err;
        EXPECT_EQ(program.tables.slots, edited.slots) << "a slot edit was lost";
      } else if (path.kind != PathKind::kKeepUnsaved) {
        EXPECT_EQ(r.err.rfind("koredit: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WritePaths, WriteBack, ::testing::ValuesIn(WritePaths()),
                         [](const ::testing::TestParamInfo<WritePath>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace koredit
