// What each key of a session costs the Windows console: the program runs on
// a copy of a game folder with the real console backend, its keys coming
// from a fixed script instead of the keyboard, and for each step the
// console calls and cells the backend wrote are reported. A cursor move is
// to cost one or two row rectangles, never the whole screen. A missed
// target is reported, not an error.
//
// Usage: console_bench GAME_FOLDER RESULTS   (in a console: under wine, in a
// terminal; the figures go to the file RESULTS, as the console is the
// program's)
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/startup.h"
#include "ending/program_exit.h"
#include "terminal/console_terminal.h"
#include "tui/keys.h"

using namespace koredit;

namespace {

constexpr std::uint64_t kCursorMoveCellLimit = 2 * 80;

struct Step {
  const char* name;
  std::vector<KeyCode> keys;
  bool cursorMove;
};

const std::vector<Step> kSteps = {
    {"start-up, main menu drawn", {}, false},
    {"Enter: into the editor", {key::kEnter}, false},
    {"Down: cursor move", {key::kDown}, true},
    {"Down: cursor move", {key::kDown}, true},
    {"Up: cursor move", {key::kUp}, true},
    {"Right: next weapon", {key::kRight}, false},
    {"Ctrl+Z: undo it", {key::kCtrlZ}, false},
    {"Enter: open the weapon list", {key::kEnter}, false},
    {"Down: the list's highlight", {key::kDown}, false},
    {"PgDn: a page in the list", {key::kPgDn}, false},
    {"Esc: leave the list", {key::kEsc}, false},
    {"Esc: back to the menu", {key::kEsc}, false},
    {"Esc: quit and abort?", {key::kEsc}, false},
    {"Q: quit", {'q'}, false},
};

struct Cost {
  std::uint64_t frames = 0;
  std::uint64_t calls = 0;
  std::uint64_t cells = 0;
};

// The real console backend, with the keys of the script in place of the
// keyboard's; what each Present costs is added to the step under way.
class ScriptedConsole : public Terminal {
 public:
  explicit ScriptedConsole(std::unique_ptr<Terminal> real) : real_(std::move(real)) {}

  void Present(const Screen& screen) override {
    const ConsoleOutputStats before = ConsoleOutputCounts();
    real_->Present(screen);
    const ConsoleOutputStats after = ConsoleOutputCounts();
    Cost& cost = costs_[step_];
    ++cost.frames;
    cost.calls += after.calls - before.calls;
    cost.cells += after.cells - before.cells;
  }

  InputEvent NextInput() override {
    while (pending_.empty()) {
      if (++step_ >= kSteps.size()) throw ProgramExit{1, "the script ran out of keys"};
      pending_.assign(kSteps[step_].keys.begin(), kSteps[step_].keys.end());
    }
    const KeyCode k = pending_.front();
    pending_.erase(pending_.begin());
    return InputEvent{InputKind::Key, k};
  }

  bool TakeBreak() override { return false; }
  void Bell() override {}
  void SetMouseReporting(bool on) override { real_->SetMouseReporting(on); }
  void FlushInput() override {}

  const std::vector<Cost>& costs() const { return costs_; }

 private:
  std::unique_ptr<Terminal> real_;
  std::size_t step_ = 0;
  std::vector<KeyCode> pending_;
  std::vector<Cost> costs_ = std::vector<Cost>(kSteps.size());
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: console_bench GAME_FOLDER RESULTS\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr || !::SetCurrentDirectoryA(argv[1])) {
    std::fprintf(stderr, "console_bench: cannot open %s or enter %s\n", argv[2], argv[1]);
    return 1;
  }
  ProgramTables tables;
  tables.keepOriginal = KeepOriginal::kNo;
  std::vector<Cost> costs;
  std::string end;
  try {
    auto terminal = std::make_unique<ScriptedConsole>(StartConsoleTerminal());
    ScriptedConsole& scripted = *terminal;
    try {
      Console console(*terminal);
      StartUp(console, tables);
      RunMainMenu(console, tables);
    } catch (const ProgramExit& e) {
      end = e.message;
    }
    costs = scripted.costs();
  } catch (const ProgramExit& e) {
    end = e.message;
  }
  RestoreTerminal();
  if (costs.empty()) {
    std::fprintf(out, "console_bench: %s\n", end.c_str());
    return 1;
  }
  std::fprintf(out, "console output per step, 80 x 25 (calls: rectangles written, blank fills, cursor moves)\n");
  std::fprintf(out, "  %-32s %7s %7s %7s\n", "step", "frames", "calls", "cells");
  bool missed = false;
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    const Cost& c = costs[i];
    const bool miss = kSteps[i].cursorMove && c.cells > kCursorMoveCellLimit;
    missed = missed || miss;
    std::fprintf(out, "  %-32s %7llu %7llu %7llu%s\n", kSteps[i].name, static_cast<unsigned long long>(c.frames),
                static_cast<unsigned long long>(c.calls), static_cast<unsigned long long>(c.cells),
                miss ? "  MISS" : "");
  }
  std::fprintf(out, "  a cursor move within %llu cells (two rows): %s\n", static_cast<unsigned long long>(kCursorMoveCellLimit),
              missed ? "MISS" : "ok");
  return std::fclose(out) == 0 ? 0 : 1;
}
