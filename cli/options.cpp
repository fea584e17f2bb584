#include "cli/options.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace koredit {

const char kUsage[] =
    "Usage: koredit [--no-backup] [DIR]\n"
    "       koredit --list [DIR]\n"
    "       koredit --export FILE [--names] [--force] [DIR]\n"
    "       koredit --import FILE [--dry-run] [--no-backup] [--force] [DIR]\n"
    "       koredit (--set SLOT-LINE)... [--dry-run] [--no-backup] [--force] [DIR]\n"
    "       koredit --diff [--against defaults|FILE] [DIR]\n"
    "       koredit --restore [--force] [DIR]\n"
    "       koredit -h | --help | -V | --version\n";

// --help prints kAbout, kUsage, a blank line, then this: 22 lines in all at
// most (a line for each verb and option), so that in a terminal of 24 rows
// the whole of it stands above the prompt; the rest is in the man page.
const char kAbout[] = "Edit the weapon loadouts of the four helicopters stored in kor.exe.\n";

// On Windows it names a Windows path and the manual beside koredit.exe in
// the zip, which has no man page.
const char kHelp[] =
#ifdef _WIN32
    "koredit C:\\Games\\KOR: the full-screen editor of a game folder (default: here).\n"
#else
    "koredit alone is the full-screen editor of the game folder DIR (default: here).\n"
#endif
    "  --list           print the forty slots as a table\n"
    "  --export FILE    write the slots as a loadout file (- for standard output)\n"
    "  --import FILE    write a loadout file's slots and names as Q S does\n"
    "  --set SLOT-LINE  write one slot as --import does, the helicopter first\n"
    "  --diff           print the changes from the defaults (or --against FILE)\n"
    "  --restore        put the originals back (kor.exe.orig, WEAP.DB.orig)\n"
    "  --dry-run        with --import or --set: print the changes, write nothing\n"
    "  --force          write a doubtful kor.exe or backup, or --export over any file\n"
    "  --no-backup      save without keeping the originals\n"
    "  --names          with --export: write weapon \"NAME\" for weapon N\n"
#ifdef _WIN32
    "Enter edits, Q S saves, Esc Q quits, ? help; more in koredit-manual.txt.\n";
#else
    "Enter edits, Q S saves, Esc Q quits, Ctrl+Z undoes, ? help; more in man koredit.\n";
#endif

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

// The result holds no options at all, so nothing gathered before the mistake can be used by a
// caller.
ParsedOptions Refused(std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; }

// --set has no row in kVerbs because it may be repeated and gathers values, so its name is given
// here. The empty result is left for the verbs with no option of their own in the table, such as
// kEdit.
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
    // Windows' own way to ask a program for its help, on both systems.
    if (!optionsEnded && (a == "/?" || a == "-?")) {
      help = true;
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
  if (o.force && !writesSlots && o.verb != Verb::kRestore && o.verb != Verb::kExport)
    return Refused("--force goes with --import, --set, --export and --restore only");
  if (o.names && o.verb != Verb::kExport) return Refused("--names goes with --export only");
  if (againstGiven && o.verb != Verb::kDiff) return Refused("--against goes with --diff only");
  if (o.noBackup && o.verb != Verb::kEdit && !writesSlots)
    return Refused("--no-backup goes with the editor, --import and --set only");
  return ParsedOptions{o, {}};
}

}  // namespace koredit
