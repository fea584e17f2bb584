// What start-up says stands in the way of a save: each refusal the system
// may give, made by failing the file calls that would meet it.
#include "game/save_outlook.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileio/file_owner.h"
#include "fileio/system_calls.h"
#include "tests/game_file_bytes.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

// The errors to plant for one case, as errno values. Zero plants no refusal, so a default Refusals
// leaves the way clear, as the first case in the table expects.
struct Refusals {
  int gameFile = 0;  // opening kor.exe to write fails so
  int database = 0;  // WEAP.DB may not be written, so
  int folder = 0;    // no new file may be made in the folder, so
};

struct Case {
  const char* name;
  Refusals refusals;
  // Also written to kor.exe.orig when backupThere is set. An empty string still makes the file,
  // with no bytes in it.
  std::string image;  // kor.exe's bytes
  bool backupThere;
  KeepOriginal keep;
  std::vector<std::string> warnings;
};

// Lays out a fresh folder, then loads the tables and asks for the warnings under one hook, so a
// refusal is met whichever of the two makes the file call.
std::vector<std::string> WarningsOf(const Case& c) {
  // Comes before the writes, since the names below are relative and must land in this folder.
  TemporaryFolder folder(TemporaryFolder::Enter::kYes);
  WriteFileBytes("kor.exe", c.image);
  WriteFileBytes("WEAP.DB", "5192,HellFire\r\n");
  if (c.backupThere) {
    WriteFileBytes("kor.exe.orig", c.image);
    WriteFileBytes("WEAP.DB.orig", "5192,HellFire\r\n");
  }
  const Refusals r = c.refusals;
  FileCallHook hook{[r](const FileCall& call) {
                      // For an open, offset carries the open flags. The access mode has to be
                      // masked out and compared, because O_RDONLY is zero on POSIX and has no bit
                      // to test: O_RDWR | O_CREAT masks to O_RDWR and is refused, while a
                      // read-only open passes, so the game can still be viewed.
                      if (call.kind == FileCallKind::kOpen && call.file == "kor.exe" && (call.offset & O_ACCMODE) != O_RDONLY)
                        return FileCallFault{r.gameFile};
                      if (call.kind == FileCallKind::kAccess && call.file == "WEAP.DB") return FileCallFault{r.database};
                      if (call.kind == FileCallKind::kAccess && call.file == ".") return FileCallFault{r.folder};
                      return FileCallFault{};
                    },
                    {}};
  GameTables tables;
  FileCallHook* previous = SetFileCallHook(&hook);
  LoadTables(tables, GameFileAccess::kReadWriteLocked);
  const std::vector<std::string> warnings = SaveWarnings(tables, c.keep);
  // The hook is a local passed by pointer, so the previous one must be back in place before this
  // function returns.
  SetFileCallHook(previous);
  CloseGameImage(tables.image);
  return warnings;
}

TEST(SaveWarnings, NameWhatStandsInTheWayOfASave) {
  // Exactly the smallest size the warnings accept, with the DOS signature MZ over the first two
  // bytes. The cases below spoil one property at a time: the 5,000-byte prefix is too short, and
  // "x" + substr(1) keeps the length but loses the M.
  std::string game(237813, 'x');
  game = ImageWithSlots(game.replace(0, 2, "MZ"), DistinctLoadout());
  const std::string viewOnly = ": loadouts can be viewed and exported, not saved.";
  // Refusals read in the order game file, database, folder. Several refusals can fold into one
  // warning: three times EROFS names only the folder, and three times EACCES names the two files
  // but not the folder. {0, 0, EACCES} matters only while backups are wanted and not yet there.
  // Where two warnings are expected, their order counts too.
  const Case cases[] = {
      {"nothing in the way", {}, game, false, KeepOriginal::kYes, {}},
      {"a read-only file system", {EROFS, EROFS, EROFS}, game, false, KeepOriginal::kYes,
       {"This folder is read-only (Read-only file system)" + viewOnly}},
      {"the game file may not be written", {EACCES, 0, 0}, game, false, KeepOriginal::kYes,
       {"kor.exe may not be written (Permission denied)" + viewOnly}},
      {"nor the database", {EACCES, EACCES, EACCES}, game, false, KeepOriginal::kYes,
       {"kor.exe and WEAP.DB may not be written (Permission denied)" + viewOnly}},
      {"the database alone", {0, EACCES, 0}, game, false, KeepOriginal::kYes,
       {"WEAP.DB may not be written (Permission denied): weapon renames cannot be saved."}},
      {"no new file for the backups", {0, 0, EACCES}, game, false, KeepOriginal::kYes,
       {"This folder refuses new files (Permission denied), so kor.exe.orig and WEAP.DB.orig cannot be made: Q S "
        "cannot save, nor either exit a rename (koredit --no-backup saves without them)."}},
      {"the backups there already", {0, 0, EACCES}, game, true, KeepOriginal::kYes, {}},
      {"no backup wanted", {0, 0, EACCES}, game, false, KeepOriginal::kNo, {}},
      {"a game file of 5,000 bytes", {}, game.substr(0, 5000), false, KeepOriginal::kYes,
       {"kor.exe is not a DOS program of 237,813 bytes or more (it is 5,000 bytes): Q S asks before it writes "
        "into it."}},
      {"a game file that is no DOS program", {}, "x" + game.substr(1), false, KeepOriginal::kYes,
       {"kor.exe is not a DOS program of 237,813 bytes or more (it does not start as a DOS program does): Q S asks "
        "before it writes into it."}},
      {"another build's game file", {}, ImageWithSlots(game, AnotherBuildsRecords()), false, KeepOriginal::kYes,
       {std::string(kAnotherBuildsReason) + ": Q S asks before it writes into it."}},
      {"both", {0, EACCES, 0}, "", false, KeepOriginal::kYes,
       {"WEAP.DB may not be written (Permission denied): weapon renames cannot be saved.",
        "kor.exe is not a DOS program of 237,813 bytes or more (it is empty): Q S asks before it writes into it."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WarningsOf(c), c.warnings);
  }
}

// What another user left at the names koredit writes: their copies at the
// backups' names, where the originals are or will be; their second link of
// the game file, which Q S will refuse.
TEST(SaveWarnings, SayWhatAnotherUsersFilesAtTheNamesMean) {
  std::string game(237813, 'x');
  game = ImageWithSlots(game.replace(0, 2, "MZ"), DistinctLoadout());
  struct OwnerCase {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture and are handed the image instead. It
    // runs once kor.exe and WEAP.DB exist, which the hard link needs.
    void (*make)(const std::string& game);
    // Matched against the file named in an owner call; null leaves the real owners alone.
    const char* othersOwn;  // the name whose owner is another user's
    std::vector<std::string> warnings;
  };
  // The account list is turned down for its content alone, with no owner changed. In the link case
  // kor.exe stays the user's own and only the folder's owner differs.
  const OwnerCase cases[] = {
      {"the user's own copies at both backups' names",
       [](const std::string& g) {
         WriteFileBytes("kor.exe.orig", g);
         WriteFileBytes("WEAP.DB.orig", "5192,HellFire\r\n");
       },
       nullptr, {}},
      {"another user's copy at kor.exe.orig", [](const std::string& g) { WriteFileBytes("kor.exe.orig", g); },
       "kor.exe.orig",
       {"kor.exe.orig is not a backup: it is owned by uid 65533; the first save keeps the original as kor.exe.orig.1"}},
      {"and the original kept beside it",
       [](const std::string& g) {
         WriteFileBytes("kor.exe.orig", g);
         WriteFileBytes("kor.exe.orig.1", g);
       },
       "kor.exe.orig", {"kor.exe.orig is not a backup: it is owned by uid 65533; the original is kor.exe.orig.1"}},
      {"an account list at WEAP.DB.orig", [](const std::string&) { WriteFileBytes("WEAP.DB.orig", "root::0:0:x:/root:/bin/bash\n"); },
       nullptr,
       {"WEAP.DB.orig is not a backup: it does not read as a weapons database; the first save keeps the original as "
        "WEAP.DB.orig.1"}},
      {"a second link of the game file in another user's folder", [](const std::string&) { fs::create_hard_link("kor.exe", "copy.exe"); },
       "the game folder",
       {"kor.exe is a second link of a file (2 links) owned by " + FileOwner::OfProcess().Printable() +
        ", in a folder owned by uid 65533: koredit writes a file of several links only when it and its folder are "
        "owned by " + FileOwner::OfProcess().Printable() + ": Q S cannot save."}},
  };
  for (const OwnerCase& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef _WIN32
    if (c.othersOwn != nullptr) continue;  // another user is a SID there, named otherwise
#endif
    // Made anew on each pass, so copies and links from one case cannot reach the next.
    TemporaryFolder folder(TemporaryFolder::Enter::kYes);
    WriteFileBytes("kor.exe", game);
    WriteFileBytes("WEAP.DB", "5192,HellFire\r\n");
    c.make(game);
    const char* const others = c.othersOwn;
    FileCallHook hook{[others](const FileCall& call) {
                        FileCallFault fault;
                        // Only the reported owner is replaced, as really giving a file away
                        // normally takes root. The null test comes first so that the comparison
                        // never meets a null name.
                        if (others != nullptr && call.kind == FileCallKind::kOwner && call.file == others) fault.owner = "65533";
                        return fault;
                      },
                      {}};
    FileCallHook* previous = SetFileCallHook(&hook);
    GameTables tables;
    LoadTables(tables, GameFileAccess::kReadWriteLocked);
    // EXPECT rather than ASSERT: an ASSERT would return on failure and leave the hook pointing at
    // a dead local.
    EXPECT_EQ(SaveWarnings(tables, KeepOriginal::kYes), c.warnings);
    SetFileCallHook(previous);
    CloseGameImage(tables.image);
  }
}

// A folder holding only WEAP.DB: the game file koredit created says so.
TEST(SaveWarnings, AGameFileCreatedEmptyIsToldOf) {
  // No kor.exe is written here, so the read-write load creates it. The warning then differs from
  // the plain "it is empty" given for an empty file that was already there.
  TemporaryFolder folder(TemporaryFolder::Enter::kYes);
  WriteFileBytes("WEAP.DB", "5192,HellFire\r\n");
  GameTables tables;
  LoadTables(tables, GameFileAccess::kReadWriteLocked);
  EXPECT_EQ(SaveWarnings(tables, KeepOriginal::kYes),
            std::vector<std::string>{"kor.exe is not a DOS program of 237,813 bytes or more (it is empty: koredit "
                                     "created it, as the folder held no game file): Q S asks before it writes into it."});
  CloseGameImage(tables.image);
}

}  // namespace
}  // namespace koredit
