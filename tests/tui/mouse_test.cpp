#include "tui/mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/scripted_terminal.h"

namespace koredit {
namespace {

struct Press {
  int row;
  int col;
  std::int64_t timeMs;
  bool endsDoubleClick;
};

TEST(DoubleClicks, TwoPressesOnOneCellWithinTheIntervalMakeOne) {
  const std::vector<std::vector<Press>> cases = {
      {{5, 10, 1000, false}, {5, 10, 1000 + kDoubleClickMs, true}},
      {{5, 10, 1000, false}, {5, 10, 1001 + kDoubleClickMs, false}},
      {{5, 10, 1000, false}, {5, 11, 1100, false}},
      {{5, 10, 1000, false}, {6, 10, 1100, false}},
      // A third press begins anew; a fourth ends the second double click.
      {{5, 10, 0, false}, {5, 10, 100, true}, {5, 10, 200, false}, {5, 10, 300, true}},
      // A press too late still begins the next double click.
      {{5, 10, 0, false}, {5, 10, 900, false}, {5, 10, 1200, true}},
      // A press elsewhere in between: the last two are on different cells.
      {{5, 10, 0, false}, {7, 1, 100, false}, {5, 10, 200, false}},
      // Times that run backwards make no double click.
      {{5, 10, 500, false}, {5, 10, 100, false}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ClickTracker clicks;
    for (std::size_t p = 0; p < cases[i].size(); ++p) {
      const Press& press = cases[i][p];
      InputEvent e{InputKind::MousePress, 0, press.row, press.col};
      e.timeMs = press.timeMs;
      EXPECT_EQ(TakeClick(clicks, e), press.endsDoubleClick) << "case " << i << " press " << p;
    }
  }
}

class CountingTerminal : public ScriptedTerminal {
 public:
  void SetMouseReporting(bool on) override {
    ScriptedTerminal::SetMouseReporting(on);
    switches.push_back(on);
  }
  std::vector<bool> switches;
};

TEST(MouseReporting, OnlyTheOutermostScreenSwitchesReportsOnAndOff) {
  CountingTerminal terminal;
  Console console(terminal);
  {
    MouseReporting editor(console);
    EXPECT_TRUE(terminal.mouseOn);
    {
      MouseReporting picker(console);
      EXPECT_TRUE(terminal.mouseOn);
    }
    EXPECT_TRUE(terminal.mouseOn);
  }
  EXPECT_FALSE(terminal.mouseOn);
  EXPECT_EQ(terminal.switches, (std::vector<bool>{true, false}));
  EXPECT_EQ(console.mouseScreens, 0);
}

}  // namespace
}  // namespace koredit
