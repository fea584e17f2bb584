// The loadout files of the editor and the verbs, through their one
// service: the report of each way a write can go (made new, replaced,
// written in place, written to a device, refused by the name rules,
// failed), the clean-up of koredit's temporary files beside it, the
// unsaved changes kept beside the game file, and the bounded read of a
// named file.
#include "game/loadout_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "fileio/failure_text.h"
#include "fileio/file_owner.h"
#include "fileio/native_calls.h"
#include "fileio/system_calls.h"
#include "tests/posix_only.h"
#include "tests/state_folder.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

constexpr char kText[] = "# koredit loadout 1\n# from kor.exe, 2026-12-23\n\n[Apache]\n1 empty\n";
constexpr char kOlder[] = "# koredit loadout 1\n# from kor.exe, 2026-01-01\n";

// Installs hook for one scope.
class Hooked {
 public:
  explicit Hooked(FileCallHook hook) : hook_(std::move(hook)), previous_(SetFileCallHook(&hook_)) {}
  ~Hooked() { SetFileCallHook(previous_); }
  Hooked(const Hooked&) = delete;
  Hooked& operator=(const Hooked&) = delete;

 private:
  FileCallHook hook_;
  FileCallHook* previous_;
};

// Every call of kind fails with error.
FileCallHook Failing(FileCallKind kind, int error) {
  return FileCallHook{[kind, error](const FileCall& c) { return FileCallFault{c.kind == kind ? error : 0}; }, {}};
}

FileIdentity IdentityOfPath(const std::string& path) {
  FileStatus st{};
  EXPECT_EQ(native::Stat(path.c_str(), &st), 0) << path;
  return IdentityOf(st);
}

std::string Said(const LoadoutWriteReport& r) { return r.failure ? FailureMessage(*r.failure) : std::string(); }

#ifdef _WIN32
constexpr bool kResolvesAsWindows = true;  // the system drops a name's trailing dots and spaces
#else
constexpr bool kResolvesAsWindows = false;
#endif

class LoadoutFiles : public ::testing::Test {
 protected:
  LoadoutFiles() {
    WriteFileBytes("kor.exe", "MZ the game");
    WriteFileBytes("kor.exe.orig", "MZ its backup");
    WriteFileBytes("WEAP.DB", "5192,HellFire\r\n");
    WriteFileBytes("README.DOC", "help\r\n");
    files_ = FindGameFiles();
  }

  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  GameFiles files_;
};

TEST_F(LoadoutFiles, AWriteReportsWhatItDidOrWhyNot) {
  struct Case {
    const char* name;
    std::function<void()> setUp;  // before the write; may leave a hook in hook
    std::string path;
    Devices devices;
    LoadoutWrite outcome;
    std::string said = {};     // the failure, or for kOwnFile the file it is
    bool holdsText = false;    // path holds the text afterwards
    OtherFiles others = OtherFiles::kKept;
  };
  std::optional<FileCallHook> hook;
  // The owner operation answering another user's for the name given.
  const auto ownedByAnother = [&](const char* name) {
    hook = FileCallHook{[name](const FileCall& c) {
                          FileCallFault fault;
                          if (c.kind == FileCallKind::kOwner && c.file == name) fault.owner = "65533";
                          return fault;
                        },
                        {}};
  };
  const Case cases[] = {
      {"a new file", [] {}, "new.txt", Devices::kWritten, LoadoutWrite::kNew, "", true},
      {"a new file in another folder", [] { fs::create_directory("sub"); }, "sub/new.txt", Devices::kRefused,
       LoadoutWrite::kNew, "", true},
      {"over an older file", [] { WriteFileBytes("old.txt", kOlder); }, "old.txt", Devices::kWritten,
       LoadoutWrite::kReplaced, "", true},
      {"over a file with a second name", [] {
         WriteFileBytes("old.txt", kOlder);
         fs::create_hard_link("old.txt", "second.txt");
       },
       "old.txt", Devices::kRefused, LoadoutWrite::kInPlace, "", true},
      {"in a folder that refuses new files", [&] {
         WriteFileBytes("old.txt", kOlder);
         hook = Failing(FileCallKind::kMkstemp, EACCES);
       },
       "old.txt", Devices::kWritten, LoadoutWrite::kInPlace, "", true},
      {"new, in a folder that refuses new files", [&] { hook = Failing(FileCallKind::kMkstemp, EACCES); }, "new.txt",
       Devices::kWritten, LoadoutWrite::kFailed, "Path/File access error: new.txt (Permission denied)"},
      {"the game file", [] {}, "kor.exe", Devices::kWritten, LoadoutWrite::kOwnFile, "kor.exe"},
      {"the game file's backup by another path", [] {}, "./kor.exe.orig", Devices::kRefused, LoadoutWrite::kOwnFile,
       "kor.exe.orig"},
      {"the help text", [] {}, "README.DOC", Devices::kWritten, LoadoutWrite::kOwnFile, "README.DOC"},
      {"a second name of the database", [] { fs::create_hard_link("WEAP.DB", "weapons.txt"); }, "weapons.txt",
       Devices::kWritten, LoadoutWrite::kOwnFile, "WEAP.DB"},
      {"a second name of the database's backup", [] {
         WriteFileBytes("WEAP.DB.orig", "5192,HellFire\r\n");
         fs::create_hard_link("WEAP.DB.orig", "weapons.orig.txt");
       },
       "weapons.orig.txt", Devices::kWritten, LoadoutWrite::kOwnFile, "WEAP.DB.orig"},
      {"a name of the folder's own files, not there", [] {}, "weap.db.orig", Devices::kWritten, LoadoutWrite::kOwnName},
      // Names as Windows resolves them, which on Windows lead to the file
      // itself where it is there.
      {"the backup's name with a dot after it", [] {}, "weap.db.orig.", Devices::kWritten, LoadoutWrite::kOwnName},
      {"the backup's name with dots and blanks after it", [] {}, "WEAP.DB.orig . ", Devices::kRefused,
       LoadoutWrite::kOwnName},
      {"the game file's name with a blank after it", [] {}, "kor.exe ", Devices::kWritten,
       fs::exists("kor.exe ") ? LoadoutWrite::kOwnFile : LoadoutWrite::kOwnName, fs::exists("kor.exe ") ? "kor.exe" : ""},
      {"its backup's with a dot after it", [] {}, "kor.exe.orig.", Devices::kWritten,
       fs::exists("kor.exe.orig.") ? LoadoutWrite::kOwnFile : LoadoutWrite::kOwnName,
       fs::exists("kor.exe.orig.") ? "kor.exe.orig" : ""},
      {"the database in another case", [] {}, "weap.db", Devices::kWritten,
       fs::exists("weap.db") ? LoadoutWrite::kOwnFile : LoadoutWrite::kOwnName, fs::exists("weap.db") ? "WEAP.DB" : ""},
      {"such a name in another case", [] {}, "./Readme.Doc", Devices::kWritten,
       fs::exists("Readme.Doc") ? LoadoutWrite::kOwnFile : LoadoutWrite::kOwnName,
       fs::exists("Readme.Doc") ? "README.DOC" : ""},
      {"a folder", [] { fs::create_directory("sub"); }, "sub", Devices::kWritten, LoadoutWrite::kFailed,
       "Path/File access error: sub (Is a directory)"},
      {"in a folder that is not there", [] {}, "none/a.txt", Devices::kWritten, LoadoutWrite::kFailed,
       "File not found: none/a.txt"},
      // A file that is there is replaced only when it is a loadout file,
      // read as UTF-8 or as UTF-16, or when the user says so.
      {"over a file that is not a loadout file", [] { WriteFileBytes("notes.txt", "notes\n"); }, "notes.txt",
       Devices::kWritten, LoadoutWrite::kNotALoadoutFile},
      {"over an empty file", [] { WriteFileBytes("notes.txt", ""); }, "notes.txt", Devices::kRefused,
       LoadoutWrite::kNotALoadoutFile},
      {"over a file that is not a loadout file, asked to", [] { WriteFileBytes("notes.txt", "notes\n"); }, "notes.txt",
       Devices::kWritten, LoadoutWrite::kReplaced, "", true, OtherFiles::kReplaced},
      {"over a loadout file with a byte-order mark", [] { WriteFileBytes("old.txt", std::string("\xEF\xBB\xBF") + kOlder); },
       "old.txt", Devices::kWritten, LoadoutWrite::kReplaced, "", true},
      {"over a loadout file in UTF-16", [] {
         std::string utf16 = "\xFF\xFE";
         for (const char c : std::string(kOlder)) utf16 += std::string{c, '\0'};
         WriteFileBytes("old.txt", utf16);
       },
       "old.txt", Devices::kWritten, LoadoutWrite::kReplaced, "", true},
      {"over a loadout file in UTF-16, big-endian", [] {
         std::string utf16 = "\xFE\xFF";
         for (const char c : std::string(kOlder)) utf16 += std::string{'\0', c};
         WriteFileBytes("old.txt", utf16);
       },
       "old.txt", Devices::kWritten, LoadoutWrite::kReplaced, "", true},
      {"over a UTF-16 file that is not a loadout file", [] { WriteFileBytes("notes.txt", std::string("\xFF\xFEn\0o\0", 6)); },
       "notes.txt", Devices::kWritten, LoadoutWrite::kNotALoadoutFile},
      {"a numbered original's name", [] {}, "kor.exe.orig.3", Devices::kWritten, LoadoutWrite::kOwnName},
      {"the database's numbered original's name, in another case", [] {}, "Weap.Db.ORIG.12", Devices::kRefused,
       LoadoutWrite::kOwnName},
      {"a numbered original's name with a dot after it", [] {}, "kor.exe.orig.1.", Devices::kWritten,
       LoadoutWrite::kOwnName},
      // On Windows the name leads to the numbered original itself.
      {"a numbered original there, by a name Windows resolves to it",
       [] { WriteFileBytes("kor.exe.orig.1", "MZ the original"); }, "KOR.EXE.ORIG.1 .", Devices::kWritten,
       kResolvesAsWindows ? LoadoutWrite::kOwnFile : LoadoutWrite::kOwnName, kResolvesAsWindows ? "kor.exe.orig.1" : ""},
      // In the game folder, a second link of the user's own is written in
      // place, as anywhere; one of another user's is refused.
      {"a second link of another user's file in the game folder", [&] {
         WriteFileBytes("old.txt", kOlder);
         fs::create_hard_link("old.txt", "second.txt");
         ownedByAnother("old.txt");
       },
       "old.txt", Devices::kWritten, LoadoutWrite::kFailed,
       "old.txt is a second link of a file (2 links) owned by " + native::OwnerName("65533") + ", in a folder owned by " +
           FileOwner::OfProcess().Printable() + ": koredit writes a file of several links only when it and its folder "
           "are owned by " + FileOwner::OfProcess().Printable()},
#ifndef _WIN32
      {"another user's link at the name W offers", [&] {
         fs::create_directory("elsewhere");
         WriteFileBytes("elsewhere/secret", kOlder);
         fs::create_symlink("elsewhere/secret", "kor.exe.loadout.txt");
         ownedByAnother("kor.exe.loadout.txt");
       },
       "kor.exe.loadout.txt", Devices::kRefused, LoadoutWrite::kFailed,
       "kor.exe.loadout.txt is a symbolic link to elsewhere/secret, owned by uid 65533: koredit follows a link in the "
       "game folder only when it is owned by " + FileOwner::OfProcess().Printable()},
      {"the user's link at the name W offers", [] {
         fs::create_directory("elsewhere");
         WriteFileBytes("elsewhere/mine", kOlder);
         fs::create_symlink("elsewhere/mine", "kor.exe.loadout.txt");
       },
       "kor.exe.loadout.txt", Devices::kRefused, LoadoutWrite::kReplaced, "", true},
      {"another user's link outside the game folder", [&] {
         fs::create_directory("elsewhere");
         WriteFileBytes("elsewhere/mine", kOlder);
         fs::create_symlink("mine", "elsewhere/link.txt");
         ownedByAnother("link.txt");
       },
       "elsewhere/link.txt", Devices::kWritten, LoadoutWrite::kReplaced, "", true},
      // A file of /proc is the system's: W writing it in place would rename
      // the process.
      {"a file of /proc", [] {}, "/proc/self/comm", Devices::kWritten, LoadoutWrite::kFailed,
       "Path/File access error: /proc/self/comm (a file the system makes up, as those of /proc and /sys are)"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder(TemporaryFolder::Enter::kYes);
    WriteFileBytes("kor.exe", "MZ the game");
    WriteFileBytes("kor.exe.orig", "MZ its backup");
    WriteFileBytes("WEAP.DB", "5192,HellFire\r\n");
    WriteFileBytes("README.DOC", "help\r\n");
    const GameFiles files = FindGameFiles();
    hook.reset();
    c.setUp();
    const std::set<std::string> before = NamesIn();
    const bool wasThere = fs::exists(c.path);
    const FileIdentity old = wasThere ? IdentityOfPath(c.path) : FileIdentity{};
    const std::string oldBytes = wasThere && fs::is_regular_file(c.path) ? ReadFileBytes(c.path) : "";
    LoadoutWriteReport r;
    {
      std::optional<Hooked> hooked;
      if (hook) hooked.emplace(*hook);
      r = WriteLoadoutFile(files, c.path, c.path, kText, c.devices, c.others);
    }
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.Written(), c.holdsText);
    EXPECT_EQ(r.outcome == LoadoutWrite::kOwnFile ? r.ownFile : Said(r), c.said);
    if (c.holdsText) {
      EXPECT_EQ(ReadFileBytes(c.path), kText);
      // Written in place, the file keeps its identity, and its other name
      // holds the new bytes too; replaced, it is a new file.
      if (wasThere) {
        EXPECT_EQ(IdentityOfPath(c.path) == old, c.outcome == LoadoutWrite::kInPlace);
      }
      if (fs::exists("second.txt")) {
        EXPECT_EQ(ReadFileBytes("second.txt"), kText);
      }
    } else {
      EXPECT_EQ(NamesIn(), before) << "a refused write left a file";
      if (wasThere && fs::is_regular_file(c.path)) {
        EXPECT_EQ(ReadFileBytes(c.path), oldBytes) << "a refused write wrote";
      }
    }
    EXPECT_EQ(ReadFileBytes("kor.exe"), "MZ the game");
    EXPECT_EQ(ReadFileBytes("kor.exe.orig"), "MZ its backup");
    EXPECT_EQ(ReadFileBytes("WEAP.DB"), "5192,HellFire\r\n");
    EXPECT_EQ(ReadFileBytes("README.DOC"), "help\r\n");
  }
}

#ifdef _WIN32
// The short (8.3) name Windows gives a file, where the drive makes them.
std::optional<std::string> ShortNameOf(const std::string& name) {
  wchar_t found[MAX_PATH];
  const DWORD n = GetShortPathNameW(fs::absolute(name).wstring().c_str(), found, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  const std::string last = fs::path(std::wstring(found, n)).filename().string();
  return last == name ? std::nullopt : std::optional<std::string>(last);
}

// A short name of one of the folder's own files is that file: refused by
// its identity, as the name itself is.
TEST_F(LoadoutFiles, AShortNameOfTheFoldersOwnFilesIsRefused) {
  WriteFileBytes("WEAP.DB.orig", "5192,HellFire\r\n");
  for (const char* own : {"kor.exe.orig", "WEAP.DB.orig"}) {
    const std::optional<std::string> shortName = ShortNameOf(own);
    if (!shortName) GTEST_SKIP() << "this drive makes no 8.3 names";
    const LoadoutWriteReport r = WriteLoadoutFile(files_, *shortName, *shortName, kText, Devices::kWritten);
    EXPECT_EQ(r.outcome, LoadoutWrite::kOwnFile) << *shortName;
    EXPECT_EQ(r.ownFile, own) << *shortName;
  }
  EXPECT_EQ(ReadFileBytes("kor.exe.orig"), "MZ its backup");
  EXPECT_EQ(ReadFileBytes("WEAP.DB.orig"), "5192,HellFire\r\n");
}
#endif

#ifndef _WIN32
// A terminal, a pipe or a device is written to as it is, where the verbs
// take one; the editor takes none. An open file of the game folder's is
// refused there as well.
TEST_F(LoadoutFiles, ADeviceIsWrittenAsItIsOrRefused) {
  LoadoutWriteReport r = WriteLoadoutFile(files_, "/dev/null", "/dev/null", kText, Devices::kWritten);
  EXPECT_EQ(r.outcome, LoadoutWrite::kToDevice) << Said(r);
  r = WriteLoadoutFile(files_, "/dev/null", "/dev/null", kText, Devices::kRefused);
  EXPECT_EQ(r.outcome, LoadoutWrite::kFailed);
  EXPECT_EQ(Said(r), "Path/File access error: /dev/null (not a regular file)");

  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const std::string named = "/dev/fd/" + std::to_string(pipe[1]);
  r = WriteLoadoutFile(files_, named, named, kText, Devices::kWritten);
  EXPECT_EQ(r.outcome, LoadoutWrite::kToDevice) << Said(r);
  ::close(pipe[1]);
  std::string got(sizeof kText, '\0');
  got.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(pipe[0], got.data(), got.size()))));
  ::close(pipe[0]);
  EXPECT_EQ(got, kText);

  const int game = ::open("kor.exe", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(game, 0);
  const std::string gameNamed = "/dev/fd/" + std::to_string(game);
  r = WriteLoadoutFile(files_, gameNamed, gameNamed, kText, Devices::kWritten);
  ::close(game);
  EXPECT_EQ(r.outcome, LoadoutWrite::kOwnFile);
  EXPECT_EQ(r.ownFile, "kor.exe");
  EXPECT_EQ(ReadFileBytes("kor.exe"), "MZ the game");

  ASSERT_EQ(MakeFifo("fifo.txt"), 0);
  r = WriteLoadoutFile(files_, "fifo.txt", "fifo.txt", kText, Devices::kRefused);
  EXPECT_EQ(Said(r), "Path/File access error: fifo.txt (not a regular file)");
  EXPECT_EQ(fs::status("fifo.txt").type(), fs::file_type::fifo) << "the FIFO was replaced";
}
#endif

// The write removes koredit's own leftovers in the folder it writes in:
// regular files of the temporary files' form, of the user's and unlocked;
// nothing else of that form (a FIFO, a device, a folder, a link).
TEST_F(LoadoutFiles, TheWriteRemovesOnlyLeftoverTemporaryFiles) {
  fs::create_directory("out");
  WriteFileBytes("out/.koredit-tmp-a1B2c3", "left by a kill");
  WriteFileBytes("out/.koredit-tmp-toolong", "not of the form");
  fs::create_directory("out/.koredit-tmp-folder");
  std::set<std::string> kept{".koredit-tmp-toolong", ".koredit-tmp-folder", "loadout.txt"};
#ifndef _WIN32
  ASSERT_EQ(MakeFifo("out/.koredit-tmp-fifo00"), 0);
  kept.insert(".koredit-tmp-fifo00");
  fs::create_symlink("../WEAP.DB", "out/.koredit-tmp-link00");
  kept.insert(".koredit-tmp-link00");
  // A device node can be made by the superuser alone.
  if (::mknod("out/.koredit-tmp-dev000", S_IFCHR | 0600, makedev(1, 3)) == 0) kept.insert(".koredit-tmp-dev000");
#endif
  const LoadoutWriteReport r = WriteLoadoutFile(files_, "out/loadout.txt", "out/loadout.txt", kText, Devices::kWritten);
  EXPECT_EQ(r.outcome, LoadoutWrite::kNew) << Said(r);
  EXPECT_EQ(NamesIn("out"), kept);
}

// The text as a keep writes it into name: the mark on its second line.
std::string Marked(const std::string& name) {
  return std::string("# koredit loadout 1\n") + std::string(kUnsavedLoadoutMark) + name +
         "\n# from kor.exe, 2026-12-23\n\n[Apache]\n1 empty\n";
}

void SetModified(const std::string& path, int hoursAgo) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
}

// A keep never goes over a file: the first keeps .unsaved.txt, the next
// one the first free number, an earlier keep and a file of the user's
// left byte for byte; the list finds koredit's own, the oldest first.
TEST_F(LoadoutFiles, KeptEditsGoToTheFirstFreeNameAndNeverOverAFile) {
  EXPECT_TRUE(KeptEditsFiles(files_).empty());
  const KeepReport first = KeepEditsFile(files_, kText);
  ASSERT_TRUE(first.kept);
  EXPECT_FALSE(first.gameFolderRefused);
  EXPECT_EQ(first.kept->name, "kor.exe.unsaved.txt");
  EXPECT_EQ(first.kept->path, "kor.exe.unsaved.txt");
  EXPECT_FALSE(first.kept->inStateFolder);
  EXPECT_EQ(ReadFileBytes("kor.exe.unsaved.txt"), Marked("kor.exe.unsaved.txt"));
  const FileIdentity firstFile = IdentityOfPath("kor.exe.unsaved.txt");
  EXPECT_EQ(first.kept->file, firstFile);

  WriteFileBytes("kor.exe.unsaved-2.txt", "notes of the user's own\n");
  fs::create_directory("kor.exe.unsaved-3.txt");
  const std::vector<std::string> expected = {"kor.exe.unsaved-1.txt", "kor.exe.unsaved-4.txt"};
  for (const std::string& name : expected) {
    const KeepReport next = KeepEditsFile(files_, kText);
    ASSERT_TRUE(next.kept);
    EXPECT_EQ(next.kept->name, name);
    EXPECT_EQ(ReadFileBytes(name), Marked(name));
  }
  EXPECT_EQ(IdentityOfPath("kor.exe.unsaved.txt"), firstFile);
  EXPECT_EQ(ReadFileBytes("kor.exe.unsaved.txt"), Marked("kor.exe.unsaved.txt"));
  EXPECT_EQ(ReadFileBytes("kor.exe.unsaved-2.txt"), "notes of the user's own\n");

  SetModified("kor.exe.unsaved-4.txt", 3);
  SetModified("kor.exe.unsaved.txt", 2);
  SetModified("kor.exe.unsaved-1.txt", 1);
  std::vector<std::string> listed;
  for (const KeptEdits& k : KeptEditsFiles(files_)) listed.push_back(k.name);
  EXPECT_EQ(listed, (std::vector<std::string>{"kor.exe.unsaved-4.txt", "kor.exe.unsaved.txt", "kor.exe.unsaved-1.txt"}));
  EXPECT_EQ(NextKeptEditsPath(files_), "kor.exe.unsaved-5.txt");

  fs::remove("kor.exe.unsaved.txt");
  {
    const Hooked full(Failing(FileCallKind::kWrite, ENOSPC));
    // No state folder can be made under a file.
    const TemporaryFolder noState;
    WriteFileBytes(noState / "file", "");
    const ScopedStateFolder state(noState / "file");
    const KeepReport failed = KeepEditsFile(files_, kText);
    EXPECT_FALSE(failed.kept);
    ASSERT_TRUE(failed.gameFolderRefused);
    EXPECT_EQ(FailureMessage(*failed.gameFolderRefused), "Disk full: kor.exe.unsaved.txt");
    ASSERT_TRUE(failed.failure);
  }
  EXPECT_FALSE(fs::exists("kor.exe.unsaved.txt"));
}

// Where the game folder refuses the file, it goes to the state folder of
// the user, made for the user alone, named after the game folder's whole
// path; the list finds it there too, and a keep beside it takes the next
// number there.
TEST_F(LoadoutFiles, KeptEditsTheGameFolderRefusesGoToTheStateFolder) {
  const TemporaryFolder home;
  const ScopedStateFolder state((home.path() / "state").string());
  const int gameFolder = files_.folder.fd();
  const Hooked refused(FileCallHook{[gameFolder](const FileCall& c) {
                                      return FileCallFault{c.kind == FileCallKind::kMkstemp && c.folder == gameFolder ? EACCES : 0};
                                    },
                                    {}});
  const std::string stem = StateFolderStem(files_.folderPath, "kor.exe");
  const std::string there = (home.path() / "state" / "koredit").string();
  EXPECT_EQ(NextKeptEditsPath(files_), "kor.exe.unsaved.txt") << "the game folder may be written, as far as a look tells";
  for (const std::string& name : {stem + ".unsaved.txt", stem + ".unsaved-1.txt"}) {
    const KeepReport kept = KeepEditsFile(files_, kText);
    ASSERT_TRUE(kept.kept) << (kept.failure ? FailureMessage(*kept.failure) : "");
    ASSERT_TRUE(kept.gameFolderRefused);
    EXPECT_EQ(FailureMessage(*kept.gameFolderRefused), "Path/File access error: kor.exe.unsaved.txt (Permission denied)");
    EXPECT_TRUE(kept.kept->inStateFolder);
    EXPECT_EQ(kept.kept->name, name);
    EXPECT_EQ(kept.kept->path, (fs::path(there) / name).string());
    EXPECT_EQ(ReadFileBytes(kept.kept->path), Marked(name));
#ifndef _WIN32
    EXPECT_EQ(fs::status(there).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(kept.kept->path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
  }
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"README.DOC", "WEAP.DB", "kor.exe", "kor.exe.orig"}));
  const std::vector<KeptEdits> listed = KeptEditsFiles(files_);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_TRUE(listed[0].inStateFolder && listed[1].inStateFolder);
  EXPECT_EQ(KeptEditsPathFrom("game/cwd", listed[0]), listed[0].path) << "the state folder's file by its full path";

  // A game folder of the same name elsewhere shares no file with this one.
  GameFiles other = FindGameFiles();
  other.folderPath = (fs::path(files_.folderPath).parent_path() / "another" / fs::path(files_.folderPath).filename()).string();
  EXPECT_TRUE(KeptEditsFiles(other).empty());
}

TEST(StateFolderStem, EveryGameFolderHasANameOfItsOwn) {
  // The folder's own name, a hash of its whole path, the game file's name.
  const std::string stem = StateFolderStem("/home/u/games/kor", "KOR.EXE");
  ASSERT_EQ(stem.size(), 4 + 16 + 8);
  EXPECT_EQ(stem.substr(0, 4), "kor-");
  EXPECT_EQ(stem.find_first_not_of("0123456789abcdef", 4), 20u);
  EXPECT_EQ(stem.substr(20), ".KOR.EXE");
  EXPECT_EQ(StateFolderStem("/home/u/games/kor", "KOR.EXE"), stem) << "the same folder, the same name";
  EXPECT_EQ(StateFolderStem("/g/a b%c", "kor.exe").substr(0, 10), "a%20b%25c-");
  EXPECT_EQ(StateFolderStem("/g/D\xC3\xA9mo", "kor.exe").substr(0, 6), "D\xC3\xA9mo-");
  // Two folders of one name never share a file.
  for (const auto& [one, other] : {std::pair{"/a/kor", "/b/kor"}, std::pair{"/a/kor", "/a/kor/kor"},
                                   std::pair{"/home/u/kor", "/home/v/kor"}})
    EXPECT_NE(StateFolderStem(one, "kor.exe"), StateFolderStem(other, "kor.exe")) << one << " " << other;
  // A long name is cut, within a name's length with what UnsavedLoadoutName
  // adds, never inside a character.
  const std::string longName = StateFolderStem("/g/" + std::string(300, 'x'), "kor.exe");
  EXPECT_LE(UnsavedLoadoutName(longName, 999999).size(), 255u);
  std::string accented = "x";
  for (int i = 0; i < 60; ++i) accented += "\xC3\xA9";
  const std::string cut = StateFolderStem("/g/" + accented, "kor.exe");
  EXPECT_EQ(cut.substr(0, cut.find('-')), accented.substr(0, 63));
}

// A file of kept edits goes once its edits are on disk, as onDisk tells,
// and only the file found: one put at its name since stays.
TEST_F(LoadoutFiles, KeptEditsOnDiskAreRemoved) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(KeepEditsFile(files_, kText).kept);
  const auto onDisk = [](std::string_view bytes) { return bytes.find("kor.exe.unsaved-2.txt") == std::string_view::npos; };
  const std::vector<KeptEdits> removed = RemoveKeptEditsOnDisk(files_, KeptEditsFiles(files_), [&](std::string_view bytes) {
    // The second file is swapped for another while it is looked at.
    if (bytes.find("kor.exe.unsaved-1.txt") != std::string_view::npos) {
      WriteFileBytes("swapped", Marked("kor.exe.unsaved-1.txt"));
      fs::rename("swapped", "kor.exe.unsaved-1.txt");
    }
    return onDisk(bytes);
  });
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].name, "kor.exe.unsaved.txt");
  EXPECT_EQ(NamesIn(), (std::set<std::string>{"README.DOC", "WEAP.DB", "kor.exe", "kor.exe.orig", "kor.exe.unsaved-1.txt",
                                              "kor.exe.unsaved-2.txt"}));
}

// Kept edits and leftovers are koredit's own only when they are the user's
// or the game file's owner's (under sudo, the player's): another user's, at
// every name of kept edits, numbered and in the state folder, are named as
// not yours, offered to nobody, and never written over. In the state
// folder, the user's own, no game file is there to own one.
TEST_F(LoadoutFiles, KeptEditsAndLeftoversOfAnotherUserAreLeftAlone) {
  const TemporaryFolder home;
  const ScopedStateFolder state((home.path() / "state").string());
  ASSERT_TRUE(KeepEditsFile(files_, kText).kept);
  ASSERT_TRUE(KeepEditsFile(files_, kText).kept);
  {
    const int gameFolder = files_.folder.fd();
    const Hooked refused(FileCallHook{[gameFolder](const FileCall& c) {
                                        return FileCallFault{c.kind == FileCallKind::kMkstemp && c.folder == gameFolder ? EACCES : 0};
                                      },
                                      {}});
    const KeepReport inState = KeepEditsFile(files_, kText);
    ASSERT_TRUE(inState.kept && inState.kept->inStateFolder);
  }
  const std::string stateName = StateFolderStem(files_.folderPath, "kor.exe") + ".unsaved.txt";
  const std::string statePath = (home.path() / "state" / "koredit" / stateName).string();
  const std::vector<std::pair<std::string, std::string>> kept = {
      {"kor.exe.unsaved.txt", "kor.exe.unsaved.txt"}, {"kor.exe.unsaved-1.txt", "kor.exe.unsaved-1.txt"}, {stateName, statePath}};
  struct Case {
    const char* name;
    std::set<std::string> others;  // whose owner is uid 65533
    bool ours;
  };
  const Case cases[] = {
      {"the user's", {}, true},
      {"the game file's owner's",
       {"kor.exe", "kor.exe.unsaved.txt", "kor.exe.unsaved-1.txt", ".koredit-tmp-Left01"},
       true},
      {"another user's", {"kor.exe.unsaved.txt", "kor.exe.unsaved-1.txt", stateName, ".koredit-tmp-Left01"}, false},
  };
  const std::string owner = native::OwnerName("65533");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(".koredit-tmp-Left01", "left behind");
    const std::set<std::string> others = c.others;
    const Hooked owners(FileCallHook{[others](const FileCall& call) {
                                       FileCallFault fault;
                                       if (call.kind == FileCallKind::kOwner && others.count(std::string(call.file)) != 0)
                                         fault.owner = "65533";
                                       return fault;
                                     },
                                     {}});
    GameFiles files = FindGameFiles();
    std::vector<std::string> notYours;
    std::set<std::string> found;
    for (const KeptEdits& k : KeptEditsFiles(files, &notYours)) found.insert(k.path);
    std::set<std::string> expectedFound;
    std::vector<std::string> expectedNotes;
    for (const auto& [name, path] : kept) {
      if (c.ours) {
        expectedFound.insert(path);
      } else {
        expectedNotes.push_back(PrintableName(path) + " is not yours: left alone (it is owned by " + owner + ")");
      }
    }
    EXPECT_EQ(found, expectedFound);
    EXPECT_EQ(notYours, expectedNotes);
    const std::vector<std::string> leftAlone = RemoveLeftovers(files);
    EXPECT_EQ(fs::exists(".koredit-tmp-Left01"), !c.ours);
    EXPECT_EQ(leftAlone, c.ours ? std::vector<std::string>{}
                                : std::vector<std::string>{".koredit-tmp-Left01 is not yours: left alone (it is owned by " +
                                                           owner + ")"});
    // A keep passes every one of them over, whoever's it is.
    const KeepReport next = KeepEditsFile(files, kText);
    ASSERT_TRUE(next.kept) << Said(LoadoutWriteReport{LoadoutWrite::kFailed, {}, next.failure});
    EXPECT_EQ(next.kept->name, "kor.exe.unsaved-2.txt");
    fs::remove(next.kept->path);
    for (const auto& [name, path] : kept) EXPECT_EQ(ReadFileBytes(path), Marked(name)) << path;
  }
}

// A named file is read whole within its bound, and one beyond it is
// refused without a byte of it read.
TEST_F(LoadoutFiles, ANamedFileIsReadWithinItsBound) {
  WriteFileBytes("at-bound.txt", std::string(kLoadoutFileMostBytes, '#'));
  WriteFileBytes("over-bound.txt", std::string(kLoadoutFileMostBytes + 1, '#'));
  {
    std::ofstream sparse("huge.exe", std::ios::binary);
  }
  fs::resize_file("huge.exe", kGameFileMostBytes + 1);
  WriteFileBytes("game.exe", std::string(kLoadoutFileMostBytes + 1, 'x'));
  struct Case {
    const char* name;
    std::string path;
    std::size_t most;
    FileRead outcome;
    std::string said = {};
  };
  const Case cases[] = {
      {"a loadout file at its bound", "at-bound.txt", kLoadoutFileMostBytes, FileRead::kRead},
      {"a loadout file over it", "over-bound.txt", kLoadoutFileMostBytes, FileRead::kTooLarge},
      {"a game file to compare with", "game.exe", kGameFileMostBytes, FileRead::kRead},
      {"a game file over its bound", "huge.exe", kGameFileMostBytes, FileRead::kTooLarge},
      {"a file that is not there", "none.txt", kLoadoutFileMostBytes, FileRead::kFailed, "File not found: shown.txt"},
      {"a folder", ".", kLoadoutFileMostBytes, FileRead::kFailed, "Path/File access error: shown.txt (Is a directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t read = 0;
    FileReadReport r;
    {
      const Hooked counting(FileCallHook{{}, [&](const FileCall& call) {
                                           if (call.kind == FileCallKind::kRead && call.result > 0)
                                             read += static_cast<std::size_t>(call.result);
                                         }});
      r = ReadNamedFile(c.path, "shown.txt", c.most);
    }
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.failure ? FailureMessage(*r.failure) : std::string(), c.said);
    if (c.outcome == FileRead::kRead) {
      EXPECT_EQ(r.bytes, ReadFileBytes(c.path));
    } else {
      EXPECT_EQ(r.bytes, "");
      EXPECT_EQ(read, 0u) << "bytes of a refused file were read";
    }
  }
  const Hooked failing(Failing(FileCallKind::kRead, EIO));
  const FileReadReport r = ReadNamedFile("at-bound.txt", "shown.txt", kLoadoutFileMostBytes);
  EXPECT_EQ(r.outcome, FileRead::kFailed);
  EXPECT_EQ(FailureMessage(*r.failure), "Input/output error: shown.txt");
}

}  // namespace
}  // namespace koredit
