// The game executable kor.exe: opened once, for reading only or for saving
// (then locked against a second editor), the forty five-byte slot records
// read from and written to their fixed offsets. No other byte of the file is
// read or written.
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
  std::string name = kGameImageName;  // the file's name in the game folder
  bool canRead = false;
  bool canWrite = false;
};

enum class GameFileAccess {
  kReadOnly,         // for reading the slots only: nothing created, no lock
  kReadLocked,       // for replacing the whole file: read only, locked, nothing created
  kReadWriteLocked,  // for saving: created empty when missing, locked
};

// Byte offset (from 0) of slot 1 to 40.
std::int64_t SlotPosition(int slot);
void EncodeSlot(const LoadoutSlot& slot, unsigned char out[kSlotRecordSize]);
LoadoutSlot DecodeSlot(const unsigned char in[kSlotRecordSize]);

// Opens image.name. For saving: creating a missing file empty, read-write,
// else write-only, else read-only, and locked against a second editor. For
// reading: read-only, a missing file a failure, locked when asked. Throws
// FileError.
void OpenGameImage(GameImage& image, GameFileAccess access);
// Slots 1 to 40 from the file; bytes past its end read as 0. Throws FileError.
void ReadSlotTable(const GameImage& image, SlotTable& slots);
// Slots 1 to 40 into the file, then flushes it and reads the 200 bytes back.
// Throws FileError; slots written before a failure stay written, and a
// record whose write fails part-way gets its old bytes back.
void WriteSlotTable(const GameImage& image, const SlotTable& slots);
void CloseGameImage(GameImage& image);

}  // namespace koredit
