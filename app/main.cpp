// koredit's entry: the command line, the terminal brought up and always
// given back, and the run from start-up to one of the ways out.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#endif

#include <csignal>
#include <cstdio>
#include <cstring>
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
#ifdef _WIN32
#include "terminal/console_terminal.h"
#else
#include "terminal/ncurses_terminal.h"
#endif

using namespace koredit;

namespace {

constexpr int kExitUsage = 2;

#ifdef _WIN32
// The arguments as UTF-8, the program's own encoding of names, from the
// UTF-16 command line, whatever the console's code page.
std::vector<std::string> Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, argument.data(), size, nullptr, nullptr);
    argument.resize(std::strlen(argument.c_str()));
    arguments.push_back(argument);
  }
  return arguments;
}
#else
std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }
#endif

#ifdef _WIN32
// The standard streams carry the program's bytes as they are, with no CR
// put before each line end, so that an export to standard output is the
// same file as on Linux; a console shows them as UTF-8 (the names koredit
// prints) for the run and gets its own code page back at the end.
class StandardStreams {
 public:
  StandardStreams() : outputCodePage_(::GetConsoleOutputCP()) {
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    if (outputCodePage_ != 0) ::SetConsoleOutputCP(CP_UTF8);
  }
  ~StandardStreams() {
    std::fflush(nullptr);
    if (outputCodePage_ != 0) ::SetConsoleOutputCP(outputCodePage_);
  }
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

 private:
  UINT outputCodePage_;  // 0 without a console
};
#endif

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  // A write past the file-size limit fails (EFBIG, a full disk to the
  // saves) instead of ending the process half-way through it.
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef _WIN32
  const StandardStreams streams;
#endif
  const ParsedOptions parsed = ParseOptions(Arguments(argc, argv));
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
#ifdef _WIN32
    // Started from Explorer in a folder that is no game folder: the reason
    // stays on the screen until a key.
    HoldOwnWindow();
#endif
    return kExitFailure;
  }

  ProgramExit end;
  ProgramTables tables;
  tables.keepOriginal = options.noBackup ? KeepOriginal::kNo : KeepOriginal::kYes;
  UnsavedSlotKeeper keeper(tables, TodaysDate());
  try {
#ifdef _WIN32
    auto terminal = StartConsoleTerminal();
#else
    auto terminal = StartNcursesTerminal();
#endif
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
#ifndef _WIN32
  sigset_t ending;
  sigemptyset(&ending);
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&ending, sig);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ending, &before);
#endif
  const RunEnd finish = FinishRun(end, tables, keeper);
  for (const std::string& line : finish.errorLines) std::fprintf(stderr, "koredit: %s\n", line.c_str());
  if (!finish.reportLine.empty()) std::printf("koredit: %s\n", finish.reportLine.c_str());
  std::fflush(nullptr);
#ifdef _WIN32
  // The console's control handler holds a closing window open until the
  // run has kept what it must (HoldOwnWindow says so); the status is all a
  // Windows process ends with.
  HoldOwnWindow();
#else
  if (finish.signal != 0) {
    std::signal(finish.signal, SIG_DFL);
    std::raise(finish.signal);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
#endif
  return finish.status;
}
