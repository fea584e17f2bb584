#include "tests/writepaths/write_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sstream>

#include "app/main_menu.h"
#include "app/unsaved_loadout.h"
#include "cli/export.h"
#include "cli/import.h"
#include "cli/restore.h"
#include "fileio/failure_text.h"
#include "fileio/paths.h"
#include "fileio/replace_file.h"
#include "game/game_folder.h"
#include "loadout/defaults.h"
#include "loadoutfile/loadout_text.h"
#include "tests/app/save_faults.h"
#include "tests/cli/verb_run.h"
#include "tests/state_folder.h"

namespace koredit {
namespace {

// Leaves t.db as it was parsed, so a path with this edit differs from the set-up folder in its
// slots alone.
void EditSlotsOnly(ProgramTables& t) { EditSlots(t.slots); }

const WritePath kWritePaths[] = {
    {.name = "QuitAndSave", .kind = PathKind::kQuitAndSave, .edit = EditAndLengthen},
    {.name = "QuitAndSaveAfterABackup", .kind = PathKind::kQuitAndSave, .edit = EditAndLengthen, .backupThere = true},
    // No new file can be made beside WEAP.DB, so it is written over in place
    // (a save that needs a backup fails there; kept earlier, none is
    // needed, of kor.exe nor of WEAP.DB).
    {.name = "QuitAndSaveInPlaceShorter", .kind = PathKind::kQuitAndSave, .edit = EditAndShorten,
     .refuseNewFiles = true, .backupThere = true, .databaseBackupThere = true},
    {.name = "QuitAndSaveInPlaceLonger", .kind = PathKind::kQuitAndSave, .edit = EditAndLengthen,
     .refuseNewFiles = true, .backupThere = true, .databaseBackupThere = true},
    {.name = "QuitAndAbort", .kind = PathKind::kQuitAndAbort, .edit = EditAndShorten},
    {.name = "QuitAndAbortInPlaceShorter", .kind = PathKind::kQuitAndAbort, .edit = EditAndShorten, .refuseNewFiles = true,
     .databaseBackupThere = true},
    {.name = "QuitAndAbortInPlaceLonger", .kind = PathKind::kQuitAndAbort, .edit = EditAndLengthen, .refuseNewFiles = true,
     .databaseBackupThere = true},
    {.name = "QuitAndAbortWithALinkedDatabase", .kind = PathKind::kQuitAndAbort, .edit = EditAndShorten,
     .linkedDatabase = true},
    {.name = "Restore", .kind = PathKind::kRestore, .edit = EditSlotsOnly},
    // Both originals put back: the database renamed since its was kept.
    {.name = "RestoreWithTheDatabase", .kind = PathKind::kRestore, .edit = EditAndShorten, .databaseBackupThere = true},
    // The backup is put back as the game file, which is missing.
    {.name = "RestoreIntoAFolderWithoutAGameFile", .kind = PathKind::kRestore, .edit = EditSlotsOnly, .noGameFile = true},
    {.name = "Import", .kind = PathKind::kImport, .edit = EditSlotsOnly},
    // A file with a [Names] section: its names reach WEAP.DB through the
    // same save, its original kept first, once kor.exe's records are on disk.
    {.name = "ImportWithNames", .kind = PathKind::kImport, .edit = EditAndLengthen, .importNames = true},
    {.name = "ImportWithNamesAfterADatabaseBackup", .kind = PathKind::kImport, .edit = EditAndShorten,
     .databaseBackupThere = true, .importNames = true},
    // A game file made empty for the import takes it only with --force.
    {.name = "ImportIntoAFolderWithoutAGameFile", .kind = PathKind::kImport, .edit = EditSlotsOnly, .noGameFile = true},
    {.name = "ExportNew", .kind = PathKind::kExport},
    {.name = "ExportOverAnOlderFile", .kind = PathKind::kExport, .edit = EditSlotsOnly, .loadoutThere = true},
    // The export's folder refuses new files: the older file is written over
    // in place.
    {.name = "ExportOverAnOlderFileInPlace", .kind = PathKind::kExport, .edit = EditSlotsOnly, .refuseNewFiles = true,
     .loadoutThere = true, .inPlaceMayTear = true},
    // W at the menu writes the loadout as it stands, edits and all, with
    // the safety of --export.
    {.name = "WriteKeyNew", .kind = PathKind::kWriteKey, .edit = EditSlotsOnly},
    {.name = "WriteKeyOverAnOlderFile", .kind = PathKind::kWriteKey, .edit = EditSlotsOnly, .loadoutThere = true},
    {.name = "WriteKeyOverAnOlderFileInPlace", .kind = PathKind::kWriteKey, .edit = EditSlotsOnly, .refuseNewFiles = true,
     .loadoutThere = true, .inPlaceMayTear = true},
    {.name = "KeepUnsavedChanges", .kind = PathKind::kKeepUnsaved, .edit = EditSlotsOnly},
    // Renames kept too, in the file's [Names] section.
    {.name = "KeepUnsavedChangesAndRenames", .kind = PathKind::kKeepUnsaved, .edit = EditAndShorten},
    // Edits an earlier run kept are there: the keep takes the next name,
    // and the earlier file stays as it is at every step.
    {.name = "KeepUnsavedChangesBesideAnEarlierFile", .kind = PathKind::kKeepUnsaved, .edit = EditSlotsOnly,
     .loadoutThere = true},
};

// A backup an earlier run kept: a DOS program as long as the game file.
const std::string& EarlierBackup() {
  static const std::string kBackup = [] {
    std::string b = "MZ an earlier backup";
    b.resize(kGameImageLeastSize, '.');
    SlotTable slots = DistinctLoadout();
    slots[1] = LoadoutSlot{};
    return ImageWithSlots(b, slots);
  }();
  return kBackup;
}
constexpr char kEarlierDate[] = "2026-01-01";
constexpr char kKeptLead[] = "the unsaved ";
constexpr char kNotKept[] = " were not kept: ";

// The table's folders have no state folder of the user's to keep edits in:
// a path that cannot be made (under a file of the game folder), so that a
// keep the game folder refuses is not kept, and nothing reaches the state
// folder of whoever runs the tests.
class NoStateFolder {
 public:
  NoStateFolder() : state_(CurrentFolder().value_or("/") + "/README.DOC/state") {}

 private:
  ScopedStateFolder state_;
};

// LoadDefaults fills both tables at once; only the names are wanted here.
HelicopterNames Names() {
  HelicopterNames names;
  DefaultTable defaults;
  LoadDefaults(names, defaults);
  return names;
}

bool WritesDatabaseInPlace(const WritePath& p) { return p.refuseNewFiles || p.linkedDatabase; }

#ifdef _WIN32
constexpr char kOtherUser[] = "S-1-5-21-1000-2000-3000-1001";
#else
constexpr char kOtherUser[] = "65533";
#endif

// The hook of a path with another user's link: inner, with the owner of
// the link (or of the folder) answered as that user's.
FileCallHook OwnersOf(const WritePath& path, FileCallHook inner) {
  // Whose the link, or the folder, is: another user's.
  const std::string name = path.foreign == ForeignLink::kSymbolic ? ForeignLinkName(path) : "the game folder";
  return FileCallHook{[inner, name](const FileCall& c) {
                        FileCallFault fault = inner.before ? inner.before(c) : FileCallFault{};
                        if (c.kind == FileCallKind::kOwner && c.file == name && fault.error == 0) fault.owner = kOtherUser;
                        return fault;
                      },
                      [inner](const FileCall& c) {
                        if (inner.after) inner.after(c);
                      }};
}

// hook as the path's folder sees it: where no new file may be made, every
// mkstemp fails with EACCES before hook sees it; where another user's link
// is at its name, that user owns it.
FileCallHook InFolderOf(const WritePath& path, FileCallHook* hook) {
  if (path.foreign != ForeignLink::kNone) {
    WritePath plain = path;
    plain.foreign = ForeignLink::kNone;
    return OwnersOf(path, InFolderOf(plain, hook));
  }
  if (!path.refuseNewFiles) return hook != nullptr ? *hook : FileCallHook{};
  return FileCallHook{[hook](const FileCall& c) {
                        if (c.kind == FileCallKind::kMkstemp) return FileCallFault{EACCES};
                        return hook != nullptr && hook->before ? hook->before(c) : FileCallFault{};
                      },
                      [hook](const FileCall& c) {
                        if (c.kind != FileCallKind::kMkstemp && hook != nullptr && hook->after) hook->after(c);
                      }};
}

PathResult KeepUnsaved(RunningProgram& s, const std::string& date, FileCallHook* hook, const WritePath& path) {
  FileCallHook used = InFolderOf(path, hook);
  std::string said;
  {
    ScopedFileCallHook hooked(used);
    said = KeepUnsavedLoadout(s.tables, date);
  }
  PathResult r;
  r.status = said.rfind(kKeptLead, 0) == 0 && said.find(kNotKept) == std::string::npos ? 0 : 1;
  r.err = said;
  return r;
}

// W at the menu, the loadout file's name typed over the one offered: what
// it left on the screen is what the path said.
PathResult WriteKey(RunningProgram& s, FileCallHook* hook, const WritePath& path) {
  s.tables.today = [] { return std::string(kPathDate); };
  s.terminal.Keys({'W', key::kCtrlY});
  s.terminal.Type(kLoadoutName);
  s.terminal.Keys({key::kEnter});
  FileCallHook used = InFolderOf(path, hook);
  {
    ScopedFileCallHook hooked(used);
    try {
      RunMainMenu(s.console, s.tables);
    } catch (const ScriptExhausted&) {
    }
  }
  PathResult r;
  r.status = 1;
  for (int row = 1; row <= 25; ++row) {
    std::string note = RowText(s.terminal.lastShown, row);
    note.erase(note.find_last_not_of(' ') + 1);
    if (note.rfind("The loadout is in ", 0) == 0) r.status = 0;
    if (note.rfind("The loadout is in ", 0) == 0 || note.rfind("Nothing written: ", 0) == 0) r.err = note;
  }
  return r;
}

// Null means there is no such file, which the checks must tell apart from a file that is there and
// empty. The pointer lasts as long as the entry in files.
const std::string* Find(const FolderFiles& files, const std::string& name) {
  const auto found = files.find(name);
  return found == files.end() ? nullptr : &found->second;
}

// Slots count from 1. Both images must reach the record, since compare throws std::out_of_range
// for a position past the end; that is why callers pad shorter images with zeros first.
bool SameRecord(const std::string& a, const std::string& b, int slot) {
  const auto at = static_cast<std::size_t>(SlotPosition(slot));
  return a.compare(at, kSlotRecordSize, b, at, kSlotRecordSize) == 0;
}

}  // namespace

std::span<const WritePath> WritePaths() {
  // Each row, then each with another user's link of each kind at its name.
  static const std::vector<WritePath> kAll = [] {
    static std::vector<std::string> names;
    names.reserve(std::size(kWritePaths) * 2);
    std::vector<WritePath> all(std::begin(kWritePaths), std::end(kWritePaths));
    for (const WritePath& row : kWritePaths) {
      for (const auto& [kind, suffix] :
           {std::pair{ForeignLink::kSymbolic, "ThroughAnotherUsersLink"}, std::pair{ForeignLink::kHard, "IntoAnotherUsersSecondLink"}}) {
        WritePath variant = row;
        variant.foreign = kind;
        names.push_back(std::string(row.name) + suffix);
        variant.name = names.back().c_str();
        all.push_back(variant);
      }
    }
    return all;
  }();
  return kAll;
}

std::string ForeignLinkName(const WritePath& path) {
  switch (path.kind) {
    case PathKind::kQuitAndAbort: return "WEAP.DB";
    case PathKind::kRestore: return path.databaseBackupThere ? "WEAP.DB" : "kor.exe";
    case PathKind::kExport:
    case PathKind::kWriteKey: return kLoadoutName;
    case PathKind::kKeepUnsaved: return UnsavedLoadoutName("kor.exe");
    default: return "kor.exe";
  }
}

bool RefusedByForeignLink(const WritePath& path) {
  return path.foreign != ForeignLink::kNone && path.kind != PathKind::kKeepUnsaved;
}

bool CanPlant(const WritePath& path) {
  if (path.foreign != ForeignLink::kSymbolic) return true;
  PathFolder folder;
  return SymlinkPathFile(kLinkedFile, "a-link");
}


// GoogleTest finds this by argument-dependent lookup and shows the path's name in messages in
// place of the raw bytes of the struct.
void PrintTo(const WritePath& path, std::ostream* out) { *out << path.name; }

bool IsExit(PathKind kind) { return kind == PathKind::kQuitAndSave || kind == PathKind::kQuitAndAbort; }

// The kinds whose kor.exe is judged record by record. A restore changes kor.exe too, but is held
// to the whole old file or the whole new one.
bool WritesRecords(PathKind kind) { return kind == PathKind::kQuitAndSave || kind == PathKind::kImport; }

bool WritesLoadoutFile(PathKind kind) { return kind == PathKind::kExport || kind == PathKind::kWriteKey; }

std::string LoadoutFileOf(const WritePath& path) {
  if (path.kind == PathKind::kKeepUnsaved)
    return UnsavedLoadoutName("kor.exe", path.loadoutThere || path.foreign != ForeignLink::kNone ? 1 : 0);
  return WritesLoadoutFile(path.kind) ? kLoadoutName : "";
}

bool WritesDatabase(const WritePath& path) { return IsExit(path.kind) || path.importNames; }

// Empty when the two agree. With a=1, b=2 expected and b=3, c found, it says "a is missing; b
// differs; c is there too; ".
std::string Differences(const FolderFiles& expected, const FolderFiles& actual) {
  std::string said;
  for (const auto& [name, bytes] : expected) {
    const std::string* now = Find(actual, name);
    if (now == nullptr) said += name + " is missing; ";
    if (now != nullptr && *now != bytes) said += name + " differs; ";
  }
  for (const auto& [name, bytes] : actual) {
    if (expected.count(name) == 0) said += name + " is there too; ";
  }
  return said;
}

// The set-up and the checks both call this, so they agree on what was edited. It starts from fresh
// slots, while RunWritePath edits the slots StartUp has read: an edit must give the same slots
// from either start, or the expected files will not match.
ProgramTables EditedTables(const WritePath& path) {
  ProgramTables t;
  ParseWeaponDb(kTestDatabase, t.db);
  if (path.edit != nullptr) path.edit(t);
  return t;
}

// The body runs before the members are destroyed, so tables still holds the image to be closed.
RunningProgram::~RunningProgram() { CloseGameImage(tables.image); }

void SetUpFolder(const WritePath& path) {
  const std::string image = TestImage();
  PutPathFile("kor.exe", image);
  PutPathFile("WEAP.DB", kTestDatabase);
  PutPathFile("README.DOC", kTestReadme);
  if (path.noGameFile) RemovePathFile("kor.exe");
  if (path.linkedDatabase) LinkPathFile("WEAP.DB", kDatabaseLink);
  const ProgramTables edited = EditedTables(path);
  if (path.backupThere) PutPathFile(kTestBackupName, EarlierBackup());
  if (path.databaseBackupThere) PutPathFile(kTestDatabaseBackupName, kTestDatabase);
  if (path.kind == PathKind::kRestore && path.databaseBackupThere) PutPathFile("WEAP.DB", FormatWeaponDb(edited.db));
  switch (path.kind) {
    case PathKind::kRestore: {
      PutPathFile(kTestBackupName, image);
      if (path.noGameFile) break;
      std::string changed = ImageWithSlots(image, edited.slots);
      changed[1000] = static_cast<char>(changed[1000] ^ 0x40);
      PutPathFile("kor.exe", changed);
      break;
    }
    case PathKind::kImport: {
      WeaponDb db{};
      ParseWeaponDb(kTestDatabase, db);
      const NamedWeapons names = ChangedWeaponNamesOf(db, edited.db);
      PutPathFile(kImportName, WriteLoadoutText(edited.slots, edited.db, Names(), "kor.exe", kPathDate, WeaponsBy::kNumber,
                                                LoadoutTextParts{nullptr, path.importNames ? &names : nullptr}));
      break;
    }
    case PathKind::kExport:
      if (path.loadoutThere)
        PutPathFile(kLoadoutName, WriteLoadoutText(edited.slots, edited.db, Names(), "kor.exe", kEarlierDate));
      break;
    case PathKind::kWriteKey:
      // Written earlier from the game file, before the edits W writes.
      if (path.loadoutThere)
        PutPathFile(kLoadoutName, WriteLoadoutText(SlotTableOfImage(image), edited.db, Names(), "kor.exe", kEarlierDate));
      break;
    case PathKind::kKeepUnsaved:
      // One kept at an earlier hang-up, of a slot changed then.
      if (path.loadoutThere) {
        const NoStateFolder noState;
        RunningProgram earlier;
        StartUp(earlier.console, earlier.tables);
        earlier.tables.slots[1] = LoadoutSlot{4576, 1, 1};
        WritePath plain = path;
        plain.foreign = ForeignLink::kNone;
        KeepUnsaved(earlier, kEarlierDate, nullptr, plain);
      }
      break;
    default:
      break;
  }
  if (path.foreign == ForeignLink::kNone) return;
  // Another user's link at the name, to a file of the same bytes (or, for a
  // name not there, of its kind); the file lies beside the game's, so that
  // the drivers read it with them.
  const std::string name = ForeignLinkName(path);
  const FolderFiles now = ReadFolderFiles();
  std::string bytes;
  if (const auto there = now.find(name); there != now.end()) {
    bytes = there->second;
  } else if (name == "kor.exe") {
    bytes = image;
  } else {
    bytes = WriteLoadoutText(SlotTableOfImage(image), edited.db, Names(), "kor.exe", kEarlierDate);
  }
  if (now.count(name) != 0) RemovePathFile(name);
  PutPathFile(kLinkedFile, bytes);
  if (path.foreign == ForeignLink::kHard) {
    LinkPathFile(kLinkedFile, name);
  } else if (!SymlinkPathFile(kLinkedFile, name)) {
    ADD_FAILURE() << "no symbolic link can be made here: the path is to be skipped (CanPlant)";
  }
}

// The keys are queued before the menu starts, and the menu is left by an exception: ProgramExit
// carries the status and message, and ScriptExhausted means that the keys ran out with the menu
// still waiting.
PathResult TakeExit(const WritePath& path, RunningProgram& s, FileCallHook* hook) {
  if (path.kind == PathKind::kQuitAndSave) {
    s.terminal.Keys({'Q', 'S'});
  } else {
    s.terminal.Keys({key::kEsc, 'Q'});
  }
  s.terminal.Keys({' '});  // after a failed save: back to the menu
  // Declared before hooked, so it is destroyed after it and is there for as long as the hook is
  // installed.
  FileCallHook used = InFolderOf(path, hook);
  ScopedFileCallHook hooked(used);
  try {
    RunMainMenu(s.console, s.tables);
  } catch (const ProgramExit& e) {
    PathResult r;
    r.status = e.status;
    r.err = e.message;
    return r;
  } catch (const ScriptExhausted&) {
  }
  // The program did not end, so there is no exit status; -1 with ended false marks that.
  PathResult waiting;
  waiting.ended = false;
  waiting.status = -1;
  return waiting;
}

PathResult RunWritePath(const WritePath& path, FileCallHook& hook, RunningProgram* program) {
  const NoStateFolder noState;
  if (IsExit(path.kind) || path.kind == PathKind::kKeepUnsaved || path.kind == PathKind::kWriteKey) {
    std::optional<RunningProgram> own;
    if (program == nullptr) own.emplace();
    RunningProgram& s = program != nullptr ? *program : *own;
    {
      // Whose the link is holds from the start, when the game file is opened.
      FileCallHook owners = OwnersOf(path, FileCallHook{});
      std::optional<ScopedFileCallHook> hooked;
      if (path.foreign != ForeignLink::kNone) hooked.emplace(owners);
      StartUp(s.console, s.tables);
    }
    if (path.edit != nullptr) path.edit(s.tables);
    if (path.kind == PathKind::kWriteKey) return WriteKey(s, &hook, path);
    return IsExit(path.kind) ? TakeExit(path, s, &hook) : KeepUnsaved(s, kPathDate, &hook, path);
  }
  FileCallHook used = InFolderOf(path, &hook);
  ScopedFileCallHook hooked(used);
  const VerbOutput o = RunVerbInto([&](std::ostream& out, std::ostream& err) {
    std::istringstream in;
    switch (path.kind) {
      case PathKind::kRestore: return RunRestore(DoubtfulBackup::kRefuse, out, err);
      case PathKind::kImport:
        return RunImport({kImportName, kImportName}, DryRun::kNo, KeepOriginal::kYes, path.noGameFile ? Force::kYes : Force::kNo,
                         in, out, err);
      default: return RunExport({kLoadoutName, kLoadoutName}, kPathDate, out, err);
    }
  });
  return {.status = o.status, .out = o.out, .err = o.err};
}

std::vector<std::string> FaultsOfDoneRun(const WritePath& path, const FolderFiles& before, const FolderFiles& after) {
  // Refused through another user's link: nothing written, anywhere.
  if (RefusedByForeignLink(path)) {
    if (after == before) return {};
    return {"a path refused through another user's link wrote: " + Differences(before, after)};
  }
  const std::string image = TestImage();
  const ProgramTables edited = EditedTables(path);
  FolderFiles expected = before;
  if (!path.backupThere && !path.noGameFile && WritesRecords(path.kind)) expected[kTestBackupName] = image;
  // Both exits rename weapons here, as does an import with names, so
  // WEAP.DB's original is kept first.
  if (WritesDatabase(path) && !path.databaseBackupThere) expected[kTestDatabaseBackupName] = kTestDatabase;
  switch (path.kind) {
    case PathKind::kQuitAndSave:
      expected["kor.exe"] = ImageWithSlots(image, edited.slots);
      expected["WEAP.DB"] = FormatWeaponDb(edited.db);
      break;
    case PathKind::kQuitAndAbort: expected["WEAP.DB"] = FormatWeaponDb(edited.db); break;
    case PathKind::kRestore:
      expected["kor.exe"] = image;
      if (path.databaseBackupThere) expected["WEAP.DB"] = kTestDatabase;
      break;
    case PathKind::kImport:
      // A game file made empty has no bytes but the records written.
      expected["kor.exe"] = ImageWithSlots(path.noGameFile ? std::string(kGameImageLeastSize, '\0') : image, edited.slots);
      if (path.importNames) expected["WEAP.DB"] = FormatWeaponDb(edited.db);
      break;
    case PathKind::kExport: {
      WeaponDb db{};
      ParseWeaponDb(kTestDatabase, db);
      expected[kLoadoutName] = WriteLoadoutText(SlotTableOfImage(image), db, Names(), "kor.exe", kPathDate);
      break;
    }
    case PathKind::kWriteKey:
      expected[kLoadoutName] = WriteLoadoutText(edited.slots, edited.db, Names(), "kor.exe", kPathDate);
      break;
    case PathKind::kKeepUnsaved: break;  // below
  }
  // Written in place, WEAP.DB's other name holds the new bytes too.
  if (path.linkedDatabase) expected[kDatabaseLink] = expected["WEAP.DB"];

  std::vector<std::string> faults;
  // Every record changes, so that a record old or new tells how far the
  // path got.
  if (WritesRecords(path.kind)) {
    const std::string old = path.noGameFile ? std::string(kGameImageLeastSize, '\0') : image;
    for (int i = 1; i <= kSlotCount; ++i) {
      if (SameRecord(old, expected["kor.exe"], i)) faults.push_back("the path leaves slot " + std::to_string(i) + " as it was");
    }
  }
  if (path.kind == PathKind::kKeepUnsaved) {
    // The kept file must read as the edited slots (every one is changed),
    // and the names as renamed.
    const std::string kept = LoadoutFileOf(path);
    if (const std::string* bytes = Find(after, kept)) {
      expected[kept] = *bytes;
      const LoadoutTextReading reading = ReadLoadoutText(*bytes, Names(), WeaponDb{});
      WeaponDb read{};
      ParseWeaponDb(kTestDatabase, read);
      if (!reading.slots) {
        faults.push_back(kept + " does not read");
      } else {
        for (int i = 1; i <= kSlotCount; ++i) {
          if ((*reading.slots)[static_cast<std::size_t>(i)] != AllFieldsOf(edited.slots[static_cast<std::size_t>(i)]))
            faults.push_back(kept + " has slot " + std::to_string(i) + " other than edited");
        }
        if (reading.weaponNames != ChangedWeaponNamesOf(read, edited.db)) faults.push_back(kept + " names weapons other than renamed");
      }
    } else {
      faults.push_back(kept + " is not there");
    }
  }
  for (const auto& [name, bytes] : expected) {
    const std::string* made = Find(after, name);
    if (made == nullptr) {
      faults.push_back(name + " is not there");
    } else if (*made != bytes) {
      faults.push_back(name + " is not what the path should leave");
    }
  }
  for (const auto& [name, bytes] : after) {
    if (expected.count(name) == 0) faults.push_back("a file left behind: " + name);
  }
  return faults;
}

std::vector<std::string> FaultsOfNextStart(const WritePath& path, const FolderFiles& before, const FolderFiles& after,
                                           const FolderFiles& files) {
  const auto database = [](const FolderFiles& folder) -> std::optional<WeaponDb> {
    const std::string* bytes = Find(folder, "WEAP.DB");
    WeaponDb db{};
    if (bytes == nullptr || ParseWeaponDb(*bytes, db)) return std::nullopt;
    return db;
  };
  std::vector<std::string> faults;
  GameTables t;
  try {
    LoadTables(t, GameFileAccess::kReadWriteLocked);
    const std::string* oldImage = Find(before, "kor.exe");
    const std::string* newImage = Find(after, "kor.exe");
    const SlotTable oldSlots = SlotTableOfImage(oldImage != nullptr ? *oldImage : std::string());
    const SlotTable newSlots = newImage != nullptr ? SlotTableOfImage(*newImage) : oldSlots;
    for (int i = 1; i <= kSlotCount; ++i) {
      const LoadoutSlot& s = t.slots[static_cast<std::size_t>(i)];
      if (s != oldSlots[static_cast<std::size_t>(i)] && s != newSlots[static_cast<std::size_t>(i)])
        faults.push_back("slot " + std::to_string(i) + " loaded as neither record");
    }
    if (t.db != database(before) && t.db != database(after)) faults.push_back("WEAP.DB loaded as neither database");
  } catch (const FileError& e) {
    faults.push_back("the program does not start: " + FailureMessage(e));
  } catch (const DbFormatError& e) {
    faults.push_back("the program does not start: " + std::string(e.what()));
  }
  CloseGameImage(t.image);
  const std::string loadout = LoadoutFileOf(path);
  if (const std::string* bytes = loadout.empty() ? nullptr : Find(files, loadout)) {
    if (!ReadLoadoutText(*bytes, Names(), WeaponDb{}).slots) faults.push_back(loadout + " does not read");
  }
  return faults;
}

// A path that replaces no file has no use for a temporary one, so none is excused there.
bool IsTemporaryOfAny(const std::string& name, const std::set<std::string>& files) {
  return !files.empty() && IsTemporaryFileName(name);
}

OldOrNew::OldOrNew(const WritePath& path, FolderFiles before, FolderFiles after)
    : path_(path), before_(std::move(before)), after_(std::move(after)) {
  // The loops read the members, as the parameters have been moved from.
  for (const auto& [name, bytes] : before_) known_.insert(name);
  for (const auto& [name, bytes] : after_) {
    known_.insert(name);
    const std::string* old = Find(before_, name);
    // A file counts as replaced when it is new or its bytes differ. A kor.exe that gets records is
    // left out, being written in place without a temporary file. If a save changes kor.exe and
    // WEAP.DB and adds kor.exe.orig, replaced_ gets the last two.
    if ((old == nullptr || *old != bytes) && !(name == "kor.exe" && WritesRecords(path_.kind))) replaced_.insert(name);
  }
  const std::string* old = Find(before_, "kor.exe");
  const std::string* made = Find(after_, "kor.exe");
  oldImage_ = old != nullptr ? *old : std::string();
  // Must be taken before the padding below, or the length the file really had is lost;
  // RecordFaults needs it as the lower limit.
  oldImageSize_ = oldImage_.size();
  newImage_ = made != nullptr ? *made : oldImage_;
  const std::size_t size = std::max(oldImage_.size(), newImage_.size());
  // Equal lengths let RecordFaults compare all three images at the same positions.
  oldImage_.resize(size, '\0');
  newImage_.resize(size, '\0');
}

// Written in place: the new lines, then zero bytes (which the reader skips)
// over the rest of the old file, until it is cut.
bool OldOrNew::CutInPlace(const std::string& name, const std::string& now) const {
  const bool database = WritesDatabaseInPlace(path_) && (name == "WEAP.DB" || name == kDatabaseLink);
  const bool loadout = WritesLoadoutFile(path_.kind) && path_.refuseNewFiles && name == kLoadoutName;
  if (!database && !loadout) return false;
  const std::string* old = Find(before_, name);
  const std::string* made = Find(after_, name);
  return old != nullptr && made != nullptr && now.size() == old->size() && now.size() > made->size() &&
         now.compare(0, made->size(), *made) == 0 && now.find_first_not_of('\0', made->size()) == std::string::npos;
}

// The records may lengthen a short file, which reads as zero bytes past its
// end: the three are compared at the longest length.
void OldOrNew::RecordFaults(const std::string& onDisk, std::vector<std::string>& faults) const {
  // oldImage_ is padded by now, so its size is the greater of the old and new lengths, and any
  // length from the old one up to that is accepted. For a game file that was missing, the range
  // starts at 0.
  if (onDisk.size() < oldImageSize_ || onDisk.size() > oldImage_.size()) {
    faults.push_back("kor.exe has " + std::to_string(onDisk.size()) + " bytes, not " + std::to_string(oldImageSize_));
    return;
  }
  std::string now = onDisk;
  now.resize(oldImage_.size(), '\0');
  int oldOnly = 0;
  int newOnly = 0;
  std::size_t from = 0;
  // Each turn checks the gap before a record, then the record; the extra turn checks the tail
  // after the last one. With 20-byte records at 100 and 150, the first turn compares bytes 0 to 99
  // and the second 120 to 149. This needs SlotPosition to rise with the slot number.
  for (int i = 1; i <= kSlotCount + 1; ++i) {
    const std::size_t to = i <= kSlotCount ? static_cast<std::size_t>(SlotPosition(i)) : oldImage_.size();
    if (now.compare(from, to - from, oldImage_, from, to - from) != 0) {
      faults.push_back("kor.exe changed outside its slot records");
      return;
    }
    if (i > kSlotCount) break;
    const bool old = SameRecord(now, oldImage_, i);
    const bool made = SameRecord(now, newImage_, i);
    if (!old && !made) faults.push_back("slot " + std::to_string(i) + " is neither its old record nor its new one");
    // A record that is the same in both images counts on neither side. With 12 records only new
    // and 28 only old, the fault reads "12 slot records new, 28 old".
    if (old && !made) ++oldOnly;
    if (made && !old) ++newOnly;
    from = to + kSlotRecordSize;
  }
  // The slot area goes out in one write.
  if (oldOnly > 0 && newOnly > 0)
    faults.push_back(std::to_string(newOnly) + " slot records new, " + std::to_string(oldOnly) + " old");
}

std::vector<std::string> OldOrNew::Faults(const FolderFiles& now, const StopLeeway& leeway) const {
  std::vector<std::string> faults;
  for (const auto& [name, bytes] : now) {
    if (known_.count(name) == 0 && !(leeway.temporaryFiles && IsTemporaryOfAny(name, replaced_)))
      faults.push_back("a file left behind: " + name);
  }
  for (const std::string& name : known_) {
    const std::string* here = Find(now, name);
    const std::string* old = Find(before_, name);
    const std::string* made = Find(after_, name);
    if (here == nullptr) {
      if (old != nullptr) faults.push_back(name + " is gone");
    } else if (name == "kor.exe" && WritesRecords(path_.kind)) {
      RecordFaults(*here, faults);
    } else if (!((old != nullptr && *here == *old) || (made != nullptr && *here == *made) ||
                 (leeway.databaseCut && CutInPlace(name, *here)))) {
      faults.push_back(name + " is neither the old file nor the new one");
    }
  }
  // The original is kept before the first record of it changes; WEAP.DB is
  // replaced once the records are on disk.
  const std::string* image = Find(now, "kor.exe");
  const std::string* oldImage = Find(before_, "kor.exe");
  const bool recordsChanged = image != nullptr && *image != (oldImage != nullptr ? *oldImage : std::string());
  const bool backupMade = Find(before_, kTestBackupName) == nullptr && Find(after_, kTestBackupName) != nullptr;
  if (backupMade && recordsChanged && Find(now, kTestBackupName) == nullptr)
    faults.push_back("slot records written, and no kor.exe.orig");
  const std::string* database = Find(now, "WEAP.DB");
  // And WEAP.DB's before it is replaced or written over.
  const bool databaseBackupMade =
      Find(before_, kTestDatabaseBackupName) == nullptr && Find(after_, kTestDatabaseBackupName) != nullptr;
  if (databaseBackupMade && database != nullptr && *database != *Find(before_, "WEAP.DB") &&
      Find(now, kTestDatabaseBackupName) == nullptr)
    faults.push_back("WEAP.DB written, and no WEAP.DB.orig");
  if (WritesRecords(path_.kind) && database != nullptr && *database != *Find(before_, "WEAP.DB") &&
      (image == nullptr || *image != *Find(after_, "kor.exe")))
    faults.push_back("WEAP.DB replaced before kor.exe's records were all on disk");
  return faults;
}

}  // namespace koredit
