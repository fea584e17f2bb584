// Every write path killed with SIGKILL just before, or just after, each of
// its file calls in turn: whatever moment the program dies at, every file
// is old or new (kor.exe's loadout whole, the new one only once kor.exe.orig
// holds the original, WEAP.DB replaced only after it, or written over in
// place and not yet cut), and nothing is left beside them but a temporary
// file; the next start reads the old database or the new one and removes
// such a file when it is one of the game folder's own. On Windows the run
// is this test program started again for the one run, which ends itself
// with TerminateProcess at the call.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

#include "fileio/replace_file.h"
#include "game/game_folder.h"
#include "tests/app/save_faults.h"
#include "tests/writepaths/write_paths.h"

namespace koredit {
namespace {

enum class Moment { kBefore, kAfter };

#ifdef _WIN32
// The run to kill, for the test program started again: the number of the
// call; and the status the run ends with when killed.
constexpr char kKillAtVariable[] = "KOREDIT_KILL_AT";
constexpr unsigned kKilledStatus = 128 + 9;
// A run that was not killed ends with this and the number of calls it made.
constexpr unsigned kRanThrough = 0x10000;
// What RunKilledAt gives, with the system's error, when no run could start.
constexpr unsigned kNotStarted = 0x20000;
#endif

// Ends the process at once, with nothing flushed or destroyed.
[[noreturn]] void Kill() {
#ifdef _WIN32
  ::TerminateProcess(::GetCurrentProcess(), kKilledStatus);
#else
  std::raise(SIGKILL);
#endif
  std::abort();
}

// The path's calls are counted from 0 and the one numbered killAt (if any)
// kills the process.
struct KillPlan {
  int killAt = -1;
  Moment moment = Moment::kBefore;
  int seen = 0;
  FileCallHook hook{[this](const FileCall&) {
                      if (moment == Moment::kBefore && seen == killAt) Kill();
                      return FileCallFault{};
                    },
                    [this](const FileCall&) {
                      if (moment == Moment::kAfter && seen == killAt) Kill();
                      ++seen;
                    }};
};

class KillTable : public ::testing::TestWithParam<std::tuple<WritePath, Moment>> {
 protected:
  // The next start in the folder reads the old database or the new one,
  // and removes the temporary files the kill left of the game folder's
  // files; one of a loadout file may stay.
  void CheckNextStart(const OldOrNew& check, const std::string& loadout) const {
    {
      GameTables next;
      EXPECT_NO_THROW(LoadTables(next, GameFileAccess::kReadWriteLocked));
      CloseGameImage(next.image);
      WeaponDb old{};
      WeaponDb made{};
      ParseWeaponDb(check.before().at("WEAP.DB"), old);
      ParseWeaponDb(check.after().at("WEAP.DB"), made);
      EXPECT_TRUE(next.db == old || next.db == made) << "WEAP.DB read as neither database";
    }
    for (const auto& [name, bytes] : ReadFolderFiles()) {
      const bool known = check.known().count(name) != 0 || name == "kor.exe";  // a game file found missing is made
      if (!known && !(!loadout.empty() && IsTemporaryFileName(name))) ADD_FAILURE() << "a temporary file left: " << name;
    }
  }
};

#ifdef _WIN32
// This test program run again, in this folder, for this test alone, with
// the number of the call to be killed at; its exit status.
unsigned RunKilledAt(int killAt) {
  wchar_t program[MAX_PATH];
  if (::GetModuleFileNameW(nullptr, program, MAX_PATH) == 0) return kNotStarted + ::GetLastError();
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=" + std::wstring(filter.begin(), filter.end());
  ::SetEnvironmentVariableA(kKillAtVariable, std::to_string(killAt).c_str());
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE nowhere = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                                 nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nowhere;
  startup.hStdOutput = nowhere;
  startup.hStdError = nowhere;
  PROCESS_INFORMATION child{};
  const BOOL started = ::CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
  const DWORD error = started ? 0 : ::GetLastError();
  ::SetEnvironmentVariableA(kKillAtVariable, nullptr);
  ::CloseHandle(nowhere);
  if (!started) return kNotStarted + error;
  DWORD status = 0;
  if (::WaitForSingleObject(child.hProcess, INFINITE) != WAIT_OBJECT_0 || !::GetExitCodeProcess(child.hProcess, &status))
    status = kNotStarted + ::GetLastError();
  ::CloseHandle(child.hProcess);
  ::CloseHandle(child.hThread);
  return status;
}
#endif

TEST_P(KillTable, KilledAtEveryFileCall) {
  const auto& [path, moment] = GetParam();
  if (!CanPlant(path)) GTEST_SKIP() << "no symbolic link can be made here";
  const bool refused = RefusedByForeignLink(path);
#ifdef _WIN32
  // Started again for one run: make it, to be killed, and end there.
  if (const char* killAt = std::getenv(kKillAtVariable)) {
    KillPlan plan;
    plan.killAt = std::atoi(killAt);
    plan.moment = moment;
    RunWritePath(path, plan.hook);
    std::_Exit(static_cast<int>(kRanThrough + static_cast<unsigned>(plan.seen)));
  }
#endif
  FolderFiles before;
  FolderFiles after;
  int calls = 0;
  {
    TemporaryFolder folder(TemporaryFolder::Enter::kYes, kPathFolders);
    SetUpFolder(path);
    before = ReadFolderFiles();
    KillPlan counting;
    const PathResult done = RunWritePath(path, counting.hook);
    if (refused) {
      ASSERT_TRUE(Refused(done)) << "written through another user's link";
    } else {
      ASSERT_EQ(done.status, 0) << done.err;
    }
    after = ReadFolderFiles();
    calls = counting.seen;
  }
  const std::vector<std::string> faults = FaultsOfDoneRun(path, before, after);
  ASSERT_TRUE(faults.empty()) << faults.front();
  ASSERT_GT(calls, 0);
  const OldOrNew check(path, before, after);

  for (int k = 0; k < calls; ++k) {
    SCOPED_TRACE("killed " + std::string(moment == Moment::kBefore ? "before" : "after") + " call " + std::to_string(k) +
                 " of " + std::to_string(calls));
    TemporaryFolder folder(TemporaryFolder::Enter::kYes, kPathFolders);
    SetUpFolder(path);
#ifdef _WIN32
    const unsigned status = RunKilledAt(k);
    ASSERT_NE(status & 0xFFFF0000u, kNotStarted) << "no run started or waited for: error " << (status - kNotStarted);
    ASSERT_EQ(status, kKilledStatus) << "the run was not killed: "
                                     << (status >= kRanThrough ? "it made " + std::to_string(status - kRanThrough) + " calls"
                                                               : "status " + std::to_string(status));
#else
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KillPlan plan;
      plan.killAt = k;
      plan.moment = moment;
      ::_exit(RunWritePath(path, plan.hook).status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed, status " << status;
#endif
    if (refused) {
      // Killed anywhere, a refused path wrote nothing.
      for (const std::string& f : FaultsOfDoneRun(path, before, ReadFolderFiles())) ADD_FAILURE() << f;
      continue;
    }
    for (const std::string& f : check.Faults(ReadFolderFiles(), {.temporaryFiles = true, .databaseCut = true})) ADD_FAILURE() << f;
    CheckNextStart(check, LoadoutFileOf(path));
  }
}

INSTANTIATE_TEST_SUITE_P(WritePaths, KillTable,
                         ::testing::Combine(::testing::ValuesIn(WritePaths()), ::testing::Values(Moment::kBefore, Moment::kAfter)),
                         [](const ::testing::TestParamInfo<std::tuple<WritePath, Moment>>& p) {
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) == Moment::kBefore ? "_BeforeACall" : "_AfterACall");
                         });

}  // namespace
}  // namespace koredit
