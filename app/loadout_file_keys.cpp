/*
 * Carries out W and L from the typed name to the words shown afterwards. W builds its text once,
 * tries to write it, and tries again with leave to replace only after the player agrees. L leaves
 * the slot and weapon tables alone until the file has parsed, then puts weapon names in at once
 * but hands the slot changes back. The caller has to commit those, as the main menu does with
 * CommitSlotChanges, or they are lost.
 */
#include "app/loadout_file_keys.h"

#include <algorithm>
#include <optional>

#include "base/cp437.h"
#include "base/text.h"
#include "fileio/failure_text.h"
#include "game/loadout_files.h"
#include "loadoutfile/loadout_text.h"
#include "loadoutfile/slot_lines.h"
#include "tui/keyboard.h"
#include "tui/line_input.h"
#include "tui/shown_parts.h"

namespace koredit {
namespace {

// Asks on row whether a file that is not a loadout file is to be replaced.
bool ReplaceAsked(Console& console, int row, const std::string& name) {
  // The row is blanked because the name field stood on it, and a shorter question would leave the
  // field's tail behind.
  KeptText asked(console, [row](Screen& s) {
    MoveCursor(s, row, 1);
    WriteText(s, std::string(kScreenCols, ' '));
    MoveCursor(s, row, 1);
  });
  asked.Write(name + " exists and is not a loadout file: Y=replace, anything else keeps it");
  return AsciiUpper(ReadMenuChar(console)) == 'Y';
}

// "3 slots changed from Apache 1 on", "2 weapons renamed", both, or none.
std::string LoadedWords(const ProgramTables& t, const SlotChanges& changes, std::size_t renamed) {
  std::string words;
  if (!changes.empty())
    words = Counted(changes.size(), "slot", "slots") + " changed from " + SlotLabel(t.names, changes.front().slot) + " on";
  if (renamed > 0) words += (words.empty() ? "" : " and ") + Counted(renamed, "weapon", "weapons") + " renamed";
  return words;
}

}  // namespace

// The field takes code page 437 characters, as every typed line does; the
// file's name is their UTF-8. A name that is not plain ASCII starts the
// field empty rather than shown as something else.
std::optional<std::string> AskLoadoutFileName(Console& console, int row, std::string_view question, std::string start) {
  KeptText asked(console, [row](Screen& s) {
    MoveCursor(s, row, 1);
    WriteText(s, std::string(kScreenCols, ' '));
    MoveCursor(s, row, 1);
  });
  asked.Write(question);
  // start is UTF-8 while the field holds one byte a character, so a two-byte letter such as é
  // would show as two others. Without the cast, a signed char of 0x80 or more would be negative
  // and never pass the test.
  if (std::any_of(start.begin(), start.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    start.clear();
  std::optional<std::string> typed = EditTypedLine(console, start);
  // Esc gives nullopt, while a field of spaces ends as an empty name once its trailing blanks are
  // cut; callers answer only the second with a note.
  if (!typed) return std::nullopt;
  std::string name = Cp437ToUtf8(*typed);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string DefaultLoadoutFileName(const std::string& imageName) { return imageName + ".loadout.txt"; }

LoadoutFileResult WriteLoadoutFileAsked(Console& console, const ProgramTables& t, int row) {
  const std::optional<std::string> name =
      AskLoadoutFileName(console, row, "Write the loadout to: ", DefaultLoadoutFileName(t.files.image));
  if (!name) return {};
  if (name->empty()) return {{}, {"Nothing written: no file name"}};
  // As --export writes one, but never onto the screen's terminal nor any
  // other device: a loadout file is a file. The renames not saved go with
  // it.
  const NamedWeapons renames = ChangedWeaponNamesOf(t.databaseOnDisk, t.db);
  const std::string text = WriteLoadoutText(t.slots, t.db, t.names, t.files.image, t.today(), WeaponsBy::kNumber,
                                            LoadoutTextParts{nullptr, &renames});
  const std::string path = TypedFilePath(*name);
  // No leave to replace is given yet, so a file of another kind comes back as an outcome to ask
  // about.
  LoadoutWriteReport report = WriteLoadoutFile(t.files, path, *name, text, Devices::kRefused);
  if (report.outcome == LoadoutWrite::kNotALoadoutFile) {
    if (!ReplaceAsked(console, row, *name)) return {{}, {"Nothing written: " + *name + " kept"}};
    // The new report takes the place of the first, so a failure of this second write is told by
    // the switch below.
    report = WriteLoadoutFile(t.files, path, *name, text, Devices::kRefused, OtherFiles::kReplaced);
  }
  switch (report.outcome) {
    case LoadoutWrite::kOwnFile: return {{}, {"Nothing written: " + *name + " is the game folder's " + report.ownFile}};
    case LoadoutWrite::kOwnName:
      return {{}, {"Nothing written: " + *name + " is a name of the game folder's own files or their backups"}};
    case LoadoutWrite::kFailed: return {{}, {"Nothing written: " + FailureMessage(*report.failure)}};
    default: break;
  }
  OfferWrittenLoadoutFile(*name, text);
  return {{}, {"The loadout is in " + *name + " (Q S still writes " + t.files.image + ")"}};
}

LoadoutFileResult LoadLoadoutFileAsked(Console& console, ProgramTables& t, int row) {
  const std::optional<LoadoutFileChoice> chosen = ChooseLoadoutFile(console, t, row);
  if (!chosen) return {};
  if (chosen->name.empty()) return {{}, {"Nothing loaded: no file name"}};
  const std::string& name = chosen->name;
  const FileReadReport& read = chosen->read;
  // The message for kTooLarge is made here, but kFailed must come with a failure set, since the
  // next line dereferences it untested.
  if (read.outcome == FileRead::kTooLarge) return {{}, {"Nothing loaded: " + FailureMessage(FileError(kErrorTooLarge, name))}};
  if (read.outcome == FileRead::kFailed) return {{}, {"Nothing loaded: " + FailureMessage(*read.failure)}};
  const LoadoutTextReading reading = ReadLoadoutText(read.bytes, t.names, t.db);
  if (!reading.slots) {
    LoadoutFileResult result;
    // The count stops at kListedLoadoutTextErrors: one error beyond it reads as "more than" that
    // number, exactly that many as a plain count.
    const bool more = reading.errors.size() > static_cast<std::size_t>(kListedLoadoutTextErrors);
    result.note.push_back("Nothing loaded: " + name + " has " + (more ? "more than " : "") +
                          Counted(std::min<std::size_t>(reading.errors.size(), kListedLoadoutTextErrors), "error",
                                 "errors") +
                          ":");
    for (const LoadoutTextError& e : reading.errors) result.note.push_back(LoadoutErrorLine(name, e));
    return result;
  }
  LoadoutFileResult result;
  // t.slots is only compared here, so the caller can make the whole file one undo step.
  result.changes = NamedSlotChanges(t.slots, *reading.slots);
  // The names go into the table at once; renames are no step of the undo
  // history.
  const std::size_t renamed = ApplyWeaponNames(t.db, reading.weaponNames).size();
  // Noted only once the file has parsed, so kept edits that failed to read are offered again by L
  // on Linux and Windows.
  t.keptEditsLoaded.push_back(name);
  if (result.changes.empty() && renamed == 0) {
    result.note.push_back(name + (NamedWeaponCount(reading.weaponNames) > 0 ? " changes no slot and no weapon name"
                                                                           : " changes no slot"));
  } else if (result.changes.empty()) {
    // Renames alone are written by either way out, since Esc Q saves the database too; slot
    // changes need Q S.
    result.note.push_back("Loaded " + name + ": " + LoadedWords(t, result.changes, renamed) +
                          "; Q S or Esc Q writes them to " + t.files.database);
  } else {
    result.note.push_back("Loaded " + name + ": " + LoadedWords(t, result.changes, renamed) + "; Q S writes them");
  }
  return result;
}

}  // namespace koredit
