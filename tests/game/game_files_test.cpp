/*
 * Checks how the game's files are found whatever the letter case of their names, how the game
 * folder is entered, how unsaved edits are named and recovered, and where the help text is looked
 * for. Name matching is tried on plain lists first, then on real folders. Tests that need files
 * work in a temporary folder made the current one, so bare names land there. Failures are compared
 * as text through FailureOf, and system errors come from a hook that has to be taken out again
 * before its locals end.
 */
#include "game/game_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fileio/paths.h"
#include "fileio/system_calls.h"
#include "game/game_folder.h"
#include "tests/failure_of.h"
#include "tests/posix_only.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

TEST(FindDosName, FindsTheFileAsDosWould) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    const char* found;
  };
  // An exact match wins even when KOR.EXE is listed before it. Without a match the asked name
  // comes back unchanged, so an empty folder still gives kor.exe. The last entry has an accented
  // letter after KOR.EXE, in two UTF-8 bytes, which makes it a different name.
  const Case cases[] = {
      {"the exact name", {"kor.exe", "KOR.EXE.orig"}, "kor.exe"},
      {"upper case", {"README.DOC", "KOR.EXE"}, "KOR.EXE"},
      {"mixed case", {"Kor.Exe"}, "Kor.Exe"},
      {"the exact name beside others in other cases", {"KOR.EXE", "kor.exe", "Kor.exe"}, "kor.exe"},
      {"none: the name itself", {"KOR.EX", "kor.exe~", "kor"}, "kor.exe"},
      {"an empty folder", {}, "kor.exe"},
      {"only ASCII letters fold", {"KOR.EXE\xC3\xA9"}, "kor.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(FindDosName(c.entries, "kor.exe"), c.found) << c.what;
}

TEST(FindDosName, SeveralInOtherCasesAndNoneExactAreNamedAll) {
  // The message lists the matches in byte order, not in the folder's order: KOR.EXE comes before
  // Kor.exe although it was given last. WEAP.DB does not match and is not named.
  EXPECT_EQ(FailureOf([] { FindDosName({"Kor.exe", "WEAP.DB", "KOR.EXE"}, "kor.exe"); }),
            "kor.exe matches more than one file: KOR.EXE, Kor.exe");
}

class GameFolderNames : public ::testing::Test {
 protected:
  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
};

TEST_F(GameFolderNames, AFolderFromDosIsFoundInItsOwnCase) {
  WriteFileBytes("KOR.EXE", "x");
  WriteFileBytes("weap.db", "y");
  WriteFileBytes("ReadMe.Doc", "z");
  const GameFiles files = FindGameFiles();
  EXPECT_EQ(files.image, "KOR.EXE");
  EXPECT_EQ(files.database, "weap.db");
  EXPECT_EQ(files.readme, "ReadMe.Doc");
}

TEST_F(GameFolderNames, AMatchThatIsNoFileIsRefusedLikeAnyOther) {
  // With a readable database in place, the failure can come from the game file alone.
  WriteFileBytes("WEAP.DB", "5192,HellFire\r\n");
  fs::create_directory("KOR.EXE");
  GameTables tables;
  const auto load = [&] { LoadTables(tables, GameFileAccess::kReadWriteLocked); };
  EXPECT_EQ(FailureOf(load), "Path/File access error: KOR.EXE (Is a directory)");
  fs::remove("KOR.EXE");
  SKIP_ON_WINDOWS("no FIFOs");
  // A plain blocking open of a FIFO for reading waits for a writer, so a load that did not refuse
  // it could hang here.
  ASSERT_EQ(MakeFifo("Kor.Exe"), 0);
  EXPECT_EQ(FailureOf(load), "Path/File access error: Kor.Exe (not a regular file)");
  // Opening the asked name, and not the match, with leave to create it would leave a new kor.exe
  // beside Kor.Exe.
  EXPECT_FALSE(fs::exists("kor.exe")) << "a second game file was created";
}

TEST_F(GameFolderNames, AFolderThatCannotBeListed) {
  // In upper case on purpose: a listing would give KOR.EXE, so the answer kor.exe below shows that
  // the folder was not listed.
  WriteFileBytes("KOR.EXE", "x");
  struct Case {
    FileCallKind call;
    int error;
    const char* message;  // nullptr: the exact names are used
  };
  // A folder may be entered without the right to list it, so EACCES falls back to the exact names.
  // An I/O error says nothing about what the folder holds and is reported, whether opening or
  // reading it fails.
  const Case cases[] = {
      {FileCallKind::kOpendir, EACCES, nullptr},
      {FileCallKind::kOpendir, EIO, "Input/output error: the game folder"},
      {FileCallKind::kReaddir, EIO, "Input/output error: the game folder"},
  };
  for (const Case& c : cases) {
    FileCallHook hook{[&](const FileCall& call) { return call.kind == c.call ? FileCallFault{c.error} : FileCallFault{}; }, {}};
    FileCallHook* previous = SetFileCallHook(&hook);
    GameFiles files;
    // FailureOf gives "no failure" when the call goes through, which stands here for a case
    // without a message.
    EXPECT_EQ(FailureOf([&] { files = FindGameFiles(); }), c.message ? c.message : "no failure") << FileCallName(c.call);
    if (c.message == nullptr) {
      EXPECT_EQ(files.image, "kor.exe");
    }
    SetFileCallHook(previous);
  }
}

// The game folder named on the command line, or a file in it (KOR.EXE
// dropped onto koredit.exe): its folder is entered either way.
TEST(EnterGameFolder, AFileNamedForTheFolderEntersTheFolderItLiesIn) {
  const TemporaryFolder place(TemporaryFolder::Enter::kYes);
  fs::create_directory("game");
  for (const char* name : {"KOR.EXE", "WEAP.DB", "notes.txt"}) WriteFileBytes(fs::path("game") / name, "x");
  const fs::path game = place.path() / "game";
  for (const std::string named : {"game", "game/KOR.EXE", "game/WEAP.DB", "game/notes.txt"}) {
    EXPECT_EQ(FailureOf([&] { EnterGameFolder((place.path() / named).string()); }), "no failure") << named;
    const std::optional<std::string> here = CurrentFolder();
    ASSERT_TRUE(here.has_value());
    // Compared as folders, not as text, since the temporary folder may be reached by more than one
    // path.
    EXPECT_TRUE(fs::equivalent(*here, game)) << named << ": entered " << *here;
    // Back to the start for the next name: from inside game, a call that entered nothing would
    // pass the check above.
    ASSERT_TRUE(EnterFolder(place.path().string()));
  }
  const struct {
    const char* named;
    const char* why;
  } failures[] = {
      {"game/none.txt", ""},
#ifdef _WIN32
      {"game/KOR.EXE/more", ""},  // Windows finds no path through a file
#else
      {"game/KOR.EXE/more", " (Not a directory)"},
#endif
  };
  // The reason is added straight after the path, so it brings its own leading space, or is empty
  // where the message ends with the path.
  for (const auto& f : failures) {
    const std::string path = (place.path() / f.named).string();
    EXPECT_EQ(FailureOf([&] { EnterGameFolder(path); }), "File not found: " + path + f.why) << f.named;
  }
}

TEST(EnterGameFolder, AFolderWithoutTheDatabaseIsToldApart) {
  const TemporaryFolder place(TemporaryFolder::Enter::kYes);
  WriteFileBytes("koredit.exe", "MZ");
  const std::optional<std::string> without = FolderWithoutDatabase();
  ASSERT_TRUE(without.has_value());
  EXPECT_TRUE(fs::equivalent(*without, place.path())) << *without;
  // The lower-case name is enough: the folder then counts as having its database, and no folder is
  // returned.
  WriteFileBytes("weap.db", "5192,HellFire\r\n");
  EXPECT_EQ(FolderWithoutDatabase(), std::nullopt);
}

// The help text installed with koredit lies under the prefix the program
// was installed to; the build tree's program shows its sources' help text.
TEST(UnsavedLoadoutName, TheFirstThenNumberedNames) {
  // Number 0, the default, gives the name without a number; the numbered names begin at 1.
  EXPECT_EQ(UnsavedLoadoutName("KOR.EXE"), "KOR.EXE.unsaved.txt");
  EXPECT_EQ(UnsavedLoadoutName("KOR.EXE", 1), "KOR.EXE.unsaved-1.txt");
  EXPECT_EQ(UnsavedLoadoutName("KOR.EXE", 12), "KOR.EXE.unsaved-12.txt");
  // The way back from name to number. Each number has one spelling, so -0 and -01 are refused, and
  // so is the seven-digit number. The game file's name is matched with its case, and nothing may
  // follow .txt. An empty optional means the name is not one of these.
  const struct {
    const char* name;
    std::optional<int> number;
  } names[] = {
      {"KOR.EXE.unsaved.txt", 0},         {"KOR.EXE.unsaved-1.txt", 1},    {"KOR.EXE.unsaved-40.txt", 40},
      {"KOR.EXE.unsaved-0.txt", {}},      {"KOR.EXE.unsaved-01.txt", {}},  {"KOR.EXE.unsaved-.txt", {}},
      {"KOR.EXE.unsaved-1a.txt", {}},     {"kor.exe.unsaved.txt", {}},     {"KOR.EXE.unsaved-1.txt.orig", {}},
      {"KOR.EXE.loadout.txt", {}},        {"KOR.EXE.unsaved-9999999.txt", {}},
  };
  for (const auto& n : names) EXPECT_EQ(UnsavedLoadoutNumber(n.name, "KOR.EXE"), n.number) << n.name;
}

TEST(KeptAsUnsavedLoadout, TheMarkNamesAnyOfTheKeptNames) {
  // The mark has to follow the heading on the second line, and the kept name comes right after it.
  const std::string head = "# koredit loadout 1\n" + std::string(kUnsavedLoadoutMark);
  EXPECT_TRUE(KeptAsUnsavedLoadout(head + "kor.exe.unsaved.txt\n# from kor.exe\n", "kor.exe"));
  EXPECT_TRUE(KeptAsUnsavedLoadout(head + "kor.exe.unsaved-3.txt\n", "kor.exe"));
  EXPECT_FALSE(KeptAsUnsavedLoadout(head + "kor.exe.unsaved-3.txt", "kor.exe")) << "its line not ended";
  EXPECT_FALSE(KeptAsUnsavedLoadout(head + "other.exe.unsaved.txt\n", "kor.exe"));
  EXPECT_FALSE(KeptAsUnsavedLoadout(head + "kor.exe.loadout.txt\n", "kor.exe"));
  EXPECT_FALSE(KeptAsUnsavedLoadout("# koredit loadout 1\n# from kor.exe\n", "kor.exe"));
  // The same mark below another first line does not count, so a text that merely quotes it is not
  // taken for kept edits.
  EXPECT_FALSE(KeptAsUnsavedLoadout("notes\n" + std::string(kUnsavedLoadoutMark) + "kor.exe.unsaved.txt\n", "kor.exe"));
}

// A temporary file that holds the whole of kept edits (killed before it had
// its name) is given the first free name at the next start; never one that
// is taken, whatever is there.
TEST(RemoveLeftovers, KeptEditsLeftBehindGetTheFirstFreeName) {
  TemporaryFolder folder(TemporaryFolder::Enter::kYes);
  // The mark inside names kor.exe.unsaved.txt, yet the text ends up as kor.exe.unsaved-2.txt with
  // its bytes unchanged.
  const std::string whole = "# koredit loadout 1\n" + std::string(kUnsavedLoadoutMark) + "kor.exe.unsaved.txt\n[Apache]\n1 empty\n";
  WriteFileBytes("kor.exe", "MZ");
  WriteFileBytes("kor.exe.unsaved.txt", "notes of the user's own\n");
  // Together with the user's notes this takes the plain name and number 1, so the first free name
  // is number 2.
  WriteFileBytes("kor.exe.unsaved-1.txt", "# koredit loadout 1\n" + std::string(kUnsavedLoadoutMark) + "kor.exe.unsaved-1.txt\n");
  WriteFileBytes(".koredit-tmp-abc123", whole);
  WriteFileBytes(".koredit-tmp-def456", whole.substr(0, whole.size() - 1));  // cut short: no kept edits, a leftover
  const GameFiles files = FindGameFiles();
  RemoveLeftovers(files);
  // Both temporary files are gone: the whole one was given its name, the one without its last line
  // end was removed.
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"kor.exe", "kor.exe.unsaved.txt", "kor.exe.unsaved-1.txt", "kor.exe.unsaved-2.txt"}));
  EXPECT_EQ(ReadFileBytes("kor.exe.unsaved.txt"), "notes of the user's own\n");
  EXPECT_EQ(ReadFileBytes("kor.exe.unsaved-2.txt"), whole);
}

TEST(InstalledHelpText, IsFoundFromTheProgramsOwnPath) {
  struct Case {
    std::string program;
    std::string help;
  };
  // Installed under a prefix on Linux; on Windows unpacked from the zip,
  // with the help text beside the program under a name no game file has.
  const Case cases[] = {
#ifdef _WIN32
      {"C:/Games/KOR/koredit.exe", "C:/Games/KOR/koredit-help.txt"},
      {"D:/koredit-1.0/koredit.exe", "D:/koredit-1.0/koredit-help.txt"},
#else
      {"/usr/bin/koredit", "/usr/share/koredit/README.DOC"},
      {"/home/pat/.local/bin/koredit", "/home/pat/.local/share/koredit/README.DOC"},
      {"/opt/koredit-1.0/bin/koredit", "/opt/koredit-1.0/share/koredit/README.DOC"},
#endif
  };
  // In forward slashes, as on Windows the path's own separator joins the
  // parts.
  const auto generic = [](const std::string& path) { return fs::path(path).generic_string(); };
  // On Linux the program's name and its bin folder are dropped and share/koredit/README.DOC is
  // added: /usr/bin/koredit gives /usr/share/koredit/README.DOC.
  for (const Case& c : cases) EXPECT_EQ(generic(InstalledHelpTextFor(c.program)), c.help) << c.program;

  const fs::path build = fs::canonical(KOREDIT_BINARY_DIR);
  // For the program at the top of the build tree the answer is the sources' own file, not a path
  // under a prefix.
  EXPECT_TRUE(fs::equivalent(InstalledHelpTextFor((build / "koredit").string()), KOREDIT_SOURCE_DIR "/docs/README.DOC"));
  // This test program lies one folder below the build tree's.
#ifdef _WIN32
  EXPECT_EQ(generic(InstalledHelpText()), (build / "tests/koredit-help.txt").generic_string());
#else
  // The running program lies in build/tests, so that folder takes the place of bin and build is
  // the prefix.
  EXPECT_EQ(generic(InstalledHelpText()), (build / "share/koredit/README.DOC").generic_string());
#endif

  // With the link to the running program unreadable its path is unknown, and the answer is an
  // empty path, not a failure.
  FileCallHook hook{[](const FileCall& call) { return call.kind == FileCallKind::kReadlink ? FileCallFault{EACCES} : FileCallFault{}; }, {}};
  FileCallHook* previous = SetFileCallHook(&hook);
  EXPECT_EQ(InstalledHelpText(), "");
  SetFileCallHook(previous);
}

}  // namespace
}  // namespace koredit
