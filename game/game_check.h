// Whether the game file can be the game's program: a DOS executable (its
// first two bytes "MZ", or "ZM", which DOS takes as well) long enough to
// hold the slot area. Nothing else about it is guessed, since its slot
// records may hold whatever a modder put there. The editor asks before it
// writes into a file that fails, and the verbs say so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/game_image.h"

namespace koredit {

enum class GameFileDoubt {
  kNone,          // it can be the game's program
  kCreatedEmpty,  // the folder held no game file: koredit created it empty
  kEmpty,
  kTooShort,      // shorter than the slot area
  kNotDos,        // long enough, but not a DOS program
};

struct GameFileCheck {
  GameFileDoubt doubt = GameFileDoubt::kNone;
  std::uint64_t size = 0;
};

// From the file's first bytes (two are enough), its length, and whether
// koredit created it.
GameFileCheck CheckGameFile(std::string_view firstBytes, std::uint64_t size, bool created);

// The check of the open game file: its length and first two bytes. Throws
// FileError.
GameFileCheck CheckGameImage(const GameImage& image);

// "kor.exe is not a DOS program of 237,813 bytes or more (it is 5,000
// bytes)", the file named as found; empty for a file that passes.
std::string GameFileDoubtText(const std::string& name, const GameFileCheck& check);

// The same without the name: "it is not a DOS program of 237,813 bytes or
// more (it is 5,000 bytes)".
std::string GameFileDoubtReason(const GameFileCheck& check);

// 237813 as "237,813".
std::string GroupedDigits(std::uint64_t n);

}  // namespace koredit
