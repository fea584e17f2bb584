// The game executable kor.exe: opened once, for reading only or for saving
// (then locked against a second editor), and its slot records where
// game_layout.h puts them. The slot area is read in one call and written in
// one (the unused bytes with the values just read), so that a kill or a
// power cut leaves the old loadout or the new one; no byte outside it is
// read or written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <array>

#include "fileio/file.h"
#include "fileio/native_types.h"
#include "game/game_layout.h"
#include "loadout/slots.h"

namespace koredit {

constexpr const char* kGameImageName = "kor.exe";

struct GameImage {
  File file;                          // closed with its owner, or by CloseGameImage
  std::string name = kGameImageName;  // the file's name in the game folder
  int folder = AT_FDCWD;              // the game folder, open (not owned here)
  bool canRead = false;
  bool canWrite = false;
  bool created = false;  // missing, and created empty by the open for saving
  // Why a file opened for saving could not be opened to write: the system's
  // error (EROFS for a read-only file system), what a save then reports;
  // kErrorForeignLink where the game folder's rule for links refuses it
  // (then opened to read only), ruleRefusal saying why.
  int writeRefusal = 0;
  std::string ruleRefusal;
};

enum class GameFileAccess {
  kReadOnly,         // for reading the slots only: nothing created, no lock
  kReadLocked,       // for replacing the whole file: read only, locked, nothing created
  kReadWriteLocked,  // for saving: created empty when missing, locked
};

void EncodeSlot(const LoadoutSlot& slot, unsigned char out[kSlotRecordSize]);
LoadoutSlot DecodeSlot(const unsigned char in[kSlotRecordSize]);
// Slots 1 to 40 of a game file's bytes held in memory; bytes past its end
// read as 0, as from the file itself.
SlotTable SlotTableOfImage(std::string_view image);

// Opens image.name within image.folder. For saving: creating a missing file empty, read-write,
// else write-only, else read-only, and locked against a second editor. For
// reading: read-only, a missing file a failure, locked when asked. Opened
// to be written (for saving, or locked to be replaced), the name is taken
// by the game folder's rule for links (fileio/link_rule.h): a link the rule
// refuses is opened to read only, and the refusal kept for the save; a link
// of the user's is never followed to make a file. Throws FileError.
void OpenGameImage(GameImage& image, GameFileAccess access);
// Slots 1 to 40 from the file; bytes past its end read as 0. Throws FileError.
void ReadSlotTable(const GameImage& image, SlotTable& slots);

// The slot area as the file holds it, read in one call, and the file's
// length then: what a save compares its records with, writes the unused
// bytes back from, and puts back when it fails.
struct SlotAreaOnDisk {
  std::array<unsigned char, kSlotAreaSize> bytes{};  // bytes past the file's end read as 0
  std::size_t held = 0;                               // how many of them the file holds
  std::int64_t fileSize = 0;
};
// Throws FileError (EACCES for a file that cannot be read).
SlotAreaOnDisk ReadSlotArea(const GameImage& image);
// Slots 1 to 40 of the area.
SlotTable SlotTableOfArea(const SlotAreaOnDisk& area);
// The slot area as a save writes it: the records of slots, the unused
// bytes between the groups as before holds them.
std::array<unsigned char, kSlotAreaSize> SlotAreaOfTable(const SlotTable& slots, const SlotAreaOnDisk& before);

// Slots 1 to 40 into the file: the whole slot area in one write, the unused
// bytes as before holds them, then a flush and the area read back in one
// read and compared. A file that may be written but not read (its unused
// bytes unknown, before unused) gets one write a helicopter, trusted once
// flushed. Throws FileError; on a failure the area is put back as before
// holds it (and a file it lengthened cut back), so that it holds the old
// records or the new ones, never a mix.
void WriteSlotTable(const GameImage& image, const SlotTable& slots, const SlotAreaOnDisk& before);
// Throws unless image.name still leads to the file opened: the failure of
// the look-up, or kErrorFileChanged ("kor.exe changed since koredit
// started: ...").
void CheckGameImageName(const GameImage& image);
// Throws the game folder's rule's refusal (kErrorForeignLink) of writing
// the file opened: kept from its open, or now that it has a second link.
void CheckGameImageLinks(const GameImage& image);
// Closes the game file, and so gives up its lock; nothing when it is not open.
void CloseGameImage(GameImage& image);

}  // namespace koredit
