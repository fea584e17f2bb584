#include "app/unsaved_loadout.h"

#include "base/text.h"
#include "ending/system_words.h"
#include "fileio/failure_text.h"
#include "game/game_files.h"
#include "game/loadout_files.h"
#include "loadout/slot_edits.h"
#include "loadoutfile/loadout_text.h"

namespace koredit {
namespace {

std::string ImportCommand(const std::string& name) { return HowToApply(PrintableName(name)); }

// Keeps the loadout; the reason when it could not be kept, else empty.
std::string KeepLoadoutFile(const ProgramTables& t, const std::string& date) {
  const LoadoutWriteReport report =
      WriteUnsavedLoadoutFile(t.files, WriteLoadoutText(t.slots, t.db, t.names, t.files.image, date));
  if (report.outcome == LoadoutWrite::kNotKept)
    return PrintableName(UnsavedLoadoutName(t.files.image)) + " is there and is not a file koredit kept";
  if (report.outcome == LoadoutWrite::kFailed) return FailureMessage(*report.failure);
  return {};
}

std::string KeptLine(const std::string& name, const std::string& failure) {
  if (!failure.empty()) return "the unsaved slot changes were not kept: " + failure;
  return "the unsaved slot changes are in " + PrintableName(name) + "; apply them with: " + ImportCommand(name);
}

// "Your 3 slot changes", "Your 1 slot change".
std::string YourChanges(int count) {
  return "Your " + std::to_string(count) + (count == 1 ? " slot change" : " slot changes");
}

}  // namespace

bool HasUnsavedSlotChanges(const ProgramTables& t) { return t.slotsOnDisk && *t.slotsOnDisk != t.slots; }

int UnsavedSlotCount(const ProgramTables& t) {
  return t.slotsOnDisk ? static_cast<int>(DiffSlotTables(*t.slotsOnDisk, t.slots).size()) : 0;
}

std::string KeepUnsavedLoadout(const ProgramTables& t, const std::string& date) {
  return KeptLine(UnsavedLoadoutName(t.files.image), KeepLoadoutFile(t, date));
}

std::string UnsavedSlotKeeper::Outlook() const {
  if (done_ || !HasUnsavedSlotChanges(tables_)) return {};
  const int count = UnsavedSlotCount(tables_);
  return "Ctrl+C keeps your " + std::to_string(count) + (count == 1 ? " slot change" : " slot changes") + " in " +
         PrintableName(UnsavedLoadoutName(tables_.files.image)) + ".";
}

const std::string& UnsavedSlotKeeper::Keep() {
  if (done_ || !HasUnsavedSlotChanges(tables_)) return said_;
  done_ = true;
  const int count = UnsavedSlotCount(tables_);
  const std::string name = UnsavedLoadoutName(tables_.files.image);
  const std::string failure = KeepLoadoutFile(tables_, date_);
  said_ = KeptLine(name, failure);
  screen_ = failure.empty() ? YourChanges(count) + (count == 1 ? " is" : " are") + " kept in " + PrintableName(name) + "."
                            : YourChanges(count) + " could not be kept: " + failure + ".";
  return said_;
}

std::string UnsavedSlotKeeper::KeepForBreak() {
  Keep();
  return screen_;
}

std::string UnsavedLoadoutNote(const GameFiles& files) {
  if (!UnsavedLoadoutThere(files)) return {};
  const std::string name = UnsavedLoadoutName(files.image);
  return "Unsaved edits are in " + PrintableName(name) + ": " + ImportCommand(name);
}

}  // namespace koredit
