#include "loadout/slot_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koredit {
namespace {

LoadoutSlot Weapon(int code) { return LoadoutSlot{static_cast<std::int16_t>(code), 10, 1}; }

// One step of a case: a change of one slot's code (0: a change list that
// changes nothing), an undo or a redo, with whether it must find a step.
struct Op {
  enum Kind { kChange, kUndo, kRedo } kind;
  int slot = 0;
  int code = 0;
  bool finds = true;
};

Op Change(int slot, int code) { return Op{Op::kChange, slot, code}; }
Op NoChange() { return Op{Op::kChange, 0, 0}; }
Op Undo(bool finds = true) { return Op{Op::kUndo, 0, 0, finds}; }
Op Redo(bool finds = true) { return Op{Op::kRedo, 0, 0, finds}; }

struct Case {
  const char* name;
  std::vector<Op> ops;
  std::vector<std::pair<int, int>> codes;  // slot and code where the table must differ from the start
};

TEST(SlotHistory, UndoAndRedoGiveBackTheTableOfEachStep) {
  const Case cases[] = {
      {"one change undone", {Change(3, 4576), Undo()}, {}},
      {"undo past the start", {Change(3, 4576), Change(12, 4620), Undo(), Undo(), Undo(false)}, {}},
      {"undone and redone", {Change(3, 4576), Change(3, 4620), Undo(), Undo(), Redo(), Redo(), Redo(false)}, {{3, 4620}}},
      {"redo only what was undone", {Change(3, 4576), Undo(), Redo(), Undo(), Undo(false), Redo()}, {{3, 4576}}},
      {"a new change drops the redo", {Change(3, 4576), Change(5, 4620), Undo(), Change(40, 4664), Redo(false)},
       {{3, 4576}, {40, 4664}}},
      // The step replaced is gone for good: undo takes back the new change,
      // then the one before it, and redo never brings the replaced one back.
      {"a replaced step stays dropped",
       {Change(3, 4576), Change(5, 4620), Undo(), Change(40, 4664), Undo(), Undo(), Undo(false), Redo(), Redo(),
        Redo(false)},
       {{3, 4576}, {40, 4664}}},
      {"a list that changes nothing is no step", {Change(3, 4576), NoChange(), Undo(), Undo(false)}, {}},
      {"nothing to redo at first", {Redo(false), Undo(false), Change(1, 4576)}, {{1, 4576}}},
  };
  for (const Case& c : cases) {
    SlotTable start{};
    start[3] = Weapon(5000);
    SlotTable t = start;
    SlotHistory history;
    std::vector<SlotChanges> committed;  // what each undo and redo must hand back, as a stack
    std::vector<SlotChanges> undone;
    for (const Op& op : c.ops) {
      if (op.kind == Op::kChange) {
        const SlotChanges changes = op.slot == 0 ? SlotChanges{} : ChangeOneSlot(t, op.slot, Weapon(op.code));
        CommitSlotChanges(t, history, changes);
        if (!changes.empty()) {
          committed.push_back(changes);
          undone.clear();
        }
        continue;
      }
      const bool undo = op.kind == Op::kUndo;
      const std::optional<SlotChanges> step = undo ? UndoSlotChanges(t, history) : RedoSlotChanges(t, history);
      ASSERT_EQ(step.has_value(), op.finds) << c.name;
      if (!step) continue;
      std::vector<SlotChanges>& from = undo ? committed : undone;
      EXPECT_EQ(*step, from.back()) << c.name;
      (undo ? undone : committed).push_back(from.back());
      from.pop_back();
    }
    SlotTable expected = start;
    for (const auto& [slot, code] : c.codes) expected[static_cast<std::size_t>(slot)] = Weapon(code);
    EXPECT_EQ(t, expected) << c.name;
  }
}

TEST(SlotHistory, KeepsTheLastThousandStepsAndDropsTheOldest) {
  SlotTable t{};
  SlotHistory history;
  const int made = static_cast<int>(kHistorySteps) + 5;
  for (int i = 1; i <= made; ++i) CommitSlotChanges(t, history, ChangeOneSlot(t, 1 + i % 40, Weapon(4576 + i)));
  EXPECT_EQ(history.steps.size(), kHistorySteps);

  // Undoing every step kept leaves the table as the first five steps made it.
  SlotTable afterFive{};
  for (int i = 1; i <= 5; ++i) afterFive[static_cast<std::size_t>(1 + i % 40)] = Weapon(4576 + i);
  int undone = 0;
  while (UndoSlotChanges(t, history)) ++undone;
  EXPECT_EQ(undone, static_cast<int>(kHistorySteps));
  EXPECT_EQ(t, afterFive);

  // And redoing them all comes back to the last.
  while (RedoSlotChanges(t, history)) {
  }
  EXPECT_EQ(t[static_cast<std::size_t>(1 + made % 40)], Weapon(4576 + made));
  EXPECT_EQ(history.done, kHistorySteps);
}

}  // namespace
}  // namespace koredit
