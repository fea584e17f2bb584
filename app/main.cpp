// koredit's entry: the command line, the terminal brought up and always
// given back, and the run from start-up to one of the ways out.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/main_menu.h"
#include "app/startup.h"
#include "terminal/ncurses_terminal.h"
#include "tui/failure.h"

using namespace koredit;

namespace {

constexpr int kExitUsage = 2;

const char kUsage[] =
    "Usage: koredit [DIR]\n"
    "       koredit --help | --version\n";

const char kHelp[] =
    "Usage: koredit [DIR]\n"
    "Edit the weapon loadouts of the four helicopters stored in kor.exe.\n"
    "\n"
    "koredit works on the game folder DIR, or on the current folder when no\n"
    "DIR is given. The folder must hold WEAP.DB (the weapon names); kor.exe is\n"
    "created empty when missing; README.DOC is shown by the ? key.\n"
    "\n"
    "Main menu keys:\n"
    "  Enter   edit the helicopters' slots\n"
    "  R       restore all slots to the built-in defaults (in memory)\n"
    "  ?       view README.DOC\n"
    "  Esc Q   quit without writing kor.exe (WEAP.DB is saved)\n"
    "  Q S     write the forty slots into kor.exe, save WEAP.DB and quit\n"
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
    "Files: kor.exe is written only on Q then S, and only in its 200 slot\n"
    "bytes; WEAP.DB is replaced on both exits.\n"
    "\n"
    "The terminal must be at least 80 x 25. Ctrl+J works as Ctrl+Enter; Alt\n"
    "keys may be typed as Esc followed by the letter.\n"
    "\n"
    "Exit status: 0 after a normal quit, 1 after a failure or when the\n"
    "terminal cannot be used, 2 for a wrong command line.\n"
    "\n"
    "Options:\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n";

struct Arguments {
  bool help = false;
  bool version = false;
  std::string folder;
};

bool ParseArguments(int argc, char** argv, Arguments& args) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (!optionsEnded && a == "--help") {
      args.help = true;
    } else if (!optionsEnded && a == "--version") {
      args.version = true;
    } else if (!optionsEnded && a == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && !a.empty() && a[0] == '-') {
      std::fprintf(stderr, "koredit: unknown option '%s'\n%s", a.c_str(), kUsage);
      return false;
    } else if (a.empty()) {
      std::fprintf(stderr, "koredit: empty folder name\n%s", kUsage);
      return false;
    } else if (args.folder.empty()) {
      args.folder = a;
    } else {
      std::fprintf(stderr, "koredit: too many arguments\n%s", kUsage);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!ParseArguments(argc, argv, args)) return kExitUsage;
  if (args.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.version) {
    std::printf("koredit %s\n", KOREDIT_VERSION);
    return 0;
  }

  const std::string problem = TerminalProblem();
  if (!problem.empty()) {
    std::fprintf(stderr, "koredit: %s\n", problem.c_str());
    return kExitFailure;
  }
  if (!args.folder.empty() && ::chdir(args.folder.c_str()) != 0) {
    std::fprintf(stderr, "koredit: cannot work in %s: %s\n", args.folder.c_str(), std::strerror(errno));
    return kExitFailure;
  }

  ProgramExit end;
  ProgramTables tables;
  try {
    auto terminal = StartNcursesTerminal();
    Console console(*terminal);
    StartUp(console, tables);
    RunMainMenu(console, tables);
  } catch (const ProgramExit& e) {
    end = e;
  } catch (const std::exception& e) {
    end = ProgramExit{kExitFailure, std::string("internal error: ") + e.what()};
  }
  CloseGameImage(tables.image);
  RestoreTerminal();
  if (!end.message.empty()) std::fprintf(stderr, "koredit: %s\n", end.message.c_str());
  if (end.signal != 0) {
    std::signal(end.signal, SIG_DFL);
    std::raise(end.signal);
  }
  return end.status;
}
