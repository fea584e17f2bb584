// The command line: which verb koredit runs (the full-screen editor, or one
// that needs no terminal), on which game folder, with which options; and
// the usage and help texts. One parser for every verb.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace koredit {

enum class Verb { kEdit, kHelp, kVersion, kRestore };

struct Options {
  Verb verb = Verb::kEdit;
  std::string folder;  // empty: the current folder
  bool noBackup = false;
};

struct ParsedOptions {
  std::optional<Options> options;
  std::string error;  // when there are none: the one line saying why
};

// The arguments after the program's name.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

extern const char kUsage[];
extern const char kHelp[];

}  // namespace koredit
