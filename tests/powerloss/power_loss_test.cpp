// Every path that writes the game folder, run once on a recorded disk; then
// for every point at which the power may go, and every way the work not yet
// flushed may have reached the disk (all of them, or a fixed sample where
// there are too many), the disk is built and checked: WEAP.DB is the old
// file or the new one; each slot record of kor.exe is old or new and no
// other byte of it changed; a backup is absent or the whole original; a
// restored game file is the old one or the backup's; a loadout file is
// absent, the old one or the new one; nothing is lost once the path has
// returned; and the program started on that disk loads what it holds.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/unsaved_loadout.h"
#include "cli/export.h"
#include "cli/import.h"
#include "cli/restore.h"
#include "fileio/failure_text.h"
#include "fileio/replace_file.h"
#include "game/game_folder.h"
#include "loadout/defaults.h"
#include "loadoutfile/loadout_text.h"
#include "tests/app/save_faults.h"
#include "tests/cli/verb_run.h"
#include "tests/powerloss/simulated_disk.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

constexpr char kLoadoutName[] = "loadout.txt";
constexpr char kImportName[] = "import.txt";
constexpr char kDate[] = "2026-12-23";
// Outcomes of one cut built all where there are at most this many, else
// this many drawn.
constexpr std::size_t kAllOutcomesUpTo = 512;
constexpr std::size_t kSampledOutcomes = 300;

// kKeepUnsaved: the slot changes kept in a loadout file as a hang-up ends the run.
enum class Path { kQuitAndSave, kQuitAndAbort, kRestore, kImport, kExport, kKeepUnsaved };

struct PowerLossCase {
  const char* name;
  Path path;
  void (*edit)(ProgramTables&);  // the edits before the exit, or the slots of the file imported
  bool refuseNewFiles = false;   // no new file can be made beside WEAP.DB: it is written in place
  bool backupThere = false;      // kor.exe.orig from an earlier save
  bool loadoutThere = false;     // an older loadout file that the path replaces
  bool noGameFile = false;       // no kor.exe: the path creates it
  bool linkedDatabase = false;   // WEAP.DB has a second name, so it is written in place
  // Written in place and longer than a sector: a disk that tears a write
  // between sectors may leave it part old, part new. The torn disks are
  // counted and shown, not held to the promise, which is for whole writes.
  bool inPlaceMayTear = false;
};

constexpr char kDatabaseLink[] = "WEAP.LNK";

bool WritesDatabaseInPlace(const PowerLossCase& c) { return c.refuseNewFiles || c.linkedDatabase; }

void PrintTo(const PowerLossCase& c, std::ostream* out) { *out << c.name; }

HelicopterNames Names() {
  HelicopterNames names;
  DefaultTable defaults;
  LoadDefaults(names, defaults);
  return names;
}

ProgramTables Edited(const PowerLossCase& c) {
  ProgramTables t;
  EXPECT_FALSE(ParseWeaponDb(kTestDatabase, t.db).has_value());
  if (c.edit != nullptr) c.edit(t);
  return t;
}

// Starts the program in the current folder, makes edit, and keeps the slot
// changes as a hang-up does (with hook installed, if any); returns what the
// program would say.
std::string KeepUnsaved(void (*edit)(ProgramTables&), const std::string& date, FileCallHook* hook) {
  ScriptedTerminal terminal;
  Console console(terminal);
  ProgramTables t;
  StartUp(console, t);
  if (edit != nullptr) edit(t);
  std::string said;
  {
    FileCallHook none;
    ScopedFileCallHook hooked(hook != nullptr ? *hook : none);
    said = KeepUnsavedLoadout(t, date);
  }
  CloseGameImage(t.image);
  return said;
}

std::string LoadoutFileOf(Path path) { return path == Path::kKeepUnsaved ? UnsavedLoadoutName("kor.exe") : kLoadoutName; }

// The game folder a path starts on.
void Prepare(const PowerLossCase& c, const fs::path& root) {
  const std::string image = TestImage();
  WriteGameFolder(root, image);
  if (c.noGameFile) fs::remove(root / "kor.exe");
  if (c.linkedDatabase) fs::create_hard_link(root / "WEAP.DB", root / kDatabaseLink);
  const ProgramTables edited = Edited(c);
  if (c.backupThere || c.path == Path::kRestore) WriteFileBytes(root / kTestBackupName, image);
  if (c.path == Path::kRestore && !c.noGameFile) {
    std::string changed = ImageWithSlots(image, edited.slots);
    changed[1000] = static_cast<char>(changed[1000] ^ 0x40);
    WriteFileBytes(root / "kor.exe", changed);
  }
  if (c.path == Path::kImport)
    WriteFileBytes(root / kImportName, WriteLoadoutText(edited.slots, edited.db, Names(), "kor.exe", kDate));
  if (c.loadoutThere && c.path == Path::kExport)
    WriteFileBytes(root / kLoadoutName, WriteLoadoutText(edited.slots, edited.db, Names(), "kor.exe", "2026-01-01"));
  // One kept at an earlier hang-up, of the slots as they are on disk.
  if (c.loadoutThere && c.path == Path::kKeepUnsaved) {
    EXPECT_EQ(KeepUnsaved(nullptr, "2026-01-01", nullptr).rfind("the unsaved slot changes are in ", 0), 0u);
  }
}

// What the path must have left once it has returned.
std::map<std::string, std::string> Written(const PowerLossCase& c) {
  const std::string image = TestImage();
  const ProgramTables edited = Edited(c);
  std::map<std::string, std::string> files;
  const bool makesBackup = !c.backupThere && !c.noGameFile && (c.path == Path::kQuitAndSave || c.path == Path::kImport);
  if (makesBackup) files[kTestBackupName] = image;
  switch (c.path) {
    case Path::kQuitAndSave:
      files["kor.exe"] = ImageWithSlots(image, edited.slots);
      files["WEAP.DB"] = FormatWeaponDb(edited.db);
      break;
    case Path::kQuitAndAbort: files["WEAP.DB"] = FormatWeaponDb(edited.db); break;
    case Path::kRestore: files["kor.exe"] = image; break;
    case Path::kImport:
      // A game file made empty has no bytes but the records written.
      files["kor.exe"] = ImageWithSlots(c.noGameFile ? std::string(kGameImageLeastSize, '\0') : image, edited.slots);
      break;
    case Path::kExport: {
      WeaponDb db{};
      ParseWeaponDb(kTestDatabase, db);
      files[kLoadoutName] = WriteLoadoutText(SlotTableOfImage(image), db, Names(), "kor.exe", kDate);
      break;
    }
    case Path::kKeepUnsaved: break;  // the file must read as the edited slots
  }
  // Written in place, WEAP.DB's other name holds the new bytes too.
  if (c.linkedDatabase) files[kDatabaseLink] = files["WEAP.DB"];
  return files;
}

VerbOutput RunPath(const PowerLossCase& c, FileCallHook& hook) {
  switch (c.path) {
    case Path::kQuitAndSave: return {RunExitUnder(Exit::kQuitAndSave, c.edit, hook), {}, {}};
    case Path::kQuitAndAbort: return {RunExitUnder(Exit::kQuitAndAbort, c.edit, hook), {}, {}};
    case Path::kKeepUnsaved: {
      const std::string said = KeepUnsaved(c.edit, kDate, &hook);
      return {said.rfind("the unsaved slot changes are in ", 0) == 0 ? 0 : 1, {}, said};
    }
    default: break;
  }
  ScopedFileCallHook hooked(hook);
  return RunVerbInto([&](std::ostream& out, std::ostream& err) {
    std::istringstream in;
    switch (c.path) {
      case Path::kRestore: return RunRestore(out, err);
      case Path::kImport: {
        // A game file made empty for the import takes it only with --force.
        const Force force = c.noGameFile ? Force::kYes : Force::kNo;
        return RunImport({kImportName, kImportName}, DryRun::kNo, KeepOriginal::kYes, force, in, out, err);
      }
      default: return RunExport({kLoadoutName, kLoadoutName}, kDate, out, err);
    }
  });
}

const DiskFile* Find(const DiskState& disk, const std::string& name) {
  const auto found = disk.find(name);
  return found == disk.end() ? nullptr : &found->second;
}

bool SameRecord(const std::string& a, const std::string& b, int slot) {
  const auto at = static_cast<std::size_t>(SlotPosition(slot));
  return a.compare(at, kSlotRecordSize, b, at, kSlotRecordSize) == 0;
}

// A file a step of a save made and had not yet renamed.
bool IsTemporary(const std::string& name, const DiskState&) { return IsTemporaryFileName(name); }

// The checks of one path on the disks a cut may leave.
class DiskChecks {
 public:
  DiskChecks(const PowerLossCase& c, DiskState before, DiskState after)
      : case_(c), before_(std::move(before)), after_(std::move(after)) {
    for (const auto& [name, file] : after_) known_[name] = file;
    for (const auto& [name, file] : before_) known_[name] = file;
    dbBefore_ = DatabaseOf(before_);
    dbAfter_ = DatabaseOf(after_);
    if (const DiskFile* made = Find(after_, "kor.exe")) {
      const std::size_t size = std::max(OldImage().size(), made->bytes.size());
      oldImageAtFullLength_ = OldImage();
      oldImageAtFullLength_.resize(size, '\0');
      newImageAtFullLength_ = made->bytes;
      newImageAtFullLength_.resize(size, '\0');
    }
  }

  // What is wrong with disk; nothing when it is sound.
  std::vector<std::string> Faults(const DiskState& disk) const {
    std::vector<std::string> faults;
    for (const auto& [name, file] : disk) {
      if (known_.count(name) == 0 && !IsTemporary(name, known_)) faults.push_back("a file left behind: " + name);
    }
    for (const auto& [name, file] : known_) {
      const DiskFile* now = Find(disk, name);
      const DiskFile* old = Find(before_, name);
      const DiskFile* made = Find(after_, name);
      const bool byRecord = name == "kor.exe" && (case_.path == Path::kQuitAndSave || case_.path == Path::kImport);
      if (byRecord && now != nullptr) {
        RecordFaults(now->bytes, faults);
      } else if ((((name == "WEAP.DB" || name == kDatabaseLink) && WritesDatabaseInPlace(case_)) ||
                  (name == kLoadoutName && case_.path == Path::kExport && case_.refuseNewFiles)) &&
                 now != nullptr && PaddedNew(name == kDatabaseLink ? "WEAP.DB" : name, now->bytes)) {
        // Written in place: the new lines, then zero bytes (which the reader
        // skips) over the rest of the old file, until it is cut.
      } else if (now == nullptr ? old != nullptr
                                : !((old != nullptr && now->bytes == old->bytes) || (made != nullptr && now->bytes == made->bytes))) {
        faults.push_back(name + (now == nullptr ? " is gone" : " is neither the old file nor the new one"));
      }
    }
    // The original is kept before the first record of it changes; WEAP.DB
    // is replaced once the records are on disk.
    const DiskFile* image = Find(disk, "kor.exe");
    const bool recordsChanged = image != nullptr && image->bytes != OldImage();
    const bool backupMade = Find(before_, kTestBackupName) == nullptr && Find(after_, kTestBackupName) != nullptr;
    if (backupMade && recordsChanged && Find(disk, kTestBackupName) == nullptr)
      faults.push_back("slot records written, and no kor.exe.orig");
    const DiskFile* database = Find(disk, "WEAP.DB");
    if (case_.path == Path::kQuitAndSave && database != nullptr && database->bytes != Find(before_, "WEAP.DB")->bytes &&
        (image == nullptr || image->bytes != Find(after_, "kor.exe")->bytes))
      faults.push_back("WEAP.DB replaced before kor.exe's records were all on disk");
    if (faults.empty()) LoadFaults(disk, faults);
    return faults;
  }

  // After the path returned, a cut loses nothing.
  std::vector<std::string> LostAfterReturn(const DiskState& disk) const {
    std::vector<std::string> faults;
    for (const auto& [name, file] : after_) {
      const DiskFile* now = Find(disk, name);
      if (now == nullptr || now->bytes != file.bytes) faults.push_back(name + " is not what the path wrote");
    }
    return faults;
  }

  // Shows disk in the folder where the program is started on it, writing
  // only what differs from the disk shown before.
  void Show(const DiskState& disk) const {
    // The program started there may have made a file (a game file it found
    // missing) or removed one (a temporary file left behind).
    const std::set<std::string> present = NamesIn(checkFolder_.path());
    for (auto it = shown_.begin(); it != shown_.end();) it = present.count(it->first) != 0 ? std::next(it) : shown_.erase(it);
    for (const std::string& name : present) {
      if (disk.count(name) != 0) continue;
      fs::remove(checkFolder_.path() / name);
      shown_.erase(name);
    }
    for (const auto& [name, file] : disk) {
      const fs::path path = checkFolder_.path() / name;
      DiskFile* there = shown_.count(name) != 0 ? &shown_[name] : nullptr;
      if (there != nullptr && there->bytes.size() == file.bytes.size()) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << path;
        for (std::size_t at = 0; at < file.bytes.size(); at += 4096) {
          const std::size_t n = std::min<std::size_t>(4096, file.bytes.size() - at);
          if (there->bytes.compare(at, n, file.bytes, at, n) == 0) continue;
          EXPECT_EQ(::pwrite(fd, file.bytes.data() + at, n, static_cast<off_t>(at)), static_cast<ssize_t>(n));
        }
        ::close(fd);
      } else {
        fs::remove(path);
        WriteFileBytes(path, file.bytes);
      }
      shown_[name] = file;
    }
  }

 private:
  static std::optional<WeaponDb> DatabaseOf(const DiskState& disk) {
    const DiskFile* f = Find(disk, "WEAP.DB");
    if (f == nullptr) return std::nullopt;
    WeaponDb db{};
    if (ParseWeaponDb(f->bytes, db)) return std::nullopt;
    return db;
  }

  bool PaddedNew(const std::string& name, const std::string& bytes) const {
    const std::string& made = Find(after_, name)->bytes;
    return bytes.size() == Find(before_, name)->bytes.size() && bytes.size() > made.size() &&
           bytes.compare(0, made.size(), made) == 0 && bytes.find_first_not_of('\0', made.size()) == std::string::npos;
  }

  // The game file at the start; "" when there was none.
  const std::string& OldImage() const {
    static const std::string kNone;
    const DiskFile* f = Find(before_, "kor.exe");
    return f != nullptr ? f->bytes : kNone;
  }

  void RecordFaults(const std::string& onDisk, std::vector<std::string>& faults) const {
    // The records may lengthen a short file, which reads as zero bytes past
    // its end: the three are compared at the longest length.
    const std::string& old = oldImageAtFullLength_;
    const std::string& made = newImageAtFullLength_;
    if (onDisk.size() < OldImage().size() || onDisk.size() > old.size()) {
      faults.push_back("kor.exe has " + std::to_string(onDisk.size()) + " bytes, not " + std::to_string(OldImage().size()));
      return;
    }
    const std::string* padded = &onDisk;
    if (onDisk.size() < old.size()) {
      padded_.assign(onDisk);
      padded_.resize(old.size(), '\0');
      padded = &padded_;
    }
    const std::string& now = *padded;
    std::size_t from = 0;
    for (int i = 1; i <= kSlotCount + 1; ++i) {
      const std::size_t to = i <= kSlotCount ? static_cast<std::size_t>(SlotPosition(i)) : old.size();
      if (now.compare(from, to - from, old, from, to - from) != 0) {
        faults.push_back("kor.exe changed outside its slot records");
        return;
      }
      if (i > kSlotCount) break;
      if (!SameRecord(now, old, i) && !SameRecord(now, made, i))
        faults.push_back("slot " + std::to_string(i) + " is neither its old record nor its new one");
      from = to + kSlotRecordSize;
    }
  }

  // The program started on the disk loads what it holds, or says clearly
  // why it cannot.
  void LoadFaults(const DiskState& disk, std::vector<std::string>& faults) const {
    Show(disk);
    const fs::path previous = fs::current_path();
    fs::current_path(checkFolder_.path());
    GameTables t;
    try {
      LoadTables(t, GameFileAccess::kReadWriteLocked);
      const SlotTable oldSlots = SlotTableOfImage(OldImage());
      const DiskFile* made = Find(after_, "kor.exe");
      const SlotTable newSlots = SlotTableOfImage(made != nullptr ? made->bytes : OldImage());
      for (int i = 1; i <= kSlotCount; ++i) {
        const LoadoutSlot& s = t.slots[static_cast<std::size_t>(i)];
        if (s != oldSlots[static_cast<std::size_t>(i)] && s != newSlots[static_cast<std::size_t>(i)])
          faults.push_back("slot " + std::to_string(i) + " loaded as neither record");
      }
      if (t.db != dbBefore_ && t.db != dbAfter_) faults.push_back("WEAP.DB loaded as neither database");
    } catch (const FileError& e) {
      faults.push_back("the program does not start: " + FailureMessage(e));
    } catch (const DbFormatError& e) {
      faults.push_back("the program does not start: " + std::string(e.what()));
    }
    CloseGameImage(t.image);
    const std::string loadoutName = LoadoutFileOf(case_.path);
    if (const DiskFile* loadout = Find(disk, loadoutName)) {
      const LoadoutTextReading r = ReadLoadoutText(loadout->bytes, Names(), WeaponDb{});
      if (!r.slots) faults.push_back(loadoutName + " does not read");
    }
    fs::current_path(previous);
  }

  const PowerLossCase& case_;
  DiskState before_;
  DiskState after_;
  DiskState known_;  // every file either holds, as the path left it where it wrote it
  std::optional<WeaponDb> dbBefore_;
  std::optional<WeaponDb> dbAfter_;
  std::string oldImageAtFullLength_;  // kor.exe before and after, at the longer one's length
  std::string newImageAtFullLength_;
  mutable std::string padded_;
  TemporaryFolder checkFolder_;
  mutable DiskState shown_;
};

std::string PointName(const DiskRecording& r, std::size_t point) {
  return point == 0 ? "before the first change" : "after change " + std::to_string(point - 1) + " " + r.changes()[point - 1].call;
}

std::uint32_t SeedOf(const std::string& name, std::size_t point) {
  std::uint32_t h = 2166136261u;
  for (const char ch : name) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
  return h + static_cast<std::uint32_t>(point);
}

// Each write whole, as a file system stores a write of one call; or each
// write torn between the disk's 512-byte sectors, as a disk may store it.
constexpr std::size_t kWholeWrites = 0;
constexpr std::size_t kSectorSize = 512;

// Runs path c on a recorded disk (its writes torn at tearAt, if not 0) and
// checks the disks every cut may leave.
void CheckEveryCut(const PowerLossCase& c, std::size_t tearAt) {
  const fs::path previous = fs::current_path();
  TemporaryFolder folder(TemporaryFolder::Enter::kYes);
  Prepare(c, folder.path());
  const DiskState before = ReadDisk(folder.path());
  DiskRecording recording(folder.path());
  recording.tearAt = tearAt;
  if (c.refuseNewFiles) {
    recording.before = [](const FileCall& call) {
      return call.kind == FileCallKind::kMkstemp ? FileCallFault{EACCES} : FileCallFault{};
    };
  }
  const VerbOutput run = RunPath(c, recording.hook());
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(recording.unfollowed().empty()) << "a call the simulated disk cannot follow: " << recording.unfollowed().front();
  const DiskState after = ReadDisk(folder.path());
  for (const auto& [name, bytes] : Written(c)) {
    ASSERT_EQ(after.count(name), 1u) << name;
    ASSERT_EQ(after.at(name).bytes, bytes) << name << " is not what the path should write";
  }
  if (c.path == Path::kKeepUnsaved) {
    ASSERT_EQ(after.count(LoadoutFileOf(c.path)), 1u);
    const LoadoutTextReading kept = ReadLoadoutText(after.at(LoadoutFileOf(c.path)).bytes, Names(), WeaponDb{});
    ASSERT_TRUE(kept.slots.has_value());
    const ProgramTables edited = Edited(c);
    for (int i = 1; i <= kSlotCount; ++i) ASSERT_EQ((*kept.slots)[static_cast<std::size_t>(i)], AllFieldsOf(edited.slots[static_cast<std::size_t>(i)])) << i;
  }
  // The recording replays to the disk the run left.
  const std::size_t end = recording.changes().size();
  ASSERT_EQ(recording.DiskAt(end, recording.PendingAt(end)), after);
  fs::current_path(previous);

  DiskChecks checks(c, before, after);
  std::map<std::string, std::vector<std::string>> verdicts;  // by the disk's bytes
  std::size_t outcomes = 0;
  std::size_t broken = 0;
  std::vector<std::string> shown;
  DiskState disk;
  const std::vector<std::size_t> points = recording.CrashPoints();
  for (const std::size_t point : points) {
    for (const auto& kept : OutcomesAt(recording, point, kAllOutcomesUpTo, kSampledOutcomes, SeedOf(c.name, point))) {
      ++outcomes;
      recording.DiskAt(point, kept, disk);
      std::string key;
      for (const auto& [name, file] : disk) key += name + "\n" + std::to_string(std::hash<std::string>{}(file.bytes)) + "\n";
      auto verdict = verdicts.find(key);
      if (verdict == verdicts.end()) verdict = verdicts.emplace(key, checks.Faults(disk)).first;
      std::vector<std::string> faults = verdict->second;
      if (point == end) {
        for (std::string& f : checks.LostAfterReturn(disk)) faults.push_back("after the path returned: " + f);
      }
      if (faults.empty()) continue;
      ++broken;
      if (shown.size() < 5) {
        std::string keptText;
        for (const std::size_t i : kept) keptText += " " + std::to_string(i);
        shown.push_back("cut " + PointName(recording, point) + ", kept [" + keptText + " ]: " + faults.front());
      }
    }
  }
  std::printf("power loss, %-36s %-13s %3zu crash points %6zu disks %6zu distinct %zu broken\n", c.name,
              tearAt == 0 ? "whole writes" : "torn sectors", points.size(), outcomes, verdicts.size(), broken);
  if (tearAt != kWholeWrites && c.inPlaceMayTear) return;
  EXPECT_EQ(broken, 0u);
  for (const std::string& f : shown) ADD_FAILURE() << f;
}

class PowerLoss : public ::testing::TestWithParam<PowerLossCase> {};

TEST_P(PowerLoss, EveryCutLeavesADiskTheProgramReadsRight) {
  {
    SCOPED_TRACE("each write whole");
    CheckEveryCut(GetParam(), kWholeWrites);
  }
  SCOPED_TRACE("writes torn between sectors");
  CheckEveryCut(GetParam(), kSectorSize);
}

void EditSlotsOnly(ProgramTables& t) { EditSlots(t.slots); }

const PowerLossCase kCases[] = {
    {"QuitAndSave", Path::kQuitAndSave, EditAndLengthen},
    {"QuitAndSaveAfterABackup", Path::kQuitAndSave, EditAndShorten, false, true},
    {"QuitAndSaveInPlace", Path::kQuitAndSave, EditAndShorten, true, true},
    {"QuitAndAbort", Path::kQuitAndAbort, EditAndShorten},
    {"QuitAndAbortInPlaceShorter", Path::kQuitAndAbort, EditAndShorten, true},
    {"QuitAndAbortInPlaceLonger", Path::kQuitAndAbort, EditAndLengthen, true},
    {"QuitAndAbortWithALinkedDatabase", Path::kQuitAndAbort, EditAndShorten, false, false, false, false, true},
    {"Restore", Path::kRestore, EditSlotsOnly},
    {"Import", Path::kImport, EditSlotsOnly},
    {"ImportIntoAFolderWithoutAGameFile", Path::kImport, EditSlotsOnly, false, false, false, true},
    {"ExportNew", Path::kExport, nullptr},
    {"ExportOverAnOlderFile", Path::kExport, EditSlotsOnly, false, false, true},
    {"ExportOverAnOlderFileInPlace", Path::kExport, EditSlotsOnly, true, false, true, false, false, true},
    {"RestoreIntoAFolderWithoutAGameFile", Path::kRestore, EditSlotsOnly, false, false, false, true},
    {"KeepUnsavedChanges", Path::kKeepUnsaved, EditSlotsOnly},
    {"KeepUnsavedChangesOverAnEarlierFile", Path::kKeepUnsaved, EditSlotsOnly, false, false, true},
};

INSTANTIATE_TEST_SUITE_P(WritePaths, PowerLoss, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PowerLossCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace koredit
