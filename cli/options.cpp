#include "cli/options.h"

#include <array>
#include <string_view>

namespace koredit {

const char kUsage[] =
    "Usage: koredit [--no-backup] [DIR]\n"
    "       koredit --restore [DIR]\n"
    "       koredit --help | --version\n";

const char kHelp[] =
    "Usage: koredit [--no-backup] [DIR]\n"
    "       koredit --restore [DIR]\n"
    "Edit the weapon loadouts of the four helicopters stored in kor.exe.\n"
    "\n"
    "koredit works on the game folder DIR, or on the current folder when no\n"
    "DIR is given. The folder must hold WEAP.DB (the weapon names); kor.exe is\n"
    "created empty when missing; README.DOC is shown by the ? key. The three\n"
    "names are found in any case, as DOS finds them (KOR.EXE, Weap.Db).\n"
    "\n"
    "Main menu keys:\n"
    "  Enter   edit the helicopters' slots\n"
    "  R       restore all slots to the built-in defaults (in memory)\n"
    "  ?       view README.DOC\n"
    "  Esc Q   quit without writing kor.exe (WEAP.DB is saved)\n"
    "  Q S     write the forty slots into kor.exe, save WEAP.DB and quit\n"
    "\n"
    "Files: kor.exe is written only on Q then S, and only in its 200 slot\n"
    "bytes; WEAP.DB is replaced on both exits. Before the first save that\n"
    "changes kor.exe, a copy of it as it was is kept as kor.exe.orig; it is\n"
    "never replaced, and --restore puts it back.\n"
    "\n"
    "The terminal must be at least 80 x 25. Ctrl+J works as Ctrl+Enter; Alt\n"
    "keys may be typed as Esc followed by the letter.\n"
    "\n"
    "Exit status: 0 after a normal quit or a verb done, 1 after a failure or\n"
    "when the terminal cannot be used, 2 for a wrong command line.\n"
    "\n"
    "Options:\n"
    "  --no-backup   save without keeping kor.exe.orig\n"
    "  --restore     put kor.exe.orig back over kor.exe (no terminal needed);\n"
    "                print the slots that change\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n";

namespace {

struct VerbOption {
  std::string_view name;
  Verb verb;
};

// The verbs beside the editor; --help and --version go with any of them.
constexpr std::array<VerbOption, 1> kVerbs = {{
    {"--restore", Verb::kRestore},
}};

ParsedOptions Refused(std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; }

std::string_view NameOf(Verb verb) {
  for (const VerbOption& v : kVerbs)
    if (v.verb == verb) return v.name;
  return "";
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
  Options o;
  bool optionsEnded = false;
  bool folderGiven = false;
  bool help = false;
  bool version = false;
  for (const std::string& a : arguments) {
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && !a.empty() && a[0] == '-') {
      if (a == "--no-backup" || a == "--help" || a == "--version") {
        (a == "--help" ? help : a == "--version" ? version : o.noBackup) = true;
        continue;
      }
      const VerbOption* verb = nullptr;
      for (const VerbOption& v : kVerbs)
        if (a == v.name) verb = &v;
      if (verb == nullptr) return Refused("unknown option '" + a + "'");
      if (o.verb != Verb::kEdit && o.verb != verb->verb)
        return Refused(std::string(NameOf(o.verb)) + " and " + a + " cannot be used together");
      o.verb = verb->verb;
      continue;
    }
    if (a.empty()) return Refused("empty folder name");
    if (folderGiven) return Refused("too many arguments");
    o.folder = a;
    folderGiven = true;
  }
  if (help || version) {
    o.verb = help ? Verb::kHelp : Verb::kVersion;
    return ParsedOptions{o, {}};
  }
  if (o.noBackup && o.verb == Verb::kRestore) return Refused("--no-backup and --restore cannot be used together");
  return ParsedOptions{o, {}};
}

}  // namespace koredit
