// The game executable kor.exe: opened once, for reading only or for saving
// (then locked against a second editor), the forty five-byte slot records
// read from and written to their fixed offsets. No other byte of the file is
// read or written.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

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
  bool created = false;  // missing, and created empty by the open for saving
};

enum class GameFileAccess {
  kReadOnly,         // for reading the slots only: nothing created, no lock
  kReadLocked,       // for replacing the whole file: read only, locked, nothing created
  kReadWriteLocked,  // for saving: created empty when missing, locked
};

// Byte offset (from 0) of slot 1 to 40.
std::int64_t SlotPosition(int slot);
// A game file holds the whole slot area from this length on.
constexpr std::size_t kGameImageLeastSize = kSlotAreaEnd + 1;
void EncodeSlot(const LoadoutSlot& slot, unsigned char out[kSlotRecordSize]);
LoadoutSlot DecodeSlot(const unsigned char in[kSlotRecordSize]);
// Slots 1 to 40 of a game file's bytes held in memory; bytes past its end
// read as 0, as from the file itself.
SlotTable SlotTableOfImage(std::string_view image);

// Opens image.name. For saving: creating a missing file empty, read-write,
// else write-only, else read-only, and locked against a second editor. For
// reading: read-only, a missing file a failure, locked when asked. Throws
// FileError.
void OpenGameImage(GameImage& image, GameFileAccess access);
// Slots 1 to 40 from the file; bytes past its end read as 0. Throws FileError.
void ReadSlotTable(const GameImage& image, SlotTable& slots);
// Slots 1 to 40 into the file, then flushes it and reads the 200 bytes back.
// Throws FileError; on a failure the records written are put back as they
// were (and a file it lengthened cut back), so that it holds the old
// records or the new ones, never a mix.
void WriteSlotTable(const GameImage& image, const SlotTable& slots);
void CloseGameImage(GameImage& image);

}  // namespace koredit
