// The command line: which verb koredit runs (the full-screen editor, or one
// that needs no terminal), on which game folder, with which options; and
// the usage and help texts. One parser for every verb.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace koredit {

enum class Verb { kEdit, kHelp, kVersion, kList, kExport, kImport, kSet, kDiff, kRestore };

// What --diff compares the game file with.
inline constexpr char kAgainstDefaults[] = "defaults";

struct Options {
  Verb verb = Verb::kEdit;
  std::string folder;  // empty: the current folder
  std::string file;    // --export and --import: the loadout file, "-" for standard output or input
  std::string against = kAgainstDefaults;  // --diff: "defaults", or a loadout or game file
  std::vector<std::string> settings;       // --set: "HELICOPTER SLOT-LINE" each, in their order
  bool noBackup = false;
  bool dryRun = false;
  // --import or --set into a game file that fails the game-file check, or
  // --restore from a backup that does
  bool force = false;
  bool names = false;  // --export: weapons by their names
};

struct ParsedOptions {
  std::optional<Options> options;
  std::string error;  // when there are none: the one line saying why
};

// The arguments after the program's name.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

// What koredit is, the usage lines and the rest of the help, which --help
// prints in this order, a blank line between them.
extern const char kAbout[];
extern const char kUsage[];
extern const char kHelp[];

}  // namespace koredit
