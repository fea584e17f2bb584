// Every path that writes the game folder, in one table that the fault, kill
// and power-loss tests all run, each failing the path its own way. For each
// path: how its folder is set up, how it is run (through the menu's exits
// and its W key, the verbs and the keeping of unsaved changes at a hang-up,
// never through the layers below them), the files it starts from and those it should
// leave, and the one check that a run stopped anywhere left every file old
// or new.
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/startup.h"
#include "fileio/system_calls.h"
#include "tests/file_faults.h"
#include "tests/temporary_folder.h"
#include "tests/writepaths/path_folder.h"

namespace koredit {

enum class PathKind { kQuitAndSave, kQuitAndAbort, kRestore, kImport, kExport, kWriteKey, kKeepUnsaved };

// Another user's link at the name a path writes, in a folder they may
// write: a symbolic link of theirs, or a second link of a file in a folder
// of theirs. Each row of the table comes with both: the path is refused,
// and no byte is written, through the link or anywhere; a keep of unsaved
// edits, which never writes over a name that is taken, passes it over and
// keeps them under the next free one (RefusedByForeignLink).
enum class ForeignLink : std::uint8_t { kNone, kSymbolic, kHard };

struct WritePath {
  const char* name;
  PathKind kind;
  // The edits made before an exit, W or a hang-up; the slots of the file
  // imported, of the game file a restore puts back the original of, or of
  // the older loadout file an export replaces (W's holds the game file's).
  void (*edit)(ProgramTables&) = nullptr;
  bool refuseNewFiles = false;  // no new file can be made in the folder: WEAP.DB is written over in place
  bool backupThere = false;     // a kor.exe.orig from an earlier save, which stays as it is
  bool loadoutThere = false;    // an older loadout file (or kept changes) that the path replaces
  bool noGameFile = false;      // no kor.exe: the path creates it
  bool linkedDatabase = false;  // WEAP.DB has a second name, so it is written over in place
  // Written over in place and longer than a sector: a disk that tears a
  // write between sectors may leave it part old, part new. The torn disks
  // are counted and shown, not held to the promise, which is for whole
  // writes.
  bool inPlaceMayTear = false;
  bool databaseBackupThere = false;  // a WEAP.DB.orig from an earlier save, which stays as it is
  // The file imported has a [Names] section: the import writes WEAP.DB
  // too, its original kept first.
  bool importNames = false;
  ForeignLink foreign = ForeignLink::kNone;
};

std::span<const WritePath> WritePaths();
// The name of path's that another user's link stands at, and the file it
// leads to; and whether this folder can hold that link (a symbolic one
// cannot be made in memory, nor on Windows without a privilege).
std::string ForeignLinkName(const WritePath& path);
inline constexpr char kLinkedFile[] = "elsewhere.secret";
bool CanPlant(const WritePath& path);
// Whether path, with another user's link at its name, is refused with
// nothing written: every path but a keep, which leaves the link and the
// file it leads to as they are and keeps the edits beside them.
bool RefusedByForeignLink(const WritePath& path);
void PrintTo(const WritePath& path, std::ostream* out);

bool IsExit(PathKind kind);
// Q S and --import write kor.exe's slot records at their places, not the
// whole file.
bool WritesRecords(PathKind kind);
// --export and W write a loadout file the user names.
bool WritesLoadoutFile(PathKind kind);

inline constexpr char kImportName[] = "import.txt";
inline constexpr char kLoadoutName[] = "loadout.txt";
inline constexpr char kDatabaseLink[] = "WEAP.LNK";
inline constexpr char kPathDate[] = "2026-12-23";

// The loadout file the path writes; "" for none. A keep beside an earlier
// file of kept edits, or another user's link, makes the next name, the
// earlier one left as it is.
std::string LoadoutFileOf(const WritePath& path);
// Whether the path writes WEAP.DB.
bool WritesDatabase(const WritePath& path);

// The names whose entries differ between the two, for a message: "" when
// none does.
std::string Differences(const FolderFiles& expected, const FolderFiles& actual);

// Where the drivers make their folders: in memory, as they make thousands
// and none of the program's flushes need reach a disk (the power-loss test
// records them instead).
inline constexpr TemporaryFolder::Place kPathFolders = TemporaryFolder::Place::kMemory;

// Makes the files path starts on in the current folder, which is empty.
void SetUpFolder(const WritePath& path);

// The tables as start-up loads them from the test folder, then edited: what
// an exit or a hang-up writes.
ProgramTables EditedTables(const WritePath& path);

struct PathResult {
  bool ended = true;  // false: an exit's save failed, and the program waits at the menu
  int status = 0;     // 0 when the path did its work; else the exit status (1 for a loadout not kept or not written)
  std::string out;    // what a verb printed
  // What a verb or an exit said on standard error, the line said at a
  // hang-up, the note W left at the menu.
  std::string err;
};

// The program an exit or a hang-up runs in, kept after the run so that its
// screens and tables may be looked at and the exit taken again.
struct RunningProgram {
  RunningProgram() = default;
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();

  WatchedTerminal terminal;
  Console console{terminal};
  ProgramTables tables;
};

// Whether a path that should be refused was: not done (a verb's or W's
// status not 0, an exit waiting at the menu after its failure).
inline bool Refused(const PathResult& r) { return !(r.ended && r.status == 0); }

// Runs path in the current folder, set up by SetUpFolder, with hook
// installed for the path's own calls: start-up and the edits go without it.
// A failed save's prompt is answered with the key that goes back to the
// menu. program, when given, is the program the path runs in.
PathResult RunWritePath(const WritePath& path, FileCallHook& hook, RunningProgram* program = nullptr);
// The exit of path taken in program (again), with hook installed, if any.
PathResult TakeExit(const WritePath& path, RunningProgram& program, FileCallHook* hook);

// What is wrong with the folder a run left once done, against the folder it
// started on: each file the path writes holds what it should, and nothing
// else changed.
std::vector<std::string> FaultsOfDoneRun(const WritePath& path, const FolderFiles& before, const FolderFiles& after);

// What is wrong with the program started in the current folder, which holds
// files, against the folders a path started on (before) and left (after):
// each slot must load as its old record or its new one, WEAP.DB as the old
// database or the new one, and the path's loadout file, where there is one,
// must read; else the program does not start, and says why.
std::vector<std::string> FaultsOfNextStart(const WritePath& path, const FolderFiles& before, const FolderFiles& after,
                                           const FolderFiles& files);

// What a way of failing may leave beyond old files and new ones.
struct StopLeeway {
  bool temporaryFiles = false;  // a temporary file of a file the path replaces, left by a kill or a power cut
  bool databaseCut = false;     // WEAP.DB or the loadout file written over in place: the new lines, then zero bytes to the old length
};

// Whether name is a temporary file koredit makes in place of one of files
// (its name does not say which).
bool IsTemporaryOfAny(const std::string& name, const std::set<std::string>& files);

// The old-or-new check of a path, from the folder it started on and the one
// it left once done. Each file is there as before or as after (or absent,
// if it was); kor.exe's slot records are all old or all new, whole, and no
// other byte of it changes; a backup being made is there before a record
// changes; Q S replaces WEAP.DB only once kor.exe is whole; and no file is
// left beside them.
class OldOrNew {
 public:
  OldOrNew(const WritePath& path, FolderFiles before, FolderFiles after);

  std::vector<std::string> Faults(const FolderFiles& now, const StopLeeway& leeway = {}) const;

  const FolderFiles& before() const { return before_; }
  const FolderFiles& after() const { return after_; }
  // The names either folder holds.
  const std::set<std::string>& known() const { return known_; }

 private:
  void RecordFaults(const std::string& now, std::vector<std::string>& faults) const;
  bool CutInPlace(const std::string& name, const std::string& now) const;

  WritePath path_;
  FolderFiles before_;
  FolderFiles after_;
  std::set<std::string> known_;
  std::set<std::string> replaced_;  // the files the path writes whole, through a temporary file
  std::string oldImage_;  // kor.exe before and after, at the longer one's length
  std::string newImage_;
  std::size_t oldImageSize_ = 0;
};

}  // namespace koredit
