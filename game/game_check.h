// Whether the game file can be the game's program: a DOS executable (its
// first two bytes "MZ", or "ZM", which DOS takes as well) long enough to
// hold the slot area, whose records read as a loadout. A record reads as a
// loadout's when it is empty (all zero) or holds a weapon of the table with
// 0 to 32767 rounds; a modder's raw codes are allowed for, as long as most
// records still read so. Nothing else about the file is guessed. The
// editor asks before it writes into a file that fails, and the verbs say
// so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/game_image.h"
#include "loadout/slots.h"

namespace koredit {

enum class GameFileDoubt {
  kNone,          // it can be the game's program
  kCreatedEmpty,  // the folder held no game file: koredit created it empty
  kEmpty,
  kTooShort,      // shorter than the slot area
  kNotDos,        // long enough, but not a DOS program
  kNotALoadout,   // a DOS program long enough, but its slot area holds no loadout
};

struct GameFileCheck {
  GameFileDoubt doubt = GameFileDoubt::kNone;
  std::uint64_t size = 0;
  int loadoutRecords = kSlotCount;  // how many of the records read as a loadout's
};

// Empty, or a weapon of the table (1 to 100) with 0 to 32767 rounds.
bool ReadsAsLoadoutRecord(const LoadoutSlot& record);
// How many of slots 1 to 40 read as a loadout's.
int LoadoutRecordCount(const SlotTable& slots);

// The defaults hold 40 such records (11 of them empty), and a loadout a
// player saved holds mostly weapons of the table and empty slots: thirty
// leaves a quarter of the slots (10) for raw codes of the player's own.
// Data of another kind seldom comes near it: a record of random bytes is a
// weapon's about once in 1,300. An area of zeros reads as forty empty
// slots, as a loadout a player emptied does, and passes.
constexpr int kLeastLoadoutRecords = 30;

// From the file's first bytes (two are enough), its length, whether
// koredit created it, and its slots as read (a record past the end of a
// short file reads as 0 0 0).
GameFileCheck CheckGameFile(std::string_view firstBytes, std::uint64_t size, bool created, const SlotTable& slots);

// The check of the open game file: its length and first two bytes, and
// the slots read from it at start-up. Throws FileError.
GameFileCheck CheckGameImage(const GameImage& image, const SlotTable& slots);

// "kor.exe is not a DOS program of 237,813 bytes or more (it is 5,000
// bytes)", or "kor.exe's loadout area does not read as a loadout: ...",
// the file named as found; empty for a file that passes.
std::string GameFileDoubtText(const std::string& name, const GameFileCheck& check);

// The same without the name: "it is not a DOS program of 237,813 bytes or
// more (it is 5,000 bytes)", "its loadout area does not read as ...".
std::string GameFileDoubtReason(const GameFileCheck& check);

// 237813 as "237,813".
std::string GroupedDigits(std::uint64_t n);

}  // namespace koredit
