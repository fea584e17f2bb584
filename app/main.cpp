// koredit's entry: the command line, the terminal brought up and always
// given back, and the run from start-up to one of the ways out.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "app/main_menu.h"
#include "app/run_end.h"
#include "app/startup.h"
#include "base/text.h"
#include "base/today.h"
#include "cli/options.h"
#include "cli/run_verb.h"
#include "ending/program_exit.h"
#include "terminal/system_terminal.h"

using namespace koredit;

namespace {

constexpr int kExitUsage = 2;

}  // namespace

// Windows gives the arguments in UTF-16 to wmain alone.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  const SystemRun run;
  const ParsedOptions parsed = ParseOptions(ProgramArguments(argc, argv));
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
  if (!EnterGameFolder(options, std::cerr)) {
    // Started from Explorer in a folder that is no game folder: the reason
    // stays on the screen until a key.
    EndRun(0);
    return kExitFailure;
  }

  ProgramExit end;
  ProgramTables tables;
  tables.keepOriginal = options.noBackup ? KeepOriginal::kNo : KeepOriginal::kYes;
  tables.folderAsGiven = options.folder;
  UnsavedSlotKeeper keeper(tables, TodaysDate());
  // The terminal outlives the run's try: its handlers stay in until the
  // ending signals are held.
  std::unique_ptr<Terminal> terminal;
  try {
    terminal = StartTerminal();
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
  // A hang-up, SIGTERM, a break or the terminal closed drops no slot change
  // (FinishRun keeps them beside the game file, under its lock; a break has
  // kept them already, before its screen said where they went). The ending
  // signals wait until all is said, so one raised again at the end ends the
  // process only then: they are held before the terminal is given back and
  // its handlers go, for a window that closes sends its hang-up then.
  HoldEndingSignals();
  RestoreTerminal();
  terminal.reset();
  const RunEnd finish = FinishRun(end, tables, keeper);
  for (const std::string& line : finish.errorLines) std::fprintf(stderr, "koredit: %s\n", line.c_str());
  // Started away from the game (koredit.exe double-clicked in its own
  // folder): where it looked, and how to start it on the game folder, for
  // a window still there to show it.
  if (finish.status != 0 && finish.signal == 0 && !EndsAsHangUp(end)) SayWhenNoGameFolder(std::cerr);
  if (!finish.reportLine.empty()) std::printf("koredit: %s\n", finish.reportLine.c_str());
  std::fflush(nullptr);
  EndRun(finish.signal);
  return finish.status;
}
