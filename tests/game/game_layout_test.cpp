#include "game/game_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/system_calls.h"
#include "game/game_image.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

// The layout's groups are the helicopters as the slot model counts their
// slots: each group's records one after another from where it starts, one
// unused byte after each group but the last, and the last record ending the
// area.
TEST(GameFileLayout, EachHelicoptersRecordsFollowOneAnotherWithOneUnusedByteBetweenGroups) {
  for (int h = 1; h <= kHelicopterCount; ++h) {
    SCOPED_TRACE("helicopter " + std::to_string(h));
    const SlotRange range = HelicopterSlotRange(h);
    EXPECT_EQ(kGameFileLayout.groupRecords[static_cast<std::size_t>(h - 1)], range.last - range.first + 1);
    EXPECT_EQ(SlotPosition(range.first), kGameFileLayout.GroupStart(h));
    for (int slot = range.first; slot <= range.last; ++slot) {
      EXPECT_EQ(HelicopterOfSlot(slot), h);
      EXPECT_EQ(SlotPosition(slot), kGameFileLayout.GroupStart(h) + (slot - range.first) * kSlotRecordSize) << slot;
    }
    const std::int64_t groupEnd = SlotPosition(range.last) + kSlotRecordSize;
    if (h < kHelicopterCount) {
      EXPECT_EQ(kGameFileLayout.GroupStart(h + 1), groupEnd + 1);
    } else {
      EXPECT_EQ(groupEnd, kGameFileLayout.SlotAreaEnd());
    }
  }
  EXPECT_EQ(kGameFileLayout.slotAreaStart, 237610);
  EXPECT_EQ(kSlotAreaSize, 203u);
  EXPECT_EQ(kGameImageLeastSize, 237813u);
}

// The promise the layout is checked for at compile time, on the write a
// save really makes: one write of the whole area, within one 512-byte
// sector and one 4,096-byte page.
TEST(GameFileLayout, ASaveWritesTheSlotAreaInOneWriteWithinOneSector) {
  TemporaryFolder folder(TemporaryFolder::Enter::kYes);
  WriteFileBytes("kor.exe", std::string(kGameImageLeastSize + 1000, 'x'));
  GameImage image;
  OpenGameImage(image, GameFileAccess::kReadWriteLocked);
  SlotTable slots{};
  for (int i = 1; i <= kSlotCount; ++i) slots[static_cast<std::size_t>(i)] = LoadoutSlot{static_cast<std::int16_t>(i), 1, 2};
  std::vector<FileCall> writes;
  FileCallHook hook{[&](const FileCall& c) {
                      if (StoresBytes(c.kind)) writes.push_back(c);
                      return FileCallFault{};
                    },
                    {}};
  FileCallHook* previous = SetFileCallHook(&hook);
  WriteSlotTable(image, slots, ReadSlotArea(image));
  SetFileCallHook(previous);
  CloseGameImage(image);
  ASSERT_EQ(writes.size(), 1u);
  const std::int64_t first = writes[0].offset;
  const std::int64_t last = first + static_cast<std::int64_t>(writes[0].size) - 1;
  EXPECT_EQ(first, kGameFileLayout.slotAreaStart);
  EXPECT_EQ(writes[0].size, kSlotAreaSize);
  EXPECT_EQ(first / 512, last / 512) << "the write crosses a sector boundary";
  EXPECT_EQ(first / 4096, last / 4096) << "the write crosses a page boundary";
}

}  // namespace
}  // namespace koredit
