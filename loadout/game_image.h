// The game executable kor.exe: opened once at start-up (and locked against a
// second editor), the forty five-byte slot records read from and written to
// their fixed offsets. No other byte of the file is read or written.
#pragma once

#include <cstdint>
#include <string>

#include "loadout/slots.h"

namespace koredit {

constexpr const char* kGameImageName = "kor.exe";
constexpr std::int64_t kSlotAreaStart = 237610;
constexpr std::int64_t kSlotAreaEnd = 237812;  // last byte of the area
constexpr int kSlotRecordSize = 5;

struct GameImage {
  int fd = -1;
  std::string name = kGameImageName;
  bool canRead = false;
  bool canWrite = false;
};

// Byte offset (from 0) of slot 1 to 40.
std::int64_t SlotPosition(int slot);
void EncodeSlot(const LoadoutSlot& slot, unsigned char out[kSlotRecordSize]);
LoadoutSlot DecodeSlot(const unsigned char in[kSlotRecordSize]);

// Opens (creating a missing file empty) read-write, else write-only, else
// read-only, and locks it. Throws FileError.
void OpenGameImage(GameImage& image);
// Slots 1 to 40 from the file; bytes past its end read as 0. Throws FileError.
void ReadSlotTable(const GameImage& image, SlotTable& slots);
// Slots 1 to 40 into the file, then flushes it and reads the 200 bytes back.
// Throws FileError; slots written before a failure stay written, and a
// record whose write fails part-way gets its old bytes back.
void WriteSlotTable(const GameImage& image, const SlotTable& slots);
void CloseGameImage(GameImage& image);

}  // namespace koredit
