/*
 * Checks how presses pair into double clicks and how nested screens share mouse reporting. The
 * click tracker carries its state from press to press, so the order and times of a sequence decide
 * the result. The reporting guards share a count in the console and act when they are built and
 * destroyed, so their scopes are what is tested.
 */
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
  bool endsDoubleClick = false;
};

TEST(DoubleClicks, TwoPressesOnOneCellWithinTheIntervalMakeOne) {
  // The interval includes its end: a gap of exactly kDoubleClickMs pairs, one millisecond more
  // does not. In the late case the gap of 900 fails, and the press at 900 then pairs with the one
  // at 1200.
  const std::vector<std::vector<Press>> cases = {
      {{.row = 5, .col = 10, .timeMs = 1000},
       {.row = 5, .col = 10, .timeMs = 1000 + kDoubleClickMs, .endsDoubleClick = true}},
      {{.row = 5, .col = 10, .timeMs = 1000}, {.row = 5, .col = 10, .timeMs = 1001 + kDoubleClickMs}},
      {{.row = 5, .col = 10, .timeMs = 1000}, {.row = 5, .col = 11, .timeMs = 1100}},
      {{.row = 5, .col = 10, .timeMs = 1000}, {.row = 6, .col = 10, .timeMs = 1100}},
      // A third press begins anew; a fourth ends the second double click.
      {{.row = 5, .col = 10, .timeMs = 0}, {.row = 5, .col = 10, .timeMs = 100, .endsDoubleClick = true},
       {.row = 5, .col = 10, .timeMs = 200}, {.row = 5, .col = 10, .timeMs = 300, .endsDoubleClick = true}},
      // A press too late still begins the next double click.
      {{.row = 5, .col = 10, .timeMs = 0}, {.row = 5, .col = 10, .timeMs = 900},
       {.row = 5, .col = 10, .timeMs = 1200, .endsDoubleClick = true}},
      // A press elsewhere in between: the last two are on different cells.
      {{.row = 5, .col = 10, .timeMs = 0}, {.row = 7, .col = 1, .timeMs = 100}, {.row = 5, .col = 10, .timeMs = 200}},
      // Times that run backwards make no double click.
      {{.row = 5, .col = 10, .timeMs = 500}, {.row = 5, .col = 10, .timeMs = 100}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Each case needs a fresh tracker, or its first press could pair with the last one of the case
    // before, often on the same cell.
    ClickTracker clicks;
    for (std::size_t p = 0; p < cases[i].size(); ++p) {
      const Press& press = cases[i][p];
      InputEvent e{InputKind::MousePress, 0, press.row, press.col};
      e.timeMs = press.timeMs;
      EXPECT_EQ(TakeClick(clicks, e), press.endsDoubleClick) << "case " << i << " press " << p;
    }
  }
}

// Keeps every switch in order, because the mouseOn state alone would not show a repeated one.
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
    // The inner guard is gone by now, and its end must not take the mouse from the screen that is
    // still open.
    EXPECT_TRUE(terminal.mouseOn);
  }
  EXPECT_FALSE(terminal.mouseOn);
  // One switch on and one off in all: the inner guard sent none in either direction.
  EXPECT_EQ(terminal.switches, (std::vector<bool>{true, false}));
  EXPECT_EQ(console.mouseScreens, 0);
}

}  // namespace
}  // namespace koredit
