// koredit's entry: the command line, the terminal brought up and always
// given back, and the run from start-up to one of the ways out.
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/run_end.h"
#include "app/startup.h"
#include "base/text.h"
#include "base/today.h"
#include "cli/options.h"
#include "cli/run_verb.h"
#include "ending/program_exit.h"
#include "terminal/ncurses_terminal.h"

using namespace koredit;

namespace {

constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit fails (EFBIG, a full disk to the
  // saves) instead of ending the process half-way through it.
  std::signal(SIGXFSZ, SIG_IGN);
  const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::fprintf(stderr, "koredit: %s\n%s", PrintableName(parsed.error).c_str(), kUsage);
    return kExitUsage;
  }
  const Options& options = *parsed.options;
  switch (options.verb) {
    case Verb::kHelp:
      std::printf("%s%s\n%s", kAbout, kUsage, kHelp);
      return 0;
    case Verb::kVersion:
      std::printf("koredit %s\n", KOREDIT_VERSION);
      return 0;
    case Verb::kEdit:
      break;
    default:
      return RunVerb(options, std::cout, std::cerr);
  }

  const std::string problem = TerminalProblem();
  if (!problem.empty()) {
    std::fprintf(stderr, "koredit: %s\n", problem.c_str());
    return kExitFailure;
  }
  if (!EnterGameFolder(options, std::cerr)) return kExitFailure;

  ProgramExit end;
  ProgramTables tables;
  tables.keepOriginal = options.noBackup ? KeepOriginal::kNo : KeepOriginal::kYes;
  UnsavedSlotKeeper keeper(tables, TodaysDate());
  try {
    auto terminal = StartNcursesTerminal();
    terminal->SetBreakKeeper(&keeper);
    Console console(*terminal);
    StartUp(console, tables);
    RunMainMenu(console, tables);
  } catch (const ProgramExit& e) {
    end = e;
  } catch (const std::bad_alloc&) {
    end = ProgramExit{kExitFailure, "Cannot allocate memory"};
  } catch (const std::exception& e) {
    end = ProgramExit{kExitFailure, std::string("internal error: ") + e.what()};
  }
  RestoreTerminal();
  // A hang-up, SIGTERM or a break drops no slot change (FinishRun keeps them
  // beside the game file, under its lock; a break has kept them already,
  // before its screen said where they went). The ending signals are held
  // off until all is said, so one raised again here ends the process only
  // once the old mask is back.
  sigset_t ending;
  sigemptyset(&ending);
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&ending, sig);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ending, &before);
  const RunEnd finish = FinishRun(end, tables, keeper);
  for (const std::string& line : finish.errorLines) std::fprintf(stderr, "koredit: %s\n", line.c_str());
  if (!finish.reportLine.empty()) std::printf("koredit: %s\n", finish.reportLine.c_str());
  std::fflush(nullptr);
  if (finish.signal != 0) {
    std::signal(finish.signal, SIG_DFL);
    std::raise(finish.signal);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return finish.status;
}
