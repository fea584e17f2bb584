/*
 * Finds what the run changed and has not saved by comparing the tables in memory with the copies
 * of what is on disk, writes just that as a loadout text, and words the outcome for standard
 * error, the break screen and the menu. KeepEdits does the writing and KeptLine makes a sentence
 * of its result; UnsavedSlotKeeper puts a once-only latch around the two. After a save,
 * RemoveKeptEditsSaved asks the opposite question: which kept files hold nothing the disk lacks.
 */
#include "app/unsaved_loadout.h"

#include <algorithm>

#include "base/text.h"
#include "ending/system_words.h"
#include "fileio/failure_text.h"
#include "game/game_files.h"
#include "game/loadout_files.h"
#include "loadout/slot_edits.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {
namespace {

// A path as a shell takes it: as it is when it holds nothing the shell
// reads otherwise, else quoted.
std::string ShellWord(const std::string& path) {
  // An empty path is not plain: unquoted, it would vanish from the command and the next argument
  // would take its place. Bytes from 0x80 up pass, so an accented UTF-8 name is not quoted for
  // that alone; a blank, a quote or a $ brings the quotes on.
  const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           std::string_view("_@%+=:,./-\\").find(c) != std::string_view::npos || byte >= 0x80;
  });
  if (plain) return path;
#ifdef _WIN32
  return '"' + path + '"';
#else
  std::string quoted = "'";
  // Within single quotes only the single quote itself ends the text, so each one closes the
  // quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

// The path of a kept file as it may be named from the folder koredit was
// started in.
std::string PathForUser(const ProgramTables& t, const KeptEdits& kept) {
  return KeptEditsPathFrom(t.folderAsGiven, kept);
}

// The slots whose records are not on disk: what a save of the run has
// written is not kept again.
SlotSelection UnsavedSlots(const ProgramTables& t) {
  SlotSelection chosen{};
  // Slots are numbered from 1, so entry 0 is never chosen. With slotsOnDisk unset no slot is
  // chosen at all.
  for (int i = 1; i <= kSlotCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    chosen[k] = t.slotsOnDisk && (*t.slotsOnDisk)[k] != t.slots[k];
  }
  return chosen;
}

// The outcome of one keep. Readers go by file: when it is set, refused only adds a remark; when it
// is not, failure is the reason shown.
struct Kept {
  std::optional<KeptEdits> file;
  std::string refused;  // why the game folder did not take them, when they went to the state folder
  std::string failure;  // why they could not be kept: the game folder's refusal, and the state folder's failure
};

Kept KeepEdits(const ProgramTables& t, const std::string& date) {
  const KeepReport report = KeepEditsFile(t.files, KeptEditsText(t, date));
  Kept kept;
  kept.file = report.kept;
  if (report.gameFolderRefused) kept.refused = FailureMessage(*report.gameFolderRefused);
  if (report.failure) {
    kept.failure = FailureMessage(*report.failure);
    // Both reasons are given only when they differ, so that one and the same failure is not told
    // twice.
    if (!kept.refused.empty() && kept.refused != kept.failure)
      kept.failure = kept.refused + ", nor in the state folder: " + kept.failure;
  }
  return kept;
}

// "slot changes", "renames", "slot changes and renames".
std::string WhatIsUnsaved(int slots, int renames) {
  // Tested first, so 0 slots and 0 renames also read "slot changes".
  if (renames == 0) return "slot changes";
  return slots == 0 ? "renames" : "slot changes and renames";
}

std::string KeptLine(const ProgramTables& t, const Kept& kept, int slots, int renames) {
  const std::string what = "the unsaved " + WhatIsUnsaved(slots, renames);
  if (!kept.file) return what + " were not kept: " + kept.failure;
  std::string line = what + " are in " + PrintableName(PathForUser(t, *kept.file));
  if (!kept.refused.empty()) line += " (the game folder refused them: " + kept.refused + ")";
  return line + "; apply them with: " + ImportCommand(t, *kept.file);
}

}  // namespace

int UnsavedSlotCount(const ProgramTables& t) {
  // Before the records are read there is nothing to compare with, and the count is 0 rather than
  // an error.
  return t.slotsOnDisk ? static_cast<int>(DiffSlotTables(*t.slotsOnDisk, t.slots).size()) : 0;
}

int UnsavedRenameCount(const ProgramTables& t) { return ChangedWeaponNames(t.databaseOnDisk, t.db); }

bool HasUnsavedEdits(const ProgramTables& t) { return UnsavedSlotCount(t) > 0 || UnsavedRenameCount(t) > 0; }

std::string EditsWords(int slots, int renames) {
  std::string words;
  if (slots > 0) words = Counted(slots, "slot change", "slot changes");
  // The joining word depends on whether the slots put anything there: 0 and 2 give "2 renames", 3
  // and 1 give "3 slot changes and 1 rename", 0 and 0 an empty text.
  if (renames > 0) words += (words.empty() ? "" : " and ") + Counted(renames, "rename", "renames");
  return words;
}

std::string KeptEditsText(const ProgramTables& t, const std::string& date) {
  // The whole tables go to the writer, and these two selections, passed by pointer, limit what it
  // writes. They must stay alive until it returns.
  const SlotSelection slots = UnsavedSlots(t);
  const NamedWeapons names = ChangedWeaponNamesOf(t.databaseOnDisk, t.db);
  return WriteLoadoutText(t.slots, t.db, t.names, t.files.image, date, WeaponsBy::kNumber, LoadoutTextParts{&slots, &names});
}

std::string ImportCommand(const ProgramTables& t, const KeptEdits& kept) {
  const std::string path = PathForUser(t, kept);
  // Quoting works on the raw path and comes first; the finished words are escaped for the terminal
  // only at the end.
  std::string arguments = ShellWord(path);
  if (!t.folderAsGiven.empty()) arguments += " " + ShellWord(t.folderAsGiven);
  return HowToApply(PrintableName(path), PrintableName(arguments));
}

std::string KeepUnsavedLoadout(const ProgramTables& t, const std::string& date) {
  // Neither checks that there is something to keep nor remembers an earlier call;
  // UnsavedSlotKeeper::Keep adds both.
  return KeptLine(t, KeepEdits(t, date), UnsavedSlotCount(t), UnsavedRenameCount(t));
}

std::string UnsavedSlotKeeper::Outlook() const {
  // Once a keep was tried, the promise about Ctrl+C would be false, as Keep does not write a
  // second time.
  if (done_) return {};
  const int slots = UnsavedSlotCount(tables_);
  const int renames = UnsavedRenameCount(tables_);
  if (slots == 0 && renames == 0) return {};
  return "Ctrl+C keeps your " + EditsWords(slots, renames) + " in " + PrintableName(NextKeptEditsPath(tables_.files)) +
         ".";
}

bool UnsavedSlotKeeper::HasWorkToKeep() const { return !done_ && HasUnsavedEdits(tables_); }

const std::string& UnsavedSlotKeeper::Keep() {
  if (done_) return said_;
  const int slots = UnsavedSlotCount(tables_);
  const int renames = UnsavedRenameCount(tables_);
  // Leaves done_ unset, so a call made before there are edits does not use up the one keep.
  if (slots == 0 && renames == 0) return said_;
  // Set before the write, so a keep that fails is not tried again: later callers get the same
  // words about the failure.
  done_ = true;
  const Kept kept = KeepEdits(tables_, date_);
  said_ = KeptLine(tables_, kept, slots, renames);
  const std::string yours = "Your " + EditsWords(slots, renames);
  // Verb and pronoun follow the sum of both counts: 1 slot and 0 renames take "is" and "it", 1 and
  // 1 take "are" and "them".
  const bool one = slots + renames == 1;
  if (kept.file) {
    screen_ = yours + (one ? " is" : " are") + " kept in " + PrintableName(PathForUser(tables_, *kept.file)) +
              "; apply " + (one ? "it" : "them") + " with: " + ImportCommand(tables_, *kept.file);
  } else {
    screen_ = yours + " could not be kept: " + kept.failure + ".";
  }
  return said_;
}

// Returns the break screen's wording instead of the line from Keep. Both are set by the same keep,
// so a break after an earlier keep still tells where the edits went; the text is empty when there
// was nothing to keep.
std::string UnsavedSlotKeeper::KeepForBreak() {
  Keep();
  return screen_;
}

std::string UnsavedLoadoutNote(const ProgramTables& t) {
  if (t.keptEdits.empty()) return {};
  std::vector<std::string> names;
  for (const KeptEdits& kept : t.keptEdits) names.push_back(PrintableName(kept.path));
  const std::string list = ListedInWords(names);
  // The list runs from the oldest to the newest, so back() is the newest file, and the command
  // shown applies that one alone.
  const std::string apply = ImportCommand(t, t.keptEdits.back());
  if (t.keptEdits.size() == 1) return "Unsaved edits are in " + list + ": " + OfferOfKept("L loads them", apply);
  return "Unsaved edits are in " + list + " (the newest last): " + OfferOfKept("L loads the newest", apply);
}

void RemoveKeptEditsSaved(ProgramTables& t) {
  if (!t.slotsOnDisk) return;
  const SlotTable onDisk = *t.slotsOnDisk;
  const auto saved = [&](std::string_view bytes) {
    // The file is read and compared against the database as it is on disk, not t.db: a rename that
    // exists only in memory must not make its kept file look saved.
    return EditsStandIn(ReadLoadoutText(bytes, t.names, t.databaseOnDisk), onDisk, t.databaseOnDisk);
  };
  for (const KeptEdits& removed : RemoveKeptEditsOnDisk(t.files, t.keptEdits, saved)) {
    t.keptEditsRemoved.push_back(removed.path);
    // The entry goes from the list too, matched by path, so that the list does not go on naming a
    // file just removed.
    std::erase_if(t.keptEdits, [&](const KeptEdits& k) { return k.path == removed.path; });
  }
}

}  // namespace koredit
