/*
 * Runs one command-line verb inside the game folder. RunVerb first resolves the file argument,
 * then changes folder, then calls RunVerbInFolder, which turns the option flags into the enums the
 * verb functions take. The order matters: after the change of folder, a relative file name would
 * be looked up from the wrong place. A file that cannot be located or a folder that cannot be
 * entered gives status 1, with the reason on err.
 */
#include "cli/run_verb.h"

#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "base/text.h"
#include "base/today.h"
#include "cli/diff.h"
#include "cli/export.h"
#include "cli/import.h"
#include "cli/list.h"
#include "cli/restore.h"
#include "cli/set.h"
#include "fileio/failure_text.h"
#include "game/game_files.h"

namespace koredit {
namespace {

// A file named on the command line, found from the folder koredit was
// started in: the verbs work in the game folder.
std::optional<FileArgument> Located(const std::string& name, std::ostream& err) {
  try {
    // The path is fixed now, while the name as typed is kept beside it for messages.
    return FileArgument{PathFromCurrentFolder(name), name};
  } catch (const FileError& e) {
    err << "koredit: cannot find the current folder for " << PrintableName(name) << ": " << SystemWords(e.error) << "\n";
    return std::nullopt;
  }
}

// Declared ahead because RunVerb calls it; the definition is in the second unnamed namespace
// below, which is the same namespace as this one.
int RunVerbInFolder(const Options& options, const std::optional<FileArgument>& file, std::ostream& out,
                    std::ostream& err);

}  // namespace

bool EnterGameFolder(const Options& options, std::ostream& err) {
  if (options.folder.empty()) return true;
  try {
    // The argument is a string, not Options, so this calls another overload and not this function
    // again.
    EnterGameFolder(options.folder);
    return true;
  } catch (const FileError& e) {
    err << "koredit: cannot work in " << PrintableName(options.folder) << ": " << SystemWords(e.error) << "\n";
    return false;
  }
}

std::string NoGameFolderNote(const std::string& folder) {
  return "koredit looked for the game in this folder, which has no WEAP.DB:\n"
         "  " + PrintableName(folder) + "\n"
#ifdef _WIN32
         "To start koredit on the game folder (the one with KOR.EXE and WEAP.DB),\n"
         "drag that folder, or its KOR.EXE, onto koredit.exe; or make a shortcut to\n"
         "koredit.exe with the folder as its argument, as in: koredit.exe C:\\Games\\KOR\n";
#else
         "To start koredit on the game folder (the one with kor.exe and WEAP.DB),\n"
         "start it there, or name the folder: koredit /path/to/kor\n";
#endif
}

void SayWhenNoGameFolder(std::ostream& err) {
  // Prints nothing when no folder comes back, so it can be called without checking for WEAP.DB
  // first.
  if (const std::optional<std::string> folder = FolderWithoutDatabase()) err << NoGameFolderNote(*folder);
}

int RunVerb(const Options& options, std::ostream& out, std::ostream& err) {
  // A diff against kAgainstDefaults names no file, so that word must not be turned into a path.
  const bool takesFile = options.verb == Verb::kExport || options.verb == Verb::kImport ||
                         (options.verb == Verb::kDiff && options.against != kAgainstDefaults);
  std::optional<FileArgument> file;
  if (takesFile) {
    file = Located(options.verb == Verb::kDiff ? options.against : options.file, err);
    if (!file) return 1;
  }
  if (!EnterGameFolder(options, err)) return 1;
  // Every input a verb reads is bounded, but memory may still run out (a
  // limit set on the process): that is a failure said in one line, never
  // an abort.
  try {
    return RunVerbInFolder(options, file, out, err);
  } catch (const std::bad_alloc&) {
    // A stream that met the failed allocation while writing may be left in an error state and
    // would drop the message below; clearing it lets the line through.
    out.clear();
    err.clear();
    err << "koredit: Cannot allocate memory" << std::endl;
    return 1;
  }
}

namespace {

int RunVerbInFolder(const Options& options, const std::optional<FileArgument>& file, std::ostream& out,
                    std::ostream& err) {
  switch (options.verb) {
    case Verb::kList: return RunList(out, err);
    case Verb::kExport:
      // Dereferencing file is valid for export and import because takesFile covers both, and
      // RunVerb returns early when locating fails. A new verb that reads file has to be added
      // there too.
      return RunExport(*file, TodaysDate(), out, err, options.names ? WeaponsBy::kName : WeaponsBy::kNumber,
                       options.force ? OtherFiles::kReplaced : OtherFiles::kKept);
    case Verb::kImport:
      return RunImport(*file, options.dryRun ? DryRun::kYes : DryRun::kNo,
                       options.noBackup ? KeepOriginal::kNo : KeepOriginal::kYes,
                       options.force ? Force::kYes : Force::kNo, std::cin, out, err);
    case Verb::kSet:
      return RunSet(options.settings, options.dryRun ? DryRun::kYes : DryRun::kNo,
                    options.noBackup ? KeepOriginal::kNo : KeepOriginal::kYes,
                    options.force ? Force::kYes : Force::kNo, out, err);
    // Without a file, both fields hold kAgainstDefaults itself, with no folder put in front.
    case Verb::kDiff: return RunDiff(file ? *file : FileArgument{kAgainstDefaults, kAgainstDefaults}, std::cin, out, err);
    case Verb::kRestore:
      return RunRestore(options.force ? DoubtfulBackup::kPutBack : DoubtfulBackup::kRefuse, out, err);
    default: return 2;
  }
}

}  // namespace

}  // namespace koredit
