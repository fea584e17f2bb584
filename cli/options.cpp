#include "cli/options.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "game/game_check.h"
#include "game/game_layout.h"

namespace koredit {

const char kUsage[] =
    "Usage: koredit [--no-backup] [DIR]\n"
    "       koredit --list [DIR]\n"
    "       koredit --export FILE [--names] [DIR]\n"
    "       koredit --import FILE [--dry-run] [--no-backup] [--force] [DIR]\n"
    "       koredit (--set SLOT-LINE)... [--dry-run] [--no-backup] [--force] [DIR]\n"
    "       koredit --diff [--against defaults|FILE] [DIR]\n"
    "       koredit --restore [DIR]\n"
    "       koredit -h | --help | -V | --version\n";

namespace {

// --help prints kUsage, then this, {least} standing for the least length of
// a game file.
constexpr char kHelpText[] =
    "Edit the weapon loadouts of the four helicopters stored in kor.exe.\n"
    "\n"
    "koredit works on the game folder DIR, or on the current folder when no\n"
    "DIR is given. The folder must hold WEAP.DB (the weapon names); kor.exe is\n"
    "created empty when missing; the ? key shows README.DOC, or the help text\n"
    "installed with koredit when the folder has none. The three names are\n"
    "found in any case, as DOS finds them (KOR.EXE, Weap.Db).\n"
    "\n"
    "Main menu keys:\n"
    "  Enter   edit the helicopters' slots\n"
    "  R       restore all slots to the built-in defaults (in memory)\n"
    "  ?       view README.DOC (in the loadout editor too)\n"
    "  Esc Q   quit without writing kor.exe (WEAP.DB is saved)\n"
    "  Q S     write the forty slots into kor.exe, save WEAP.DB and quit\n"
    "  W / L   write the slots to a loadout file / load one (in the editor too)\n"
    "\n"
    "Loadout editor keys for undo:\n"
    "  Ctrl+Z  undo the last change to the slots (the main menu's R too)\n"
    "  Ctrl+Y  redo the last change undone\n"
    "\n"
    "The mouse, where the terminal reports it: in the loadout editor a click on\n"
    "a slot row moves the marker there and a double click opens the weapon\n"
    "list for it; in the list a click highlights an entry and a click on the\n"
    "highlighted one chooses it; the wheel moves the marker or the highlight\n"
    "and pages the README viewer.\n"
    "\n"
    "Files: kor.exe is written only on Q then S, and only in its slot area,\n"
    "in one write; WEAP.DB is replaced on both exits. Before the first save that\n"
    "changes kor.exe, a copy of it as it was is kept as kor.exe.orig; it is\n"
    "never replaced, and --restore puts it back.\n"
    "\n"
    "kor.exe should be the game's program: a DOS program (its first two bytes\n"
    "MZ or ZM) of {least} bytes or more, long enough to hold the slot records.\n"
    "Q S asks before it writes into any other file, --import refuses to unless\n"
    "--force is given, and --list and --diff say so on their first line.\n"
    "\n"
    "The terminal must be at least 80 x 24. Ctrl+J works as Ctrl+Enter; Alt+G\n"
    "and Alt+N may be typed as Esc followed by the letter; anywhere else Esc and\n"
    "a key typed together are the two keys.\n"
    "\n"
    "Loadout files are plain text, one section a helicopter:\n"
    "  # koredit loadout 1\n"
    "  [Apache]\n"
    "  1   weapon 10    rounds 1200    shots 10   # 30 mm Chain Gun (Apache)\n"
    "  2   empty\n"
    "  3   code -3100   rounds 5       shots 0    # not in the weapon table\n"
    "A file may name only some slots, and a slot line only some of its fields\n"
    "(4 rounds 12); the rest stay as they are. A weapon may be named by its\n"
    "WEAP.DB name: weapon \"Stinger\".\n"
    "\n"
    "Exit status: 0 after a normal quit or a verb done, 1 after a failure or\n"
    "when the terminal cannot be used, 2 for a wrong command line.\n"
    "\n"
    "Options:\n"
    "  --list            print the forty slots as a table\n"
    "  --export FILE     write the slots as a loadout file (- for standard\n"
    "                    output)\n"
    "  --import FILE     write a loadout file's slots into kor.exe as Q S does\n"
    "                    (- for standard input); print the slots it changes\n"
    "  --names           with --export: write weapon \"NAME\" for weapon N\n"
    "  --set SLOT-LINE   write one slot as --import does, the helicopter first:\n"
    "                    --set \"Apache 3 rounds 16\"; may be repeated\n"
    "  --dry-run         with --import or --set: print the changes, write nothing\n"
    "  --diff            print the slots that differ from the defaults, or\n"
    "  --against FILE    from a loadout file or another game file such as\n"
    "                    kor.exe.orig\n"
    "  --force           with --import or --set: write into a kor.exe that is\n"
    "                    not a DOS program of {least} bytes or more\n"
    "  --no-backup       save without keeping kor.exe.orig\n"
    "  --restore         put kor.exe.orig back over kor.exe; print the slots\n"
    "                    that change\n"
    "  -h, --help        show this help and exit\n"
    "  -V, --version     show the version and exit\n"
    "The verbs need no terminal and never write WEAP.DB.\n";

std::string WithNumbers(std::string text) {
  const std::string_view least = "{least}";
  for (std::size_t at = text.find(least); at != std::string::npos; at = text.find(least, at))
    text.replace(at, least.size(), GroupedDigits(kGameImageLeastSize));
  return text;
}

const std::string kHelpWithNumbers = WithNumbers(kHelpText);

}  // namespace

const char* const kHelp = kHelpWithNumbers.c_str();

namespace {

struct VerbOption {
  std::string_view name;
  Verb verb;
  bool takesFile;  // --export FILE, --import FILE
};

// The verbs beside the editor; --help and --version go with any of them.
constexpr std::array<VerbOption, 5> kVerbs = {{
    {"--list", Verb::kList, false},
    {"--export", Verb::kExport, true},
    {"--import", Verb::kImport, true},
    {"--diff", Verb::kDiff, false},
    {"--restore", Verb::kRestore, false},
}};

ParsedOptions Refused(std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; }

std::string_view NameOf(Verb verb) {
  if (verb == Verb::kSet) return "--set";
  for (const VerbOption& v : kVerbs)
    if (v.verb == verb) return v.name;
  return "";
}

// "--name" or "--name=value": the name, and the value when joined to it.
std::string_view OptionName(std::string_view argument) { return argument.substr(0, argument.find('=')); }

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
  Options o;
  bool optionsEnded = false;
  bool folderGiven = false;
  bool help = false;
  bool version = false;
  bool againstGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
      if (a.empty()) return Refused("empty folder name");
      if (folderGiven) return Refused("too many arguments");
      o.folder = a;
      folderGiven = true;
      continue;
    }
    const std::string_view given = OptionName(a);
    const bool joined = given.size() < a.size();
    // The short forms the system's tools take too.
    const std::string_view name = given == "-h" ? "--help" : given == "-V" ? "--version" : given;
    // The value of an option that takes one: joined with "=", or the next argument.
    const auto value = [&](std::string& into, std::string_view what = "FILE") -> std::optional<std::string> {
      if (joined) {
        into = a.substr(given.size() + 1);
      } else if (i + 1 < arguments.size()) {
        into = arguments[++i];
        // A forgotten value must not take the next option as its value: a
        // file of such a name is written joined (--export=--list) or as a
        // path (./--list). "-" is standard input or output.
        if (into.size() > 1 && into[0] == '-')
          return std::string(name) + " needs a " + std::string(what) + ", not the option '" + into + "' (for a " +
                 (what == "FILE" ? "file of that name: " + std::string(name) + "=" + into + " or ./" + into
                                 : "value of that form: " + std::string(name) + "=" + into) +
                 ")";
      } else {
        return std::string(name) + " needs a " + std::string(what);
      }
      if (into.empty()) return std::string(name) + " needs a " + std::string(what) + ", not an empty one";
      return std::nullopt;
    };
    const std::pair<std::string_view, bool*> switches[] = {
        {"--help", &help},     {"--version", &version}, {"--no-backup", &o.noBackup}, {"--dry-run", &o.dryRun},
        {"--force", &o.force}, {"--names", &o.names}};
    bool* on = nullptr;
    for (const auto& [switchName, flag] : switches)
      if (name == switchName) on = flag;
    if (on != nullptr) {
      if (joined) return Refused("option '" + std::string(given) + "' takes no value");
      *on = true;
      continue;
    }
    if (name == "--against") {
      if (const auto why = value(o.against)) return Refused(*why);
      againstGiven = true;
      continue;
    }
    if (name == "--set") {
      if (o.verb != Verb::kEdit && o.verb != Verb::kSet)
        return Refused(std::string(NameOf(o.verb)) + " and --set cannot be used together");
      o.verb = Verb::kSet;
      if (const auto why = value(o.settings.emplace_back(), "SLOT-LINE")) return Refused(*why);
      continue;
    }
    const VerbOption* verb = nullptr;
    for (const VerbOption& v : kVerbs)
      if (name == v.name) verb = &v;
    if (verb == nullptr) return Refused("unknown option '" + a + "'");
    if (o.verb != Verb::kEdit) return Refused(std::string(NameOf(o.verb)) + " and " + std::string(name) + " cannot be used together");
    o.verb = verb->verb;
    if (verb->takesFile) {
      if (const auto why = value(o.file)) return Refused(*why);
    } else if (joined) {
      return Refused("option '" + std::string(name) + "' takes no value");
    }
  }
  if (help || version) {
    o.verb = help ? Verb::kHelp : Verb::kVersion;
    return ParsedOptions{o, {}};
  }
  const bool writesSlots = o.verb == Verb::kImport || o.verb == Verb::kSet;
  if (o.dryRun && !writesSlots) return Refused("--dry-run goes with --import and --set only");
  if (o.force && !writesSlots) return Refused("--force goes with --import and --set only");
  if (o.names && o.verb != Verb::kExport) return Refused("--names goes with --export only");
  if (againstGiven && o.verb != Verb::kDiff) return Refused("--against goes with --diff only");
  if (o.noBackup && o.verb != Verb::kEdit && !writesSlots)
    return Refused("--no-backup goes with the editor, --import and --set only");
  return ParsedOptions{o, {}};
}

}  // namespace koredit
