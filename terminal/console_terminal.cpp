// Placeholder until the console backend lands.
#include "terminal/console_terminal.h"

#include "ending/program_exit.h"

namespace koredit {

std::string TerminalProblem() { return "the console backend is not built yet"; }
std::unique_ptr<Terminal> StartConsoleTerminal() { throw ProgramExit{kExitFailure, "no console backend"}; }
void RestoreTerminal() {}
void HoldOwnWindow() {}

}  // namespace koredit
