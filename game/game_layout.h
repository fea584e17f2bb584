// Where the game file keeps the forty slot records: one value that the slot
// area's reads and writes, the game-file check, the restore's comparison,
// the demo game file, the help text and the messages all read. Each helicopter's records follow one
// another, one unused byte stands between two helicopters' groups, and the
// 203 bytes from the first record to the last are the slot area, which a
// save writes in one call; a file holds the whole area from 237,813 bytes on.
#pragma once

#include <array>
#include <cstdint>

#include "loadout/slots.h"

namespace koredit {

struct GameFileLayout {
  std::int64_t slotAreaStart;  // the offset of slot 1's record, from 0
  int recordSize;              // code and rounds (16 bits each, little-endian), then shots (8 bits)
  std::array<int, kHelicopterCount> groupRecords;  // the records of helicopter 1 to 4, in order
  int bytesBetweenGroups;      // unused, after each group but the last

  // Where helicopter 1 to 4's records start.
  constexpr std::int64_t GroupStart(int helicopter) const {
    std::int64_t at = slotAreaStart;
    for (int h = 1; h < helicopter; ++h)
      at += groupRecords[static_cast<std::size_t>(h - 1)] * recordSize + bytesBetweenGroups;
    return at;
  }
  // Where slot 1 to 40's record starts.
  constexpr std::int64_t SlotStart(int slot) const {
    int helicopter = 1;
    int first = 1;  // the helicopter's first slot
    for (; helicopter < kHelicopterCount; ++helicopter) {
      const int records = groupRecords[static_cast<std::size_t>(helicopter - 1)];
      if (slot < first + records) break;
      first += records;
    }
    return GroupStart(helicopter) + static_cast<std::int64_t>(slot - first) * recordSize;
  }
  constexpr int RecordCount() const {
    int n = 0;
    for (const int records : groupRecords) n += records;
    return n;
  }
  constexpr std::int64_t SlotAreaSize() const { return SlotStart(kSlotCount) + recordSize - slotAreaStart; }
  // One past the slot area's last byte: the least length of a game file.
  constexpr std::int64_t SlotAreaEnd() const { return slotAreaStart + SlotAreaSize(); }
};

inline constexpr GameFileLayout kGameFileLayout{237610, 5, {9, 13, 9, 9}, 1};

inline constexpr int kSlotRecordSize = kGameFileLayout.recordSize;
inline constexpr std::size_t kSlotAreaSize = kGameFileLayout.SlotAreaSize();
// A game file holds the whole slot area from this length on.
inline constexpr std::size_t kGameImageLeastSize = kGameFileLayout.SlotAreaEnd();
constexpr std::int64_t SlotPosition(int slot) { return kGameFileLayout.SlotStart(slot); }

static_assert(kGameFileLayout.RecordCount() == kSlotCount, "the groups hold the forty slots");

// A save's promise that a kill or a power cut leaves the old loadout or the
// new one, never a mix, rests on the slot area going out in one write that
// lies within one 512-byte sector. A disk stores a sector whole or not at
// all, and a file system puts a file in blocks of whole sectors from its
// first byte on, so the file's sector boundaries are the disk's: a power cut
// cannot tear such a write. A page (4,096 bytes) is whole sectors, so the
// area lies within one page too, and a kill ends a write only between the
// pages it copies: it cannot stop this one half-way.
inline constexpr std::int64_t kDiskSectorSize = 512;
static_assert(kGameFileLayout.slotAreaStart / kDiskSectorSize == (kGameFileLayout.SlotAreaEnd() - 1) / kDiskSectorSize,
              "the slot area crosses a sector boundary: one write of it could be torn by a power cut");

}  // namespace koredit
